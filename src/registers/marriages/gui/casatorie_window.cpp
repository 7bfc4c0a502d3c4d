/*
 * Implements the marriage register window and two of its dialogs. TCautaCasatF collects the
 * surname, name, number and year criteria and passes them to MarriageSearch, and TExtrasCasatF
 * asks for an extract's number, recipient and scope. TCasatorieF ties a RegisterWindow to the
 * marriage register and writer, gives the base's shared buttons and label their register names,
 * builds the "Listare" popup menu, and shows the selected act as one act line and two spouse
 * panels. Each menu command builds a Paper and passes it to ShowPaper, and the commands that work
 * over a period first ask for it through choosePeriod and the shared TPerComF dialog.
 */
#include "registers/marriages/gui/casatorie_window.h"

#include "registers/marriages/gui/add_casatorie.h"

#include "registers/common/gui/certificate_dialog.h"
#include "registers/common/gui/comun_ment.h"
#include "registers/common/gui/multilingual_extract_dialog.h"
#include "registers/common/gui/period_dialog.h"
#include "registers/common/gui/window_parts.h"

#include "controls/date_edit.h"
#include "core/gui/contor.h"
#include "core/gui/scan_window.h"
#include "core/gui/widgets_helpers.h"
#include "core/office_settings.h"
#include "core/scans.h"
#include "core/ui_seam.h"
#include "documents/gui/listare.h"
#include "documents/rtf_replace.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvelin::registers::marriages {

namespace {

// An invalid date gives an empty string, so an unset date shows nothing; a valid one has its day
// and month padded to two digits and a four-digit year.
QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

}  // namespace

// ---------------------------------------------------------------- search dialog

TCautaCasatF::TCautaCasatF(QWidget* parent)
    : SearchDialog(parent, "TCautaCasatF", QStringLiteral("Cautare Acte de Casatorie")) {
    // The search dialog stays above the register window while it is open.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Edit1 = criterion("Edit1", "Nume familie sot", 32, false);
    Edit6 = criterion("Edit6", "Nume familie sotie", 32, false);
    NrAct = criterion("NrAct", "ACTUL Nr.", 6, true);
    AnulAct = criterion("AnulAct", "din anul", 4, true);
    Edit2 = criterion("Edit2", "SOT Nume", 32, false);
    Edit3 = criterion("Edit3", "SOT Prenume", 32, false);
    Edit4 = criterion("Edit4", "SOTIE Nume", 32, false);
    Edit5 = criterion("Edit5", "SOTIE Prenume", 32, false);
    finish(Edit5, false);
}

// QString's toLongLong and toInt give 0 for empty or non-numeric text, so a blank act number or
// year reaches the criteria as 0.
MarriageSearchCriteria TCautaCasatF::criteria() const {
    MarriageSearchCriteria c;
    c.husbandMarriedName = Edit1->text();
    c.wifeMarriedName = Edit6->text();
    c.husbandName = Edit2->text();
    c.husbandFirstName = Edit3->text();
    c.wifeName = Edit4->text();
    c.wifeFirstName = Edit5->text();
    c.number = NrAct->text().toLongLong();
    c.year = AnulAct->text().toInt();
    c.withoutDiacritics = withoutDiacritics();
    return c;
}

// The criteria are read only after ask returns, so they hold what the clerk left, and the
// confirmation flag tells MarriageSearch whether the dialog was confirmed.
SearchOutcome TCautaCasatF::Cauta() {
    const bool confirmed = ask(Edit1);  // the criteria as the clerk left them
    return MarriageSearch(criteria(), confirmed);
}

void TCautaCasatF::ClearSearch() { clearCriteria(); }

// ---------------------------------------------------------------- extract dialog

