/*
 * Builds the birth register window together with two dialogs it uses: the act search form and the
 * read-only domicile view. TFNasteri passes its editor, search and certificate dialogs to
 * RegisterWindow, lays out the act grid with three detail panels, and fills those panels in
 * showAct whenever the selected act changes. The two radio buttons switch between the current
 * table set and the archive through switchSet, which NasteriShow mutes with opening_ while it
 * opens the first set. Each report in PopupMenu1 first checks for a selected act or asks for a
 * period, then hands the result to ShowPaper or to a dialog.
 */
#include "registers/births/gui/nasteri_window.h"

#include "registers/births/birth_reports.h"
#include "registers/births/gui/add_nastere.h"
#include "registers/common/gui/certificate_dialog.h"
#include "registers/births/gui/extras_nastere.h"
#include "registers/births/gui/rap_strain.h"
#include "registers/common/gui/multilingual_extract_dialog.h"
#include "registers/common/gui/comun_ment.h"
#include "registers/common/gui/period_dialog.h"
#include "registers/common/gui/window_parts.h"

#include "core/gui/scan_window.h"
#include "core/gui/widgets_helpers.h"
#include "core/office_settings.h"
#include "core/scans.h"
#include "core/workspace.h"
#include "documents/rtf_replace.h"
#include "core/ui_seam.h"
#include "documents/gui/listare.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvelin::registers::births {

namespace {

// An invalid or null date gives empty text, so a missing date leaves its place blank in the detail
// lines; 5 March 2024 becomes "05.03.2024".
QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

}  // namespace

// ---------------------------------------------------------------- search dialog

TSelNasF::TSelNasF(QWidget* parent) : SearchDialog(parent, "TSelNasF", QStringLiteral("Cautare Act de Nastere")) {
    // The act's number and year head the form; Enter in the mother's first name,
    // the last of the names, searches.
    NrAct = criterion("NrAct", "ACTUL N&r.", 4, true);
    AnulAct = criterion("AnulAct", "din &anul", 4, true);
    CNume = criterion("CNume", "&Numele copilului", 32, false);
    Edit2 = criterion("Edit2", "&Prenumele copilului", 32, false);
    Edit3 = criterion("Edit3", "Prenume &tata", 32, false);
    Edit4 = criterion("Edit4", "Prenume &mama", 32, false);
    finish(Edit4, true);
}

// Empty or non-numeric year and number text become 0 through toInt and toLongLong; the brace order
// must match the field order of BirthSearchCriteria.
BirthSearchCriteria TSelNasF::criteria() const {
    return {CNume->text(), Edit2->text(), Edit3->text(), Edit4->text(),
            AnulAct->text().toInt(), NrAct->text().toLongLong(), withoutDiacritics()};
}

SearchOutcome TSelNasF::Cauta() {
    const bool confirmed = ask(CNume);  // the criteria as the clerk left them
    // The criteria are read only after ask returns, so they are the values the clerk left in the
    // dialog; confirmed is passed on together with them.
    return BirthSearch(criteria(), confirmed);
}

void TSelNasF::CurataCampurile() { clearCriteria(); }

// ---------------------------------------------------------------- domicile view

