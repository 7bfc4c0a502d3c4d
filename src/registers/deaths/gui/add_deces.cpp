/*
 * TAddDecesF builds the death act form on top of ActEditor, giving it the death description and
 * rules. Each widget comes from a field-bound factory and sits in one of five group boxes laid out
 * in two columns, with the base's heading, scan panel and buttons. Adaugare and Modificare both
 * reset the form through CurataCampurile, set the heading and the CheckContext, then run the
 * dialog modally and report saved(). Edits to the CNP and to the father's surname go through the
 * death_register helpers on a scratch ActRecord, so the form and the non-GUI code apply the same
 * rules.
 */
#include "registers/deaths/gui/add_deces.h"

#include "registers/deaths/death_register.h"
#include "registers/common/gui/window_parts.h"

#include "controls/cnp_edit.h"
#include "controls/date_edit.h"
#include "core/gui/scan_window.h"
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

namespace orvelin::registers::deaths {

namespace {

// The group box gets the parent as its Qt owner, so it is freed with the editor.
QGroupBox* panel(QWidget* parent, const char* title) { return new QGroupBox(QString::fromUtf8(title), parent); }

}  // namespace

// The base receives the shared description and a fresh DeathRules(), which holds the checks and
// the afterSave counter hook.
TAddDecesF::TAddDecesF(QWidget* parent) : ActEditor(DeathRegister(), DeathRules(), parent) {
    setObjectName(QStringLiteral("TAddDecesF"));
    setWindowTitle(QStringLiteral("Decese"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Label10 is another name for the base's Titlu widget, not a new label: setting text through
    // either one changes the same heading.
    Label10 = Titlu;
    Label10->setObjectName(QStringLiteral("Label10"));

    // The caption keeps its & as a mnemonic for the visible label. The spoken text removes it from
    // a copy, so the caption itself stays unchanged.
    auto addPair = [this](EditorForm& f, QWidget* w, const char* caption, int span = 1) {
        const QString text = QString::fromUtf8(caption);
        f.add(placed(w), label(text, w, f.spoken(QString(text).remove(u'&'))), span);
    };
    // Returns the same pointer it was given, so a widget is assigned to its member and given its
    // object name in a single expression.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    auto* act = panel(this, " Act de deces");
    EditorForm a(act);
    addPair(a, MemoryEdit1 = named(textEdit("INRGLOC"), "MemoryEdit1"), "Locul inregistrarii");
    addPair(a, MemoryEdit9 = named(textEdit("INRGJUD"), "MemoryEdit9"), "Judetul");
    addPair(a, VolumE = named(numberEdit("VOLUM"), "VolumE"), "&Volumul");
    addPair(a, Nr = named(numberEdit("NR"), "Nr"), "Act &nr.");
    addPair(a, DinData = named(dateEdit("DINDATA", false), "DinData"), "din &data");
    addPair(a, NrInreg = named(numberEdit("NRINREG"), "NrInreg"), "Nr. inregistrare");

    auto* person = panel(this, " Decedat");
    EditorForm p(person);
    addPair(p, CNPD = named(codeEdit("CNP"), "CNPD"), "&C.N.P.");
    addPair(p, Sex = named(comboBox("SEX", kSexItems, false), "Sex"), "&Sexul");
    addPair(p, MemoryEdit2 = named(textEdit("NUME"), "MemoryEdit2"), "N&ume");
    addPair(p, MemoryEdit4 = named(textEdit("PRENUME"), "MemoryEdit4"), "&Prenume");
    // A birth date the act does not hold stays empty: never today.
    addPair(p, DataN = named(partsDateEdit(DeathRegister().partsDates.front()), "DataN"), "Data nasterii");
    p.next();
    addPair(p, Loc = named(comboBox("LOC", {}, true), "Loc"), "Locul nasterii: Localitatea");
    addPair(p, ComboBox3 = named(comboBox("JUD", {}, true), "ComboBox3"), "Judetul");
    addPair(p, ComboBox5 = named(comboBox("CETAT", {}, true), "ComboBox5"), "Cetatenia");
    addPair(p, ComboBox7 = named(comboBox("NATION", {}, true), "ComboBox7"), "Nationalitatea");
    addPair(p, ComboBox9 = named(comboBox("DOMLOC", {}, true), "ComboBox9"), "Domiciliul: Localitatea");
    addPair(p, ComboBox11 = named(comboBox("DOMJUD", {}, true), "ComboBox11"), "Judetul");
    addPair(p, MemoryEdit6 = named(textEdit("ADRESA"), "MemoryEdit6"), "Adresa", 2);
    MemoryEdit6->setValidator(nullptr);  // the address keeps its letters as typed

    auto* death = panel(this, " Data si locul decesului");
    EditorForm d(death);
    addPair(d, DateTimePicker2 = named(dateEdit("DECDATA", false), "DateTimePicker2"), "Data");
    d.next();
    addPair(d, ComboBox2 = named(comboBox("DECLOC", {}, true), "ComboBox2"), "Localitatea");
    addPair(d, ComboBox4 = named(comboBox("DECJUD", {}, true), "ComboBox4"), "Judetul");
    addPair(d, MemoryEdit7 = named(textEdit("CAUZA"), "MemoryEdit7"), "Cauza dec.", 2);
    MemoryEdit7->setValidator(nullptr);  // the cause keeps its letters as typed

    auto* documents = panel(this, " Acte");
    EditorForm o(documents);
    addPair(o, MemoryEdit3 = named(textEdit("BISERIA"), "MemoryEdit3"), "B.I.Seria");
    addPair(o, MemoryEdit5 = named(textEdit("BINR"), "MemoryEdit5"), "B.I.Nr.");
    // The combo's only preset item is kLivretNeprezentat.
    addPair(o, Livret = named(comboBox("LIVRET", {kLivretNeprezentat}, true), "Livret"), "Livret militar", 2);
    addPair(o, ActNr = named(textEdit("ACTNR"), "ActNr"), "Act nastere: Numar");
    addPair(o, ActData = named(dateEdit("ACTDATA", true), "ActData"), "Data");

    auto* parents = panel(this, " Parinti");
    EditorForm pr(parents);
    addPair(pr, MemoryEdit8 = named(textEdit("TNUME"), "MemoryEdit8"), "Tatal: Nume");
    addPair(pr, MemoryEdit11 = named(textEdit("TPRENUME"), "MemoryEdit11"), "Prenume");
    addPair(pr, MemoryEdit13 = named(textEdit("MNUME"), "MemoryEdit13"), "Mama: Nume");
    addPair(pr, MemoryEdit12 = named(textEdit("MPRENUME"), "MemoryEdit12"), "Prenume");

    // Left column: the act and the deceased. Right column: the death, documents, parents and the
    // scan panel. Equal stretch factors give the two columns equal width.
    auto* left = new QVBoxLayout;
    left->addWidget(act);
    left->addWidget(person);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(death);
    right->addWidget(documents);
    right->addWidget(parents);
    right->addWidget(ScanPanel);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* page = new QVBoxLayout(this);
    page->addWidget(Label10);
    page->addLayout(columns);
    page->addLayout(ButtonRow({MemoBut, CancelBut}));

    // Tab order as the clerk fills the form; Enter in the mother's first name saves.
    const QList<QWidget*> order{MemoryEdit1, MemoryEdit9, VolumE,       Nr,           DinData,      NrInreg,
                                CNPD,        Sex,         MemoryEdit2,  MemoryEdit4,  DataN,        Loc,
                                ComboBox3,   ComboBox5,   ComboBox7,    ComboBox9,    ComboBox11,   MemoryEdit6,
                                DateTimePicker2, ComboBox2, ComboBox4,  MemoryEdit7,  MemoryEdit3,  MemoryEdit5,
                                Livret,      ActNr,       ActData,      MemoryEdit8,  MemoryEdit11, MemoryEdit13,
                                MemoryEdit12, MemoBut};
    // Chains consecutive pairs of the list, so tabbing follows it from MemoryEdit1 through to
    // MemoBut.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    setLastControl(MemoryEdit12);

    // Skipped while loading() is true, so showing a stored act does not overwrite its sex and
    // birth date. The scratch record is seeded with DataN's current date: when the code holds no
    // date, ApplyDeathCode keeps it, and DataN gets back its own value.
    connect(CNPD, &QLineEdit::textChanged, this, [this] {
        if (loading()) return;
        ActRecord r;
        r.set("CNP", CNPD->text());
        SetDeathBirthDate(r, DataN->date());
        ApplyDeathCode(r);
        SelectComboItem(Sex, r.text("SEX"));
        DataN->setDate(DeathBirthDate(r));
    });
    // Only the two surnames go into the scratch record. MNUME is written back even when
    // FillMotherSurname left it unchanged.
    connect(MemoryEdit8, &QLineEdit::editingFinished, this, [this] {
        ActRecord r;
        r.set("TNUME", MemoryEdit8->text()).set("MNUME", MemoryEdit13->text());
        FillMotherSurname(r);
        MemoryEdit13->setText(r.text("MNUME"));
    });
    // Sets the scan buttons' initial state before any act is loaded.
    UpdateScanButtons();
}

// Every combo is cleared first, so refilling never stacks duplicates.
void TAddDecesF::IncarcaCombo() {
    const QString table = DeathRegister().current.acts;
    const std::vector<ComboField> lists = {
        {ComboBox2, "DECLOC"}, {ComboBox4, "DECJUD"}, {Loc, "LOC"},       {ComboBox3, "JUD"},
        {ComboBox5, "CETAT"},  {ComboBox7, "NATION"}, {ComboBox9, "DOMLOC"}, {ComboBox11, "DOMJUD"},
    };
    for (const ComboField& l : lists) l.combo->clear();
    // One read of the register for the eight lists: it runs at every start.
    FillCombosDistinct(table, Filter(), lists);
    // From here on, CurataCampurile skips the reload for this editor instance.
    combosLoaded_ = true;
}

// The office's locality and county are upper-cased before becoming the place of registration.
void TAddDecesF::CurataCampurile() {
    if (!combosLoaded_) IncarcaCombo();
    const OfficeValues office = OfficeSettings::Read();
    load(NewDeathAct(office.comuna.toUpper(), office.judet.toUpper(), QDate::currentDate()));
    // Clears the shown sex after loading, so no item is preselected.
    Sex->setCurrentIndex(-1);
}

bool TAddDecesF::Adaugare() {
    CurataCampurile();
    Label10->setText(QStringLiteral("ADAUGARE ACT DE DECES"));
    // Add mode, with no stored act (crt 0) and the current year for the checks.
    context = CheckContext{false, 0, QDate::currentDate().year()};
    clearResult();
    UpdateScanButtons();
    CNPD->setFocus();
    ui().execDialog(this);
    return saved();
}

bool TAddDecesF::Modificare(qint64 crt, const ActRecord& act) {
    // The defaults and the choice lists come first, then load(act) puts the stored values over
    // them. Unlike Adaugare, no field gets the focus.
    CurataCampurile();
    load(act);
    Label10->setText(QStringLiteral("MODIFICARE ACT DE DECES"));
    // Modify mode, carrying the act's crt so the checks know which act is being edited.
    context = CheckContext{true, crt, QDate::currentDate().year()};
    clearResult();
    UpdateScanButtons();
    ui().execDialog(this);
    return saved();
}

}  // namespace orvelin::registers::deaths