TExtrasCasatF::TExtrasCasatF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TExtrasCasatF"));
    setWindowTitle(QStringLiteral("Orvelin"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // The extract number is numeric and at most 10 characters long, while the recipient is
    // upper-case and at most 32.
    SetNumericStyle(Edit2);
    Edit2->setMaxLength(10);
    Edit5 = new QLineEdit(this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    SetUpperCase(Edit5, 32);
    UnAct = new QRadioButton(QStringLiteral("Doar pentru Actul selectat"), this);
    UnAct->setObjectName(QStringLiteral("UnAct"));
    // The selected act is the default scope.
    UnAct->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Pentru Actele din perioada"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Data0 = new TDateEdit(this);
    Data0->setObjectName(QStringLiteral("Data0"));
    Data1 = new TDateEdit(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    // The period defaults to the last month, from the same day one month back up to today.
    const QDate today = QDate::currentDate();
    Data0->setDate(today.addMonths(-1));
    Data1->setDate(today);
    ListeazaB = MakeButton(this, "ListeazaB", "&Listeaza");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(ListeazaB, &QPushButton::clicked, this, &TExtrasCasatF::ListeazaBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("Extras nr."), this), Edit2), 0, 0);
    grid->addWidget(Edit2, 0, 1, 1, 3);
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("Catre"), this), Edit5), 1, 0);
    grid->addWidget(Edit5, 1, 1, 1, 3);
    grid->addWidget(UnAct, 2, 0, 1, 4);
    grid->addWidget(RadioButton2, 3, 0, 1, 4);
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("de la"), this), Data0, QStringLiteral("Perioada: de la")), 4, 0);
    grid->addWidget(Data0, 4, 1);
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("  -  "), this), Data1, QStringLiteral("Perioada: pana la")), 4, 2);
    grid->addWidget(Data1, 4, 3);
    auto* page = new QVBoxLayout(this);
    page->addWidget(MakeDialogHeader(this, QStringLiteral("Listare Extras de casatorie"), 1.3));
    page->addLayout(grid);
    page->addLayout(ButtonRow({ListeazaB, RenuntB}));
}

// accepted_ is reset on each call, so closing with Renunt returns false even after an earlier
// accepted use. The scope and the dates are left as the clerk last set them.
bool TExtrasCasatF::AskExtract(const QString& number) {
    accepted_ = false;
    Edit2->setText(number);
    Edit5->clear();
    Edit5->setFocus();
    ui().execDialog(this);
    return accepted_;
}

// RequireEdit returns true when the edit is empty, and each failed check returns without
// accepting, so the dialog stays open. The dates are checked only when the period scope is chosen.
void TExtrasCasatF::ListeazaBClick() {
    if (RequireEdit(Edit2, QStringLiteral("Lipseste Numar extras!"))) return;
    if (RequireEdit(Edit5, QStringLiteral("Lipseste Catre!"))) return;
    if (RadioButton2->isChecked() && !(Data0->Verifica() && Data1->Verifica())) return;
    accepted_ = true;
    accept();
}

// The period is filled even when only the selected act is asked for; onlySelected tells which one
// applies.
ExtractRequest TExtrasCasatF::request() const {
    ExtractRequest r;
    r.number = Edit2->text();
    r.catre = Edit5->text();
    r.onlySelected = UnAct->isChecked();
    r.period = {Data0->date(), Data1->date()};
    return r;
}

// Enter in the recipient edit lists at once; in any other field it moves focus to the next one
// instead of triggering the default button, and every other key goes to QDialog.
void TExtrasCasatF::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (focusWidget() == Edit5) ListeazaB->click();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- register window