TForm10::TForm10(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("Nasteri"));
    NumeL = DetailsLabel(this, "NumeL");
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds a caption bound to a new value label in column 0 and the value in column 1; row is
    // captured by reference, so each call lands on the next grid row.
    auto value = [&](const char* caption, const char* name) {
        QLabel* v = DetailsLabel(this, name);
        grid->addWidget(BindLabel(new QLabel(QString::fromUtf8(caption), this), v), row, 0);
        grid->addWidget(v, row++, 1);
        return v;
    };
    CazC = new QComboBox(this);
    CazC->setObjectName(QStringLiteral("CazC"));
    CazC->addItems(kCazItems);
    // The combo box is for display only; Arata selects the entry from the act's CAZ field.
    CazC->setEnabled(false);
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("inscris in actul de identitate al :"), this), CazC), row, 0);
    grid->addWidget(CazC, row++, 1);
    DJud = value("Judetul/Sectorul", "DJud");
    DLoc = value("Localitatea", "DLoc");
    DStr = value("Strada/satul", "DStr");
    DNr = value("Nr.", "DNr");
    DLitera = value("Litera", "DLitera");
    DBl = value("Bl.", "DBl");
    DSc = value("Sc.", "DSc");
    DEt = value("Et.", "DEt");
    DAp = value("Ap.", "DAp");
    auto* guardianTitle = new QLabel(QStringLiteral("Date tutore"), this);
    // The guardian heading spans both columns and takes a row of its own, between the address and
    // the guardian's fields.
    grid->addWidget(guardianTitle, row++, 0, 1, 2);
    DCnp = value("C.N.P.", "DCnp");
    DNume = value("Nume", "DNume");
    DPrenume = value("Prenume", "DPrenume");
    InchideB = MakeButton(this, "InchideB", "&Inchide");
    connect(InchideB, &QPushButton::clicked, this, &QDialog::accept);
    auto* page = new QVBoxLayout(this);
    page->addWidget(MakeDialogHeader(this, QStringLiteral("Domiciliul"), 1.3));
    page->addWidget(NumeL);
    page->addLayout(grid);
    page->addLayout(ButtonRow({InchideB}));
}

void TForm10::Arata(const ActRecord& a) {
    // Names are HTML-escaped so that characters such as < or & appear as typed if the label
    // renders rich text.
    NumeL->setText((a.text("CNUME") + QLatin1Char(' ') + a.text("CPRENUME")).toHtmlEscaped());
    // Each label is paired with the act field it shows; all twelve are filled by the one loop
    // below.
    const std::pair<QLabel*, const char*> fields[] = {
        {DJud, "DJUD"}, {DLoc, "DLOC"}, {DStr, "DSTR"}, {DNr, "DNR"},   {DLitera, "DLITERA"}, {DBl, "DBL"},
        {DSc, "DSC"},   {DEt, "DET"},   {DAp, "DAP"},   {DCnp, "DCNP"}, {DNume, "DNUME"},     {DPrenume, "DPRENUME"},
    };
    for (const auto& [label, field] : fields) label->setText(a.text(QLatin1String(field)).toHtmlEscaped());
    CazC->setCurrentIndex(int(a.number("CAZ")));
    ui().execDialog(this);
}

// ---------------------------------------------------------------- register window

