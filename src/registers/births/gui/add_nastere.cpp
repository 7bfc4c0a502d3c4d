/*
 * Builds and runs the birth act editor on top of ActEditor. The constructor lays out the act
 * header, the child and domicile panels and one panel each for the father and mother; every input
 * is made from its record field name, and handlers fill related fields while the clerk types.
 * Adaugare and Modificare both reset the form through CurataCampurile, set the check context, run
 * the dialog modally and return saved(); Modificare loads the stored act over the reset first.
 * CurataCampurile raises loading_ while it fills the fields, and the code-edit handlers check
 * loading() so that filling is not taken for typing. fillFields only writes into line edits that
 * are still empty.
 */
#include "registers/births/gui/add_nastere.h"

#include "registers/births/birth_register.h"
#include "registers/common/gui/window_parts.h"

#include "controls/cnp_edit.h"
#include "controls/date_edit.h"
#include "core/gui/widgets_helpers.h"
#include "core/office_settings.h"
#include "core/ui_seam.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin::registers::births {

namespace {

// Default item of the citizenship and nationality combos for the child and both parents.
const QString kCetatenie = QStringLiteral("ROMÂNA");
// Default item of the country combos.
const QString kTara = QStringLiteral("ROMÂNIA");

// The group box gets the editor as its parent, so Qt deletes it with the editor; the title is read
// as UTF-8.
QGroupBox* panel(QWidget* parent, const char* title) { return new QGroupBox(QString::fromUtf8(title), parent); }

}  // namespace