TCasatorieF::TCasatorieF(QWidget* parent)
    : RegisterWindow(MarriageRegister(), MarriageWriter(), parent),
      editor_(new TAddCasatorie(this)),
      search_(new TCautaCasatF(this)),
      extract_(new TExtrasCasatF(this)),
      period_(new TPerComF(this)),
      extrasM_(new TExtrasM(this)) {
    // The dialogs created in the initializers are children of this window.
    setObjectName(QStringLiteral("TCasatorieF"));
    comunCas_ = new TComunMentCas(this);
    setCertificateDialog(new TAddCertifCasF(this));
    setEditor(editor_);
    setSearchDialog(search_);
    // These members are other names for the base's widgets, so both names point to the same
    // counter and buttons.
    TotalCasL = TotalL;
    ListComB = ListMentB;
    AddCertifB = AddCertB;
    DelCertifB = DelCertB;
    ListCertifB = CertPaperB;
    CasatorieArh = ScanB;
    // The base's certificate button prints the Anexa 55 paper for the selected certificate.
    connect(ListCertifB, &QPushButton::clicked, this, &TCasatorieF::ListCertifBClick);

    // Original and Duplicat differ only in the duplicate flag passed to PrintCertificate.
    QMenu* certificate = PopupMenu1->addMenu(QStringLiteral("Listare Certificat de casatorie"));
    Original1 = certificate->addAction(QStringLiteral("Original"), this, [this] { PrintCertificate(false); });
    DuplicatB = certificate->addAction(QStringLiteral("Duplicat"), this, [this] { PrintCertificate(true); });
    ListareExtras1 = PopupMenu1->addAction(QStringLiteral("Listare Extrase"), this, &TCasatorieF::ListareExtraseClick);
    ExtrasdeCasatorieMultilingv1 = PopupMenu1->addAction(QStringLiteral("Extras de Casatorie Multilingv"), this,
                                                         &TCasatorieF::ExtrasMultilingvClick);
    QMenu* communications = PopupMenu1->addMenu(QStringLiteral("Listare Comunicari de nastere"));
    PentruActulselectat1 =
        communications->addAction(QStringLiteral("Pentru Actul selectat"), this, &TCasatorieF::ComunicareActClick);
    Peperioade1 = communications->addAction(QStringLiteral("Pe o perioada"), this, &TCasatorieF::ComunicariPerioadaClick);
    ListarePublicatie1 =
        PopupMenu1->addAction(QStringLiteral("Listare Publicatie"), this, &TCasatorieF::ListarePublicatieClick);
    ListaCasatoriicuCNPuri1 =
        PopupMenu1->addAction(QStringLiteral("Lista Casatorii cu CNP-uri"), this, &TCasatorieF::ListaCnpClick);
    CasatoriiMixte1 = PopupMenu1->addAction(QStringLiteral("Casatorii Mixte"), this, &TCasatorieF::CasatoriiMixteClick);
    QMenu* annex = PopupMenu1->addMenu(QStringLiteral("Anexa 55 pe o perioada"));
    Individuala1 = annex->addAction(QStringLiteral("Individuala"), this, &TCasatorieF::Anexa55IndividualaClick);
    Centralizator1 = annex->addAction(QStringLiteral("Centralizator"), this, &TCasatorieF::Anexa55CentralizatorClick);

    // The act line and the two spouse panels are filled by showAct.
    ActL = DetailsLine(this, "ActL", 2);
    SotulL = DetailsPanel(this, "SotulL");
    SotiaL = DetailsPanel(this, "SotiaL");

    // The grid gets twice the stretch of the spouse panels and of the mentions row, and in that
    // row the mentions get twice the width of the certificates.
    auto* top = new QHBoxLayout;
    top->addWidget(Header, 1);
    top->addWidget(CasatorieArh);
    top->addWidget(TotalL);
    auto* commands = actStrip();
    auto* panels = new QHBoxLayout;
    panels->addWidget(TitledBox(this, QStringLiteral("SOTUL"), SotulL), 1);
    panels->addWidget(TitledBox(this, QStringLiteral("SOTIA"), SotiaL), 1);
    auto* children = new QHBoxLayout;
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

// The current set is shown without a filter.
void TCasatorieF::OpenTables() { showSet(MarriageRegister().current); }

// The scan register is opened before the modal run and closed only after exec returns, with the
// scan path cleared before the register is shown.
void TCasatorieF::CasatorieShow() {
    setWindowTitle(QGuiApplication::applicationDisplayName());
    OpenScanRegister(MarriageRegister().scanWord);
    ScanPath.clear();
    OpenTables();
    ui().execDialog(this);
    CloseScanRegister();
}

void TCasatorieF::showAct(const std::optional<ActRecord>& act) {
    // With no act, all three detail labels are emptied.
    if (!act) {
        for (QLabel* l : {ActL, SotulL, SotiaL}) l->clear();
        return;
    }
    const ActRecord& a = *act;
    // The two-string arg fills %2 and %3 at once: the act date and then the escaped letter suffix.
    ActL->setText(QStringLiteral("ACT nr. %1 / %2  %3    Numar inregistrare: %4")
                      .arg(a.number("NR"))
                      .arg(dmy(a.date("DINDATA")), a.text("NRDET").toHtmlEscaped())
                      .arg(a.number("NRINREG")));
    // Each field is read under the spouse's prefix, except the birth date, which is read from the
    // field named by SpouseBorn, as in the editor.
    auto spouse = [&a](Spouse s) {
        auto f = [&](const char* name) { return a.text(Prefix(s) + QLatin1String(name)); };
        return QStringList{
            DetailLine("CNP", f("CNP")),
            DetailLine("Nume", f("NUME")),
            DetailLine("Prenume", f("PRENUME")),
            DetailLine("Data nasterii", a.text(SpouseBorn(s))),
            DetailLine("Locul nasterii: Localitatea", f("LOC")) + QStringLiteral("&nbsp;&nbsp; ") + DetailLine("Judetul", f("JUD")),
            DetailLine("Cetatenie", f("CETAT")) + QStringLiteral("&nbsp;&nbsp; ") + DetailLine("Nationalitate", f("NATION")),
            DetailLine("Domiciliul: Localitatea", f("DOMLOC")) + QStringLiteral("&nbsp;&nbsp; ") + DetailLine("Judetul", f("DOMJUD")),
            DetailLine("Adresa", f("ADRESA")),
            DetailLine("Date privind parintii: TATAL", f("TATAN") + QLatin1Char(' ') + f("TATAP")) +
                QStringLiteral("&nbsp;&nbsp; ") + DetailLine("MAMA", f("MAMAN") + QLatin1Char(' ') + f("MAMAP")),
            DetailLine("Numele de familie dupa casatorie", f("NUMEF")),
            DetailLine("Nr.act / Data", f("ACTNR") + QStringLiteral(" / ") + dmy(a.date(Prefix(s) + QStringLiteral("ACTDATA")))),
        }
            .join(QStringLiteral("<br>"));
    };
    // Each panel gets one detail per line joined with "<br>"; paired details share a line,
    // separated by non-breaking spaces.
    SotulL->setText(spouse(Spouse::Husband));
    SotiaL->setText(spouse(Spouse::Wife));
}

// ---------------------------------------------------------------- papers

std::optional<Period> TCasatorieF::choosePeriod(const QString& title) {
    // Cancelling the period dialog gives nothing, and each caller then returns without building a
    // paper.
    if (!period_->AlegePerioada(title)) return std::nullopt;
    return Period{period_->from(), period_->to()};
}

void TCasatorieF::ListarePublicatieClick() {
    // The publication needs a selected act; without one, an error message is shown.
    if (!currentAct()) {
        Mesaj(QStringLiteral("Listare Publicatie"), QStringLiteral("Alegeti mai intai un Act!"), mbOK, mkError);
        return;
    }
    ShowPaper(WritePublication(*currentAct(), QDate::currentDate(), MarriageOfficeTexts()));
}

void TCasatorieF::ListareExtraseClick() {
    // The current act's registration number is proposed as the extract number, or nothing when no
    // act is selected.
    const QString proposed = currentAct() ? QString::number(currentAct()->number("NRINREG")) : QString();
    if (!extract_->AskExtract(proposed)) return;
    Paper paper;
    {
        // The block ends the ProgressScope before the paper is shown.
        ProgressScope progress(QStringLiteral("Pregatesc extrasele..."), 1);
        paper = WriteMarriageExtracts(extract_->request(), currentCrt(), QDate::currentDate(), MarriageOfficeTexts(),
                                      progress.follower());
    }
    ShowPaper(paper);
}

void TCasatorieF::ExtrasMultilingvClick() {
    if (!currentAct()) {
        ShowProblem(QStringLiteral("Nu aveti nici un Act de Casatorie!"), SMDBGrid1);
        return;
    }
    // The values are built in the callback, using the service and issue date chosen in the dialog
    // and the act selected at that moment.
    extrasM_->ListeazaExtras(QStringLiteral("Extras de casatorie multilingv"), QStringLiteral("Extras Casatorie"),
                             QStringLiteral("ExtrasCM.rtf"), QStringLiteral("ExtrCM"),
                             [this](const QString& serviciu, const QDate& dataElib) {
                                 return MarriageMultilingualValues(*currentAct(), mentions(), serviciu, dataElib,
                                                                   OfficeSettings::Read().codOperator);
                             });
}

void TCasatorieF::printCertificate(TListare& l, const dbase::Rows& actRow,
                                   const std::optional<CertificateRow>& certificate,
                                   const std::vector<ActMention>& mentions, bool duplicate) {
    // Only the first row of the act query is printed.
    l.PrintMarriageCertificate(QueryRow(actRow, 0), certificate, mentions, duplicate,
                               SMDBGrid3);
}

void TCasatorieF::ListMentBClick() {
    const Mention* m = selectedMention();
    // A letter is written only when both an act and a mention are selected; otherwise nothing
    // happens.
    if (currentCrt() && m) MarriageMentionCommunication(ComunMentDialog(), *currentCrt(), m->text);
}

void TCasatorieF::ComunicareActClick() {
    // The letter for one act needs a selected act; otherwise the problem is shown over the act
    // grid.
    if (!currentCrt()) {
        ShowProblem(QStringLiteral("Alegeti mai intai un Act!"), SMDBGrid1);
        return;
    }
    MarriageBirthCommunication(*comunCas_, *currentCrt());
}

// The period letters do not need a selected act.
void TCasatorieF::ComunicariPerioadaClick() { MarriageBirthCommunications(*period_); }

void TCasatorieF::Anexa55IndividualaClick() {
    const auto chosen = choosePeriod(QStringLiteral("Anexa 55"));
    if (!chosen) return;
    Paper paper;
    {
        // The period annex follows the same progress pattern as the extracts, with the scope
        // closed before the paper is shown.
        ProgressScope progress(QStringLiteral("Completez Anexa 55..."), 1);
        paper = WriteAnnex55Period(*chosen, MarriageOfficeTexts(), progress.follower());
    }
    ShowPaper(paper);
}

void TCasatorieF::ListCertifBClick() {
    const std::optional<Certificate> selected = selectedCertificate();
    // Without a selected act or a selected certificate, nothing happens and no message is shown.
    if (!currentAct() || !selected) return;
    ShowPaper(WriteAnnex55Certificate(*currentAct(), *selected, MarriageOfficeTexts()));
}

void TCasatorieF::Anexa55CentralizatorClick() {
    const auto chosen = choosePeriod(QStringLiteral("Centralizator Anexa 55"));
    if (!chosen) return;
    // The summary also receives today's date.
    ShowPaper(WriteAnnex55Summary(*chosen, QDate::currentDate(), MarriageOfficeTexts()));
}

void TCasatorieF::ListaCnpClick() {
    const auto chosen = choosePeriod(QStringLiteral("Casatorii"));
    if (!chosen) return;
    // The list of marriages with personal codes is built for the chosen period.
    ShowPaper(WriteMarriagesWithCodes(*chosen));
}

void TCasatorieF::CasatoriiMixteClick() {
    const auto chosen = choosePeriod(QStringLiteral("Casatorii mixte"));
    if (!chosen) return;
    // The mixed marriages report is built for the chosen period with the office's texts.
    ShowPaper(RaportCasatoriiMixte(*chosen, MarriageOfficeTexts()));
}

}  // namespace orvelin::registers::marriages
