/*
 * Builds the marriage act editor on ActEditor: a header group with the act's register coordinates,
 * a group for where and when the marriage was concluded, and one group per spouse whose fields are
 * named with that spouse's prefix. While the clerk types, a personal code fills the spouse's birth
 * date and birth act date, and finishing a surname fills the parents' surnames or the wife's
 * married name into edits that are still blank. ActCasatorieNou and ActCasatorieModificat load the
 * choice lists on first use, load a fresh or a stored act, set the check context, run the dialog
 * modally and report whether it was saved.
 */
#include "registers/marriages/gui/add_casatorie.h"

#include "registers/marriages/marriage_register.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin::registers::marriages {

namespace {

// Index 0 is the husband and index 1 the wife; the sides array, the boxes array and codeChanged
// all rely on this order.
const Spouse kSpouses[] = {Spouse::Husband, Spouse::Wife};

}  // namespace

TAddCasatorie::TAddCasatorie(QWidget* parent) : ActEditor(MarriageRegister(), MarriageRules(), parent) {
    setObjectName(QStringLiteral("TAddCasatorie"));
    setWindowTitle(QStringLiteral("Casatorii"));

    // The spoken name drops the '&' accelerator marker, so "&Volumul" is spoken as "Volumul" while
    // the visible label keeps its shortcut.
    auto addPair = [this](EditorForm& f, QWidget* w, const char* caption) {
        const QString text = QString::fromUtf8(caption);
        f.add(placed(w), label(text, w, f.spoken(QString(text).remove(u'&'))));
    };
    auto* header = new QGroupBox(QStringLiteral("Act de casatorie"), this);
    EditorForm h(header, 4);
    addPair(h, Volumul = numberEdit("VOLUM"), "&Volumul");
    addPair(h, Nr = numberEdit("NR"), "&Numar Act");
    addPair(h, Litera = textEdit("NRDET"), "&Lit.");
    addPair(h, DinData = dateEdit("DINDATA", false), "din &data");
    addPair(h, NrInreg = numberEdit("NRINREG"), "Nr. Inregistrare");
    addPair(h, MemoryEdit1 = textEdit("INRGLOC"), "Inregistrat la");
    addPair(h, MemoryEdit18 = textEdit("INRGJUD"), "Judetul");

    auto* conclusion = new QGroupBox(QStringLiteral("Data si locul incheierii casatoriei"), this);
    EditorForm c(conclusion, 3);
    addPair(c, InchLoc = textEdit("INCHLOC"), "Localitatea");
    addPair(c, InchJud = textEdit("INCHJUD"), "Judetul");
    addPair(c, InchData = dateEdit("INCHDATA", true), "Data");

    // The two spouses have the same fields under their own prefix.
    struct Side {
        // Pointers to the member pointers let one loop create each spouse's widgets and store them
        // straight into that spouse's members.
        TCNPEdit** code;
        QLineEdit **name, **firstName, **address, **fatherName, **fatherFirst, **motherName, **motherFirst, **married,
            **actNr;
        TDateEdit **born, **actDate;
        QComboBox **loc, **jud, **cetat, **nation, **domLoc, **domJud;
    };
    // Each row lists its members in the order of Side's fields, so a swapped entry would bind a
    // widget to the wrong field; for example, MemoryEdit16 is the husband's "NUMEF" edit and
    // MemoryEdit17 is the wife's.
    const Side sides[] = {
        {&CNPEdit1, &MemoryEdit2, &MemoryEdit4, &MemoryEdit6, &MemoryEdit8, &MemoryEdit11, &MemoryEdit13, &MemoryEdit12,
         &MemoryEdit16, &MActNr, &DataNastereSotD, &MActData, &ComboBox1, &ComboBox3, &ComboBox5, &ComboBox7, &ComboBox9,
         &ComboBox11},
        {&CNPEdit2, &MemoryEdit3, &MemoryEdit5, &MemoryEdit7, &MemoryEdit9, &MemoryEdit10, &MemoryEdit14, &MemoryEdit15,
         &MemoryEdit17, &FActNr, &DataNastereSotieD, &FActData, &ComboBox2, &ComboBox4, &ComboBox6, &ComboBox8,
         &ComboBox10, &ComboBox12},
    };
    QGroupBox* boxes[2];
    for (int i = 0; i < 2; ++i) {
        const Side& s = sides[i];
        // The same field suffix gets each spouse's prefix, as the fill calls below show with
        // "MTATAN" for the husband and "FTATAN" for the wife.
        const QString P = Prefix(kSpouses[i]);
        auto* box = new QGroupBox(i == 0 ? QStringLiteral("SOTUL") : QStringLiteral("SOTIA"), this);
        EditorForm f(box, 1);
        addPair(f, *s.code = codeEdit(P + "CNP"), "C.N.P.");
        addPair(f, *s.name = textEdit(P + "NUME"), "Nume");
        addPair(f, *s.firstName = textEdit(P + "PRENUME"), "Prenume");
        *s.born = partsDateEdit(SpouseBorn(kSpouses[i]));
        (*s.born)->setObjectName(i == 0 ? QStringLiteral("DataNastereSotD") : QStringLiteral("DataNastereSotieD"));
        addPair(f, *s.born, "Data nasterii");
        addPair(f, *s.loc = comboBox(P + "LOC", {}, true), "Locul nasterii: Localitatea");
        addPair(f, *s.jud = comboBox(P + "JUD", {}, true), "Judetul");
        addPair(f, *s.cetat = comboBox(P + "CETAT", {}, true), "Cetatenia");
        addPair(f, *s.nation = comboBox(P + "NATION", {}, true), "Nationalitatea");
        addPair(f, *s.domLoc = comboBox(P + "DOMLOC", {}, true), "Domiciliul: Localitatea");
        *s.address = textEdit(P + "ADRESA");
        (*s.address)->setValidator(nullptr);  // the street address keeps its letters as typed
        addPair(f, *s.address, "Adresa");
        addPair(f, *s.domJud = comboBox(P + "DOMJUD", {}, true), "Judetul");
        addPair(f, *s.fatherName = textEdit(P + "TATAN"), "Tatal: Nume");
        addPair(f, *s.fatherFirst = textEdit(P + "TATAP"), "Tatal: Prenume");
        addPair(f, *s.motherName = textEdit(P + "MAMAN"), "Mama: Nume");
        addPair(f, *s.motherFirst = textEdit(P + "MAMAP"), "Mama: Prenume");
        addPair(f, *s.actNr = textEdit(P + "ACTNR"), "Act nastere: Numar");
        addPair(f, *s.actDate = dateEdit(P + "ACTDATA", true), "Act nastere: Data");
        addPair(f, *s.married = textEdit(P + "NUMEF"), "Numele de familie");
        // The boxes are kept so the layout can put the husband's box on the left and the wife's on
        // the right.
        boxes[i] = box;
    }

    // The header and conclusion groups are stacked, the spouses sit side by side, and the scan
    // panel is pushed left of the buttons by a stretch.
    auto* top = new QVBoxLayout;
    top->addWidget(header);
    top->addWidget(conclusion);
    auto* spouses = new QHBoxLayout;
    spouses->addWidget(boxes[0]);
    spouses->addWidget(boxes[1]);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ScanPanel);
    bottom->addStretch(1);
    bottom->addLayout(ButtonRow({MemoBut, CancelBut}));
    auto* page = new QVBoxLayout(this);
    page->addWidget(Titlu);
    page->addLayout(top);
    page->addLayout(spouses);
    page->addLayout(bottom);
    // Enter in the wife's surname after marriage, the last field, saves.
    setLastControl(MemoryEdit17);

    // What the editor fills while the clerk types.
    connect(CNPEdit1, &QLineEdit::textChanged, this, [this] { codeChanged(0); });
    // codeChanged returns at once while loading_ is set, so loading a stored act does not
    // overwrite its dates from the code.
    connect(CNPEdit2, &QLineEdit::textChanged, this, [this] { codeChanged(1); });
    // The husband's surname is read from a snapshot of the form, and the derived parent surnames
    // go only into the father and mother surname edits that are still blank.
    connect(MemoryEdit2, &QLineEdit::editingFinished, this, [this] {
        ActRecord r = record();
        FillParentSurnames(r, Spouse::Husband);
        fill(r, {MemoryEdit8, MemoryEdit13}, {"MTATAN", "MMAMAN"});
    });
    connect(MemoryEdit3, &QLineEdit::editingFinished, this, [this] {
        ActRecord r = record();
        FillParentSurnames(r, Spouse::Wife);
        fill(r, {MemoryEdit9, MemoryEdit14}, {"FTATAN", "FMAMAN"});
    });
    // Finishing the husband's married name proposes the wife's married name ("FNUMEF"), again only
    // when her edit is blank.
    connect(MemoryEdit16, &QLineEdit::editingFinished, this, [this] {
        ActRecord r = record();
        FillWifeMarriedName(r);
        fill(r, {MemoryEdit17}, {"FNUMEF"});
    });
    UpdateScanButtons();
}