// The editor runs on the birth register and its rules, both handed to ActEditor.
TAddNastere::TAddNastere(QWidget* parent) : ActEditor(BirthRegister(), BirthRules(), parent) {
    setObjectName(QStringLiteral("TAddNastereF"));
    setWindowTitle(QStringLiteral("Nasteri"));

    // Each label is made once its input exists, so it names that input.
    auto addPair = [this](EditorForm& f, QWidget* w, const char* caption, int span = 1) {
        const QString text = QString::fromUtf8(caption);
        // The accessible name drops the mnemonic marker: "&Volumul" is spoken as "Volumul", while
        // the label still shows the shortcut.
        f.add(placed(w), label(text, w, f.spoken(QString(text).remove(u'&'))), span);
    };
    auto* header = panel(this, " Act de nastere");
    EditorForm hf(header);
    // Each input is assigned to its member inside the call, so the member holds exactly the widget
    // that was placed and labelled.
    addPair(hf, Volum = numberEdit("VOLUM"), "&Volumul");
    addPair(hf, Nr = numberEdit("NR"), "&Nr.");
    addPair(hf, Litera = textEdit("NRDET"), "&Litera");
    addPair(hf, ActData = dateEdit("DINDATA", false), "din &data");
    addPair(hf, NrInreg = numberEdit("NRINREG"), "Numar inregistrare");
    addPair(hf, Edit42 = textEdit("INRGLOC"), "Locul inregistrarii");
    addPair(hf, Edit43 = textEdit("INRGJUD"), "Judetul");
    addPair(hf, CCNR = textEdit("CCNR"), "Certificat constatator  Nr.");
    addPair(hf, CCDATA = dateEdit("CCDATA", true), "din data");
    addPair(hf, CCLOC = textEdit("CCLOC"), "Localitatea");

    auto* child = panel(this, " Copil");
    EditorForm c(child);
    addPair(c, Edit3 = codeEdit("CCNP"), "&CNP");
    addPair(c, ComboBox11 = comboBox("CSEX", {QStringLiteral("MASCULIN"), QStringLiteral("FEMININ")}, false), "&Sexul");
    // The child's birth date is one picker bound to the first parts-date entry of the register,
    // not to a single field.
    addPair(c, DateTimePicker1 = partsDateEdit(BirthRegister().partsDates.front()), "Data nasterii");
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    c.next();
    addPair(c, Edit4 = textEdit("CNUME"), "N&ume", 2);
    addPair(c, Edit5 = textEdit("CPRENUME"), "&Prenume", 2);
    addPair(c, ComboBox1 = comboBox("CCETAT", {kCetatenie}, true), "Cetatenie");
    addPair(c, ComboBox2 = comboBox("CNATION", {kCetatenie}, true), "Nationalitate");
    addPair(c, Edit6 = textEdit("CLOC"), "Localitatea", 2);
    addPair(c, Edit7 = textEdit("CJUD"), "Judetul");
    addPair(c, ComboBox3 = comboBox("CTARA", {kTara}, true), "Tara");
    addPair(c, Mentiuni = comboBox("CMENTIUNE", {}, true), "MENTIUNI", 2);

    auto* domicile = panel(this, " Domiciliul copilului");
    EditorForm dm(domicile);
    addPair(dm, ComboBox10 = comboBox("CAZ", kCazItems, false), "inscris in actul de identitate al :", 2);
    addPair(dm, Edit30 = textEdit("DJUD"), "Judet/Sector");
    addPair(dm, Edit31 = textEdit("DLOC"), "Localitatea");
    addPair(dm, Edit32 = textEdit("DSTR"), "Strada/satul", 2);
    addPair(dm, Edit36 = textEdit("DNR"), "Nr.");
    // These inputs get no member; they are reached only by field name through control().
    addPair(dm, textEdit("DLITERA"), "Litera");
    addPair(dm, textEdit("DBL"), "Bl.");
    addPair(dm, textEdit("DSC"), "Sc.");
    addPair(dm, textEdit("DET"), "Etaj");
    addPair(dm, textEdit("DAP"), "Ap.");
    addPair(dm, Edit33 = codeEdit("DCNP"), "Date tutore: CNP", 2);
    addPair(dm, Edit34 = textEdit("DNUME"), "Nume");
    addPair(dm, Edit35 = textEdit("DPRENUME"), "Prenume");

    // Father and mother have the same fields under their own prefix.
    auto parentPanel = [&](const char* title, QChar p, TCNPEdit*& code, TDateEdit*& born, QLineEdit*& surname,
                           QLineEdit*& firstName) {
        auto* box = panel(this, title);
        EditorForm f(box);
        // P is the prefix letter, so the father's code field is "TCNP" and the mother's is "MCNP".
        const QString P(p);
        addPair(f, code = codeEdit(P + "CNP"), "CNP");
        addPair(f, born = dateEdit(P + "DATAN", true), "Data nasterii");
        born->setToolTip(QStringLiteral("Daca nu cunoasteti data nasterii, treceti anul 1900."));
        addPair(f, surname = textEdit(P + "NUME"), "Nume", 2);
        // The former-surname field takes the prefix at the end: "NUMEANTT" for the father and
        // "NUMEANTM" for the mother.
        addPair(f, textEdit("NUMEANT" + P), "Nume anterior", 2);
        addPair(f, firstName = textEdit(P + "PRENUME"), "Prenume", 2);
        addPair(f, comboBox(P + "CETAT", {kCetatenie}, true), "Cetatenie");
        addPair(f, comboBox(P + "NATION", {kCetatenie}, true), "Nationalitate");
        addPair(f, textEdit(P + "LOC"), "Localitatea", 2);
        addPair(f, textEdit(P + "JUD"), "Judetul");
        addPair(f, comboBox(P + "TARA", {kTara}, true), "Tara");
        addPair(f, textEdit(P + "TATA"), "Tatal");
        addPair(f, textEdit(P + "MAMA"), "Mama");
        addPair(f, textEdit(P + "LOC2"), "Localitatea", 2);
        addPair(f, textEdit(P + "JUD2"), "Judetul");
        addPair(f, textEdit(P + "STR"), "Strada");
        // The street number is kept in a local so that the mother's can be stored in Edit29.
        QLineEdit* number = textEdit(P + "STRNR");
        addPair(f, number, "Nr.");
        // Only the mother's panel sets Edit29 and adds the identity-document field BICI.
        if (p == u'M') {
            Edit29 = number;
            addPair(f, textEdit("BICI"), "B.I./C.I.");
        }
        return box;
    };
    // The reference parameters bind the members: Edit8, TDataN, Edit9 and Edit10 for the father,
    // then Edit19, MDataN, Edit20 and Edit21 for the mother.
    auto* father = parentPanel(" Tata", u'T', Edit8, TDataN, Edit9, Edit10);
    auto* mother = parentPanel(" Mama", u'M', Edit19, MDataN, Edit20, Edit21);

    auto* left = new QVBoxLayout;
    left->addWidget(child);
    left->addWidget(domicile);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(father, 0, Qt::AlignTop);
    columns->addWidget(mother, 0, Qt::AlignTop);
    auto* page = new QVBoxLayout(this);
    page->addWidget(Titlu);
    page->addWidget(header);
    page->addLayout(columns);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ScanPanel);
    bottom->addStretch(1);
    bottom->addLayout(ButtonRow({MemoBut, CancelBut}));
    page->addLayout(bottom);
    // The mother's street number, the last input made, is handed to ActEditor as its last control.
    setLastControl(Edit29);

    // What the editor fills while the clerk types.
    auto surnames = [this] {
        // The fill works on a snapshot of the current fields; only TNUME and MNUME are copied
        // back, and only into empty edits.
        ActRecord r = record();
        FillParentSurnames(r);
        fillFields(r, {QStringLiteral("TNUME"), QStringLiteral("MNUME")});
    };
    // Runs when the child's surname, the guardian's surname, the registration place, its county or
    // the certificate locality has been edited.
    for (QLineEdit* e : {Edit4, Edit34, Edit42, Edit43, CCLOC}) connect(e, &QLineEdit::editingFinished, this, surnames);
    auto domicileFill = [this] {
        ActRecord r = record();
        FillParentDomicile(r);
        // The parents' domicile fields get values derived from the child's identity-document
        // domicile, again only where they are empty.
        fillFields(r, {"TJUD2", "MJUD2", "TLOC2", "MLOC2", "TSTR", "MSTR", "TSTRNR", "MSTRNR"});
    };
    for (QLineEdit* e : {Edit30, Edit31, Edit32, Edit36}) connect(e, &QLineEdit::editingFinished, this, domicileFill);
    // A record holding only CCNP lets ApplyChildCode derive the sex and the birth date from the
    // code as it is typed.
    connect(Edit3, &QLineEdit::textChanged, this, [this] {
        // While a record is being loaded, the sex and date already loaded must not be overwritten
        // from the code.
        if (loading()) return;
        ActRecord r;
        r.set("CCNP", Edit3->text());
        ApplyChildCode(r);
        SelectComboItem(ComboBox11, r.text("CSEX"));
        DateTimePicker1->setDate(ChildBirthDate(r));
    });
    connect(Edit8, &QLineEdit::textChanged, this, [this] {
        // Each parent's birth date follows that parent's code through NascutLa.
        if (!loading()) TDataN->setDate(Edit8->NascutLa());
    });
    connect(Edit19, &QLineEdit::textChanged, this, [this] {
        if (!loading()) MDataN->setDate(Edit19->NascutLa());
    });
}