TFNasteri::TFNasteri(QWidget* parent)
    : RegisterWindow(BirthRegister(), BirthWriter(), parent),
      editor_(new TAddNastere(this)),
      search_(new TSelNasF(this)),
      domicile_(new TForm10(this)),
      extras_(new TExtrasNF(this)),
      extrasM_(new TExtrasM(this)),
      rapStrain_(new TRapNStrain(this)),
      period_(new TPerComF(this)) {
    setObjectName(QStringLiteral("TFNasteri"));

    AnCurentR = new QRadioButton(QStringLiteral("Anul curent"), this);
    AnCurentR->setObjectName(QStringLiteral("AnCurentR"));
    AnCurentR->setToolTip(QStringLiteral("Arata actele din anul curent."));
    ArhivaR = new QRadioButton(QStringLiteral("Arhiva"), this);
    ArhivaR->setObjectName(QStringLiteral("ArhivaR"));
    ArhivaR->setToolTip(QStringLiteral("Arata actele din anii anteriori."));
    // The current year is checked before the toggled signals are connected, so building the window
    // opens no table set.
    AnCurentR->setChecked(true);
    // A switch toggles both buttons, one off and one on; only the button turning on calls
    // switchSet, so each switch opens the tables once.
    connect(AnCurentR, &QRadioButton::toggled, this, [this](bool on) {
        if (on) switchSet();
    });
    connect(ArhivaR, &QRadioButton::toggled, this, [this](bool on) {
        if (on) switchSet();
    });

    setEditor(editor_);
    setSearchDialog(search_);
    setCertificateDialog(new TForm32(this));
    DomBut = MakeButton(this, "DomBut", "Domiciliul");
    connect(DomBut, &QPushButton::clicked, this, &TFNasteri::DomButClick);
    // The scan command is the base window's ScanB under a second name, not a new button.
    NastereArh = ScanB;

    QMenu* certificate = PopupMenu1->addMenu(QStringLiteral("Listare Certificat de nastere"));
    // Both submenu actions go through the same PrintCertificate and differ only in the duplicate
    // flag.
    CertOriginal = certificate->addAction(QStringLiteral("Original"), this, [this] { PrintCertificate(false); });
    CertDuplicat = certificate->addAction(QStringLiteral("Duplicat"), this, [this] { PrintCertificate(true); });
    ComunicariItem = PopupMenu1->addAction(QStringLiteral("Comunicari de nastere"), this, &TFNasteri::ComunicariClick);
    ExtrasItem = PopupMenu1->addAction(QStringLiteral("Listare Extras de nastere"), this, &TFNasteri::ExtrasClick);
    ExtrasMItem =
        PopupMenu1->addAction(QStringLiteral("Extras de Nastere Multilingv"), this, &TFNasteri::ExtrasMultilingvClick);
    StrainatateItem = PopupMenu1->addAction(QStringLiteral("Nasteri in strainatate"), this, &TFNasteri::StrainatateClick);
    ParintiStrainiItem = PopupMenu1->addAction(QStringLiteral("Parinti straini"), this, &TFNasteri::ParintiStrainiClick);
    BorderouItem =
        PopupMenu1->addAction(QStringLiteral("Borderou Certificate constatatoare"), this, &TFNasteri::BorderouClick);

    ActL = DetailsLine(this, "ActL", 2);
    CopilL = DetailsPanel(this, "CopilL");
    TataL = DetailsPanel(this, "TataL");
    MamaL = DetailsPanel(this, "MamaL");

    auto* top = new QHBoxLayout;
    top->addWidget(AnCurentR);
    top->addWidget(ArhivaR);
    top->addStretch(1);
    top->addWidget(TotalL);
    // actStrip supplies the shared command row; the scan button is added at its end.
    auto* commands = actStrip();
    commands->addWidget(NastereArh);
    auto* panels = new QHBoxLayout;
    auto* childBox = TitledBox(this, " Detalii copil", CopilL);
    // The Domiciliul button sits inside the child's box, under the child's details.
    childBox->layout()->addWidget(DomBut);
    panels->addWidget(childBox, 1);
    panels->addWidget(TitledBox(this, " Detalii tata", TataL), 1);
    panels->addWidget(TitledBox(this, " Detalii mama", MamaL), 1);
    auto* children = new QHBoxLayout;
    // The mentions box gets twice the width of the certificates box.
    children->addWidget(mentionsBox(), 2);
    children->addWidget(certificatesBox(), 1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(SMDBGrid1, 2);
    page->addLayout(commands);
    page->addWidget(ActL);
    page->addLayout(panels, 1);
    page->addLayout(children, 1);
    resize(1100, 760);
}

// While opening_ is set, a toggle does not reopen the tables. Both radio buttons are held in
// DisabledWhile guards for as long as OpenTables runs.
void TFNasteri::switchSet() {
    if (opening_) return;
    const DisabledWhile current(AnCurentR), archive(ArhivaR);
    OpenTables();
}

void TFNasteri::OpenTables() {
    const auto& d = BirthRegister();
    // The archive is reached through the old pointer, while the current set is held by value.
    const TableSet& set = ArhivaR->isChecked() ? *d.old : d.current;
    // The progress bar has three steps, but the first two only post messages; showSet alone does
    // the work.
    ProgressScope progress(QStringLiteral("Deschid baza..."), 3);
    // The mentions and certificates of an act are read as the act is selected.
    progress.say(QStringLiteral("Deschid Mentiuni..."));
    progress.step();
    progress.say(QStringLiteral("Deschid Certificate..."));
    progress.step();
    progress.say(QStringLiteral("Deschid Acte..."));
    showSet(set);
    progress.step();
}

void TFNasteri::NasteriShow() {
    setWindowTitle(QGuiApplication::applicationDisplayName());
    // opening_ is set around the first OpenTables, so a toggle raised while the window is opening
    // does not trigger a second open through switchSet.
    opening_ = true;
    // The scan register is opened before the modal run and closed after it, so it stays open for
    // the whole time the window is shown.
    OpenScanRegister(BirthRegister().scanWord);
    OpenTables();
    opening_ = false;
    ui().execDialog(this);
    CloseScanRegister();
}

void TFNasteri::DomButClick() {
    // Without a selected act the domicile view is not opened; the message is shown with the act
    // grid.
    if (!currentAct()) {
        ShowProblem(QStringLiteral("Alegeti mai intai un act de nastere!"), SMDBGrid1);
        return;
    }
    domicile_->Arata(*currentAct());
}

void TFNasteri::showAct(const std::optional<ActRecord>& act) {
    if (!act) {
        // With no act selected, all four detail labels are cleared, so nothing from the previous
        // act remains.
        for (QLabel* l : {ActL, CopilL, TataL, MamaL}) l->clear();
        return;
    }
    const ActRecord& a = *act;
    auto t = [&a](const char* f) { return a.text(QLatin1String(f)); };
    // The first arg fills %1. The two-argument arg then fills %2 and %3, and the next two calls
    // fill %4 and %5. For example, NR 12 with NRDET "A" on 05.03.2024 gives "ACT nr. 12A /
    // 05.03.2024".
    ActL->setText(QStringLiteral("ACT nr. %1%2 / %3    Numar inregistrare: %4    Localitatea: %5")
                      .arg(a.number("NR"))
                      .arg(t("NRDET"), dmy(a.date("DINDATA")))
                      .arg(a.number("NRINREG"))
                      .arg(t("INRGLOC")));
    // The birth date shown is the field named first in BirthRegister().partsDates.
    CopilL->setText(QStringList{DetailLine("Sexul:", t("CSEX")),
                                DetailLine("Nascut la:", a.text(BirthRegister().partsDates.front())),
                                DetailLine("Localitatea:", t("CLOC") + " " + t("CJUD") + " " + t("CTARA")),
                                DetailLine("Cetatenie:", t("CCETAT") + " / " + t("CNATION")), DetailLine("Mentiuni:", t("CMENTIUNE")),
                                DetailLine("Certificat constator Nr.", t("CCNR") + " / " + dmy(a.date("CCDATA")) + " " + t("CCLOC"))}
                        .join(QStringLiteral("<br>")));
    // Builds one parent's panel from fields prefixed by p: 'T' with "NUME" reads TNUME. The
    // previous surname takes p as a suffix instead, so 'M' reads NUMEANTM.
    auto parent = [&](QChar p) {
        auto f = [&](const char* name) { return a.text(QString(p) + QLatin1String(name)); };
        QStringList lines{DetailLine("Nume:", f("NUME") + " " + f("PRENUME")), DetailLine("CNP:", f("CNP")),
                          DetailLine("Nascut la:", ParentBirthDateText(a.date(QString(p) + QStringLiteral("DATAN")))),
                          DetailLine("Cetatenie:", f("CETAT") + " / " + f("NATION")),
                          DetailLine("Locul nasterii:", f("LOC") + " " + f("JUD") + " " + f("TARA")),
                          DetailLine("Domiciliul:", f("LOC2") + " " + f("JUD2") + " " + f("STR") + " " + f("STRNR")),
                          DetailLine("Parinti:", f("TATA") + " / " + f("MAMA")),
                          DetailLine("Nume anterior:", a.text(QStringLiteral("NUMEANT") + p))};
        // Only the mother's panel gets the B.I./C.I. line.
        if (p == u'M') lines << DetailLine("B.I./C.I.", t("BICI"));
        return lines.join(QStringLiteral("<br>"));
    };
    TataL->setText(parent(u'T'));
    MamaL->setText(parent(u'M'));
}

void TFNasteri::printCertificate(TListare& l, const dbase::Rows& actRow,
                                 const std::optional<CertificateRow>& certificate,
                                 const std::vector<ActMention>& mentions, bool duplicate) {
    // Only the first row of actRow is printed, together with SMDBGrid3.
    l.PrintBirthCertificate(QueryRow(actRow, 0), certificate, mentions, duplicate, SMDBGrid3);
}

void TFNasteri::ComunicariClick() {
    // If the period dialog is cancelled, nothing is listed.
    if (!period_->AlegePerioada(QStringLiteral("Comunicari de nastere"))) return;
    // The communications window is given the listing object before it shows the chosen period.
    Comunicari->setListare(&listare());
    Comunicari->ArataComunicari(period_->from(), period_->to());
}

void TFNasteri::ExtrasClick() {
    if (!currentAct()) {
        ShowProblem(QStringLiteral("Nu aveti nici un Act de Nastere!"), SMDBGrid1);
        return;
    }
    // The template is looked for before the clerk types anything.
    const Paper model = FindTemplate(QStringLiteral("Extras de nastere"), QLatin1String(kExtractTemplate));
    if (!model.ok()) {
        ShowPaper(model);
        return;
    }
    // Cancelling the dialog prints nothing. The office settings are read fresh after the dialog
    // closes, so the values printed are the ones in force at that moment.
    if (!extras_->VreaListareExtrasNastere()) return;
    const OfficeValues office = OfficeSettings::Read();
    ShowPaper(WriteBirthExtract(*currentAct(), mentions(), extras_->request(),
                                {office.eliberat, office.judet, office.ofiter, office.codOperator}));
}

void TFNasteri::ExtrasMultilingvClick() {
    if (!currentAct()) {
        ShowProblem(QStringLiteral("Nu aveti nici un Act de Nastere!"), SMDBGrid1);
        return;
    }
    // The lambda runs later, inside ListeazaExtras, so it reads the act and mentions selected at
    // that time, along with the operator code.
    extrasM_->ListeazaExtras(QStringLiteral("Extras de nastere multilingv"), QStringLiteral("Extras Nastere"),
                             QLatin1String(kMultilingualTemplate), QStringLiteral("ExtrNM"),
                             [this](const QString& serviciu, const QDate& dataElib) {
                                 return BirthMultilingualValues(*currentAct(), mentions(), serviciu, dataElib,
                                                                OfficeSettings::Read().codOperator);
                             });
}

void TFNasteri::StrainatateClick() { rapStrain_->RaportNasStrain(); }

void TFNasteri::ParintiStrainiClick() {
    // The council name comes from the office settings each time the report runs.
    if (!period_->AlegePerioada(QStringLiteral("Nou-nascuti cu parinti straini"))) return;
    ShowPaper(ListForeignParents({period_->from(), period_->to()}, OfficeSettings::Read().consiliul));
}

void TFNasteri::BorderouClick() {
    if (!period_->AlegePerioada(QStringLiteral("CERTIFICATE CONSTATATOARE"))) return;
    // The year of today's date is passed with the chosen period.
    ShowPaper(ListMaternityCertificates({period_->from(), period_->to()}, QDate::currentDate().year()));
}

void TFNasteri::ListMentBClick() {
    const Mention* m = selectedMention();
    // The letter is written only when both currentCrt and a selected mention exist; otherwise the
    // click does nothing.
    if (currentCrt() && m) BirthMentionCommunication(ComunMentDialog(), shownSet().acts, *currentCrt(), m->text);
}

}  // namespace orvelin::registers::births