// Edits and field names are walked in step, so fields must hold at least as many names as edits,
// in the same order; an edit holding only spaces counts as blank and is filled.
void TAddCasatorie::fill(const ActRecord& filled, std::initializer_list<QLineEdit*> edits,
                         std::initializer_list<const char*> fields) {
    auto field = fields.begin();
    for (QLineEdit* e : edits) {
        if (e->text().trimmed().isEmpty()) e->setText(filled.text(QLatin1String(*field)));
        ++field;
    }
}

// Builds a record holding only this spouse's code and lets ApplySpouseCode derive values from it.
// When a birth date comes out, it sets the birth date and the birth act date from that record;
// otherwise nothing on the form changes.
void TAddCasatorie::codeChanged(int spouse) {
    if (loading_) return;
    const Spouse s = kSpouses[spouse];
    ActRecord r;
    r.set(Prefix(s) + QStringLiteral("CNP"), (spouse == 0 ? CNPEdit1 : CNPEdit2)->text());
    ApplySpouseCode(r, s);
    const QDate born = SpouseBirthDate(r, s);
    if (!born.isValid()) return;  // no date in the code: what is shown stays
    (spouse == 0 ? DataNastereSotD : DataNastereSotieD)->setDate(born);
    (spouse == 0 ? MActData : FActData)->setDate(r.date(Prefix(s) + QStringLiteral("ACTDATA")));
}