// Control names that are not line edits, or not found, are skipped; an edit whose text has
// non-blank characters keeps what the clerk typed.
void TAddNastere::fillFields(const ActRecord& filled, const QStringList& fields) {
    for (const QString& f : fields)
        if (auto* e = qobject_cast<QLineEdit*>(control(f)); e && e->text().trimmed().isEmpty()) e->setText(filled.text(f));
}

// CurataCampurile uses the flag to keep the code handlers quiet while it fills the fields and
// clears the edits below.
void TAddNastere::CurataCampurile() {
    loading_ = true;
    // The next volume and act number come from ProposedVolumeAndNumber and are kept when the other
    // edits are cleared.
    const auto [volume, number] = ProposedVolumeAndNumber();
    const QDate today = QDate::currentDate();
    const OfficeValues office = OfficeSettings::Read();
    Volum->setText(QString::number(volume));
    Nr->setText(QString::number(number));
    NrInreg->setText(QStringLiteral("0"));
    ActData->setDate(today);
    CCDATA->setDate(today);
    // Both parents' birth dates start 300 months, that is 25 years, before today.
    TDataN->setDate(today.addMonths(-300));
    MDataN->setDate(today.addMonths(-300));
    // The child's date goes in through a record holding only the date parts, so the parts-date
    // picker is set by load().
    ActRecord born;
    SetChildBirthDate(born, today);
    load(born);
    ComboBox10->setCurrentIndex(0);
    // Every other text edit is emptied; the citizenship, nationality and country
    // combos and the sex keep their last values.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // TDateEdit widgets pass the QLineEdit search and are skipped, as are the line edits
        // inside combo boxes, which keeps the combos' values.
        if (qobject_cast<TDateEdit*>(e) || qobject_cast<QComboBox*>(e->parentWidget())) continue;
        if (e == Volum || e == Nr || e == NrInreg) continue;
        e->clear();
    }
    Edit6->setText(office.comuna.toUpper());
    Edit42->setText(office.comuna.toUpper());
    Edit7->setText(office.judet.toUpper());
    Edit43->setText(office.judet.toUpper());
    // The mentions are rebuilt from the distinct CMENTIUNE values of the current acts under
    // Filter(); the edit text is then emptied so that none of them is preselected.
    Mentiuni->clear();
    FillComboDistinct(Mentiuni, BirthRegister().current.acts, Filter(), QStringLiteral("CMENTIUNE"));
    Mentiuni->setEditText(QString());
    loading_ = false;
}

bool TAddNastere::Adaugare() {
    Titlu->setText(QStringLiteral("ADAUGARE ACT DE NASTERE"));
    CurataCampurile();
    // Add mode: not a modification, no act number, checked against the current year.
    context = CheckContext{false, 0, QDate::currentDate().year()};
    // The previous result is cleared before the dialog runs, and saved() is read after the dialog
    // closes.
    clearResult();
    UpdateScanButtons();
    // Focus starts on the child's code, whose handler fills the sex and the birth date.
    Edit3->setFocus();
    ui().execDialog(this);
    return saved();
}

bool TAddNastere::Modificare(qint64 crt, const ActRecord& act) {
    Titlu->setText(QStringLiteral("MODIFICARE ACT DE NASTERE"));
    // The reset comes first, so any field missing from `act` shows the reset value rather than one
    // left from an earlier use.
    CurataCampurile();
    load(act);
    // Modify mode carries the act's crt into the checks.
    context = CheckContext{true, crt, QDate::currentDate().year()};
    clearResult();
    UpdateScanButtons();
    ui().execDialog(this);
    return saved();
}

}  // namespace orvelin::registers::births