// Each husband list is paired with its "M" field and each wife list with its "F" field.
void TAddCasatorie::IncarcaComboIni() {
    const std::vector<ComboField> lists = {
        {ComboBox1, "MLOC"},       {ComboBox2, "FLOC"},      {ComboBox3, "MJUD"},      {ComboBox4, "FJUD"},
        {ComboBox5, "MCETAT"},     {ComboBox6, "FCETAT"},    {ComboBox7, "MNATION"},   {ComboBox8, "FNATION"},
        {ComboBox9, "MDOMLOC"},    {ComboBox10, "FDOMLOC"},  {ComboBox11, "MDOMJUD"},  {ComboBox12, "FDOMJUD"},
    };
    // The lists are emptied first, so a second load replaces the entries instead of adding them
    // again.
    for (const ComboField& l : lists) l.combo->clear();
    // One read of the register for the twelve lists.
    FillCombosDistinct(MarriageRegister().current.acts, Filter(), lists);
    // The flag lets later opens of the editor skip the reload.
    combosLoaded_ = true;
}

// The office's commune and county are upper-cased for the new act, and today's date is passed in.
void TAddCasatorie::CurataCasatorie() {
    if (!combosLoaded_) IncarcaComboIni();
    const OfficeValues office = OfficeSettings::Read();
    load(NewMarriageAct(office.comuna.toUpper(), office.judet.toUpper(), QDate::currentDate()));
}

// The title is set, the values are cleared and the context is set before the modal run;
// clearResult runs before it too, so saved() reports only this session.
bool TAddCasatorie::ActCasatorieNou() {
    Titlu->setText(QStringLiteral("ADAUGARE ACT DE CASATORIE"));
    CurataCasatorie();
    // A new act gets false and crt 0, where a stored act gets true and its own crt; both carry the
    // current year.
    context = CheckContext{false, 0, QDate::currentDate().year()};
    clearResult();
    UpdateScanButtons();
    // Focus starts on the husband's code, so typing it fills his birth date first.
    CNPEdit1->setFocus();
    ui().execDialog(this);
    return saved();
}

// Unlike a new act, the stored values are loaded as they are, without clearing, and the lists are
// loaded only if no earlier open has loaded them.
bool TAddCasatorie::ActCasatorieModificat(qint64 crt, const ActRecord& act) {
    Titlu->setText(QStringLiteral("MODIFICARE ACT DE CASATORIE"));
    if (!combosLoaded_) IncarcaComboIni();
    load(act);
    context = CheckContext{true, crt, QDate::currentDate().year()};
    clearResult();
    UpdateScanButtons();
    ui().execDialog(this);
    return saved();
}

}  // namespace orvelin::registers::marriages
