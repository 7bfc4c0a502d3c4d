/*
 * Builds the death register's main window on top of RegisterWindow. It creates once the dialogs it
 * reuses, adds the popup menu entries that drive them, and builds a detail panel of labels keyed
 * by field name. showAct fills those labels from the selected act or clears them. Most menu
 * handlers check for a current act, look up their template before asking anything, run a dialog
 * whose nullopt or false result means cancel, then write the document and hand it to ShowPaper.
 * DeceseShow opens the scan register before showing the window modally and closes it only after
 * the window returns.
 */
#include "registers/deaths/gui/decese_window.h"

#include "registers/deaths/gui/add_deces.h"
#include "registers/deaths/gui/death_dialogs.h"
#include "registers/common/gui/certificate_dialog.h"
#include "registers/common/gui/comun_ment.h"
#include "registers/common/gui/period_dialog.h"
#include "registers/common/gui/multilingual_extract_dialog.h"
#include "registers/common/gui/window_parts.h"

#include "controls/date_edit.h"
#include "core/startup.h"
#include "core/gui/contor.h"
#include "core/gui/scan_window.h"
#include "core/gui/widgets_helpers.h"
#include "core/office_settings.h"
#include "core/scans.h"
#include "core/tables.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/gui/listare.h"
#include "documents/rtf_replace.h"
#include "documents/template_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace orvelin::registers::deaths {

namespace {

// An invalid or null date gives an empty string; a valid one is shown as day.month.year, with
// two-digit day and month and a four-digit year.
QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

// The office settings are read again on each call, so every document gets the settings current at
// that moment.
OfficeTexts officeTexts() {
    const OfficeValues v = OfficeSettings::Read();
    return {v.eliberat, v.judet, v.comuna, v.consiliul, v.ofiter, v.codOperator};
}

}  // namespace

// Each dialog is created once with the window as its parent, so its controls keep their values
// between showings.
TDeceseF::TDeceseF(QWidget* parent)
    : RegisterWindow(DeathRegister(), DeathWriter(), parent),
      editor_(new TAddDecesF(this)),
      search_(new TCautaDecesF(this)),
      extract_(new TExtrasDecesF(this)),
      number_(new TAdevNr(this)),
      borderou_(new TBorderouF(this)),
      livrete_(new TLivSelect(this)),
      annex_(new TSelPerAnx(this)),
      extrasM_(new TExtrasM(this)) {
    setObjectName(QStringLiteral("TDeceseF"));
    setCertificateDialog(new TAddCertDec(this));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setEditor(editor_);
    setSearchDialog(search_);
    // These aliases point at the base class's buttons and create no new widgets.
    AddCertifB = AddCertB;
    DelCertifB = DelCertB;
    DecesArh = ScanB;

    QMenu* certificate = PopupMenu1->addMenu(QStringLiteral("Listare Certificat"));
    // The two certificate entries differ only in the duplicate flag passed to PrintCertificate.
    Original1 = certificate->addAction(QStringLiteral("Original"), this, [this] { PrintCertificate(false); });
    DuplicatB = certificate->addAction(QStringLiteral("Duplicat"), this, [this] { PrintCertificate(true); });
    QMenu* communication = PopupMenu1->addMenu(QStringLiteral("Comunicare nastere"));
    Pentruactulselectat1 =
        communication->addAction(QStringLiteral("Pentru actul selectat"), this, &TDeceseF::ComunicareNastereClick);
    Peoperioada1 = communication->addAction(QStringLiteral("Pe o perioada"), this, &TDeceseF::ComunicariNastereClick);
    period_ = new TPerComF(this);
    ListareExtras1 = PopupMenu1->addAction(QStringLiteral("Listare Extras"), this, &TDeceseF::ExtrasClick);
    ExtrasdeDecesMultilingv1 =
        PopupMenu1->addAction(QStringLiteral("Extras de Deces Multilingv"), this, &TDeceseF::ExtrasMultilingvClick);
    Adeverintainhumare1 = PopupMenu1->addAction(QStringLiteral("Adeverinta inhumare"), this, &TDeceseF::InhumareClick);
    BorderouBuletine1 =
        PopupMenu1->addAction(QStringLiteral("Borderou Buletine"), this, &TDeceseF::BorderouBuletineClick);
    BorderouLivrete1 = PopupMenu1->addAction(QStringLiteral("Borderou Livrete"), this, &TDeceseF::BorderouLivreteClick);
    QMenu* succession = PopupMenu1->addMenu(QStringLiteral("Proceduri succesorale"));
    // The annex name is both the template's base name and the source of the dialog heading.
    Anexa23B = succession->addAction(QStringLiteral("Anexa 23"), this, [this] { AnexaClick(QStringLiteral("Anexa23")); });
    Anexa24B = succession->addAction(QStringLiteral("Anexa 24"), this, [this] { AnexaClick(QStringLiteral("Anexa24")); });

    // The detail panel.
    auto* details = new QGroupBox(QStringLiteral(" Detalii"), this);
    auto* grid = new QGridLayout(details);
    // One row and column cursor is shared by both lambdas: a row holds three field slots, and each
    // slot uses two grid columns, one for the caption and one for the value.
    int row = 0, col = 0;
    auto heading = [&](const char* text) {
        // A heading first closes a partly filled row, then takes a full row of six columns.
        if (col > 0) ++row;
        col = 0;
        auto* l = new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(text)), details);
        grid->addWidget(l, row++, 0, 1, 6);
    };
    auto field = [&](const char* caption, const char* name, int span = 1) {
        auto* v = new QLabel(details);
        v->setObjectName(QLatin1String(name));
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->setWordWrap(true);
        // showAct goes through this map, so each field added here is filled by name from the act.
        values_[QLatin1String(name)] = v;
        // A field that would not fit wraps to a new row. For example, ADRESA with span 3 after
        // DOMLOC and DOMJUD starts at column 0 of the next row.
        if (col + span > 3) {
            ++row;
            col = 0;
        }
        grid->addWidget(BindLabel(new QLabel(QString::fromUtf8(caption), details), v), row, col * 2);
        // The value spans span*2-1 columns: a span of 3 puts the value in columns 1 to 5.
        grid->addWidget(v, row, col * 2 + 1, 1, span * 2 - 1);
        col += span;
        if (col >= 3) {
            ++row;
            col = 0;
        }
    };
    field("Nume", "NUME");
    field("Prenume", "PRENUME");
    field("CNP", "CNP");
    heading("Locul si data nasterii");
    field("Localitatea", "LOC");
    field("Judetul", "JUD");
    field("Data nasterii", "DATAN");
    field("Sexul", "SEX");
    field("Cetatenie", "CETAT");
    field("Nationalitate", "NATION");
    heading("Domiciliul");
    field("Localitatea", "DOMLOC");
    field("Judetul", "DOMJUD");
    field("Adresa", "ADRESA", 3);
    heading("Date privind parintii");
    field("TATAL  Nume", "TNUME");
    // After TNUME in slot 0, a span of 2 fills slots 1 and 2, so TNUME and TPRENUME share one row.
    field("Prenume", "TPRENUME", 2);
    field("MAMA   Nume", "MNUME");
    field("Prenume", "MPRENUME", 2);
    heading("Data si locul decesului");
    field("Data decesului", "DECDATA");
    field("Localitatea", "DECLOC");
    field("Judetul", "DECJUD");
    field("Cauza decesului", "CAUZA", 3);
    heading("Acte");
    field("B.I./C.I. Seria", "BISERIA");
    field("Numarul", "BINR");
    field("Livret militar", "LIVRET");
    field("Act nastere nr.", "ACTNR");
    field("din", "ACTDATAS");

    ActL = new QLabel(this);
    ActL->setObjectName(QStringLiteral("ActL"));
    NrInregL = new QLabel(this);
    NrInregL->setObjectName(QStringLiteral("NrInregL"));

    auto* top = new QHBoxLayout;
    top->addWidget(Header, 1);
    top->addWidget(TotalL);
    auto* commands = actStrip();
    auto* lower = new QVBoxLayout;
    lower->addWidget(mentionsBox(), 1);
    lower->addWidget(certificatesBox(), 1);
    auto* actLine = new QHBoxLayout;
    actLine->addWidget(ActL);
    actLine->addWidget(NrInregL);
    actLine->addStretch(1);
    actLine->addWidget(DecesArh);
    lower->addLayout(actLine);
    auto* middle = new QHBoxLayout;
    middle->addWidget(details, 3);
    middle->addLayout(lower, 2);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(SMDBGrid1, 2);
    page->addLayout(commands);
    page->addLayout(middle, 3);
    resize(1150, 800);
}

// For a name that is not in the panel, value() returns nullptr.
QLabel* TDeceseF::value(const QString& field) const { return values_.value(field); }

void TDeceseF::OpenTables() { showSet(DeathRegister().current); }

// The scan register opens before the tables and the modal window, and closes only after execDialog
// returns.
void TDeceseF::DeceseShow() {
    setWindowTitle(QGuiApplication::applicationDisplayName());
    OpenScanRegister(DeathRegister().scanWord);
    ScanPath.clear();
    OpenTables();
    ui().execDialog(this);
    CloseScanRegister();
}

void TDeceseF::showAct(const std::optional<ActRecord>& act) {
    // Without an act, every label is cleared, including the act and registration lines.
    if (!act) {
        for (QLabel* l : values_) l->clear();
        ActL->clear();
        NrInregL->clear();
        return;
    }
    const ActRecord& a = *act;
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        const QString& f = it.key();
        QString text;
        // The birth date is the first of the register's date parts, the birth act date is
        // formatted from ACTDATA, the death date uses dmy, and every other field is the act's
        // text.
        if (f == QLatin1String("DATAN")) {
            text = a.text(DeathRegister().partsDates.front());
        } else if (f == QLatin1String("ACTDATAS")) {
            text = BirthActDateText(a.date(QStringLiteral("ACTDATA")));
        } else if (f == QLatin1String("DECDATA")) {
            text = dmy(a.date(f));
        } else {
            text = a.text(f);
        }
        it.value()->setText(text);
    }
    ActL->setText(QStringLiteral("ACT nr. %1 / %2").arg(a.number("NR")).arg(dmy(a.date("DINDATA"))));
    NrInregL->setText(QStringLiteral("Numar inregistrare: %1").arg(a.number("NRINREG")));
}

// ---------------------------------------------------------------- acts

// ---------------------------------------------------------------- documents of the act

void TDeceseF::ExtrasClick() {
    if (!currentAct()) {
        ShowProblem(QStringLiteral("Nu aveti nici un Act de deces!"), SMDBGrid1);
        return;
    }
    // The template is looked for before the clerk types anything.
    const Paper model = FindTemplate(QStringLiteral("Extras Deces"), QStringLiteral("ExtrasD.rtf"));
    if (!model.ok()) {
        ShowPaper(model);
        return;
    }
    // nullopt means the clerk cancelled the extract dialog.
    const std::optional<ExtractRequest> request = extract_->ListOk();
    if (!request) return;
    ShowPaper(WriteDeathExtract(*currentAct(), mentions(), *request, QDate::currentDate(), officeTexts()));
}

void TDeceseF::ExtrasMultilingvClick() {
    if (!currentAct()) {
        ShowProblem(QStringLiteral("Nu aveti nici un Act de Deces!"), SMDBGrid1);
        return;
    }
    extrasM_->ListeazaExtras(QStringLiteral("Extras de deces multilingv"), QStringLiteral("Extras Deces"),
                             QStringLiteral("ExtrasDM.rtf"), QStringLiteral("ExtrDM"),
                             [this](const QString& serviciu, const QDate& dataElib) {
                                 // The lambda runs when ListeazaExtras calls it, so it reads the
                                 // act that is current at that moment.
                                 return DeathMultilingualValues(*currentAct(), serviciu, dataElib,
                                                                OfficeSettings::Read().codOperator);
                             });
}

void TDeceseF::printCertificate(TListare& l, const dbase::Rows& actRow, const std::optional<CertificateRow>& certificate,
                                const std::vector<ActMention>& mentions, bool duplicate) {
    // Only the first row of actRow is passed to the printer.
    l.PrintDeathCertificate(QueryRow(actRow, 0), certificate, mentions, duplicate, SMDBGrid3);
}

void TDeceseF::InhumareClick() {
    if (!currentAct()) {
        ShowProblem(QStringLiteral("Alegeti mai intai un Act!"), SMDBGrid1);
        return;
    }
    const QString title = QStringLiteral("Adeverinta de inhumare");
    // The template file must exist before the number is asked.
    if (!QFileInfo::exists(BurialTemplatePath())) {
        Mesaj(title, QStringLiteral("Nu exista fisierul Anexe\\inhumare.rtf!\rActualizati programul !"), mbOK, mkError);
        return;
    }
    const ActRecord act = *currentAct();
    const std::optional<BurialChoice> choice =
        number_->AskNumber(title, ProposedBurialNumber(act), act.number(QStringLiteral("NRINREG")));
    if (!choice) return;
    Paper document;
    const BurialResult result =
        IssueBurialCertificate(act, *choice, OfficeSettings::Read().eliberat, [&](const TemplateValues& values) {
            document = WriteBurialDocument(values);
            return document.ok();
        });
    if (!result.message.isEmpty()) Mesaj(result.title, result.message, mbOK, mkError);
    else ShowPaper(document);
}

// ---------------------------------------------------------------- lists

void TDeceseF::BorderouBuletineClick() {
    const Paper model = FindTemplate(QStringLiteral("Borderou Buletine"), QStringLiteral("BordCI.xlsx"));
    if (!model.ok()) {
        ShowPaper(model);
        return;
    }
    if (!borderou_->AskBorderou()) return;
    // The text shown in each combo is passed, which is kIndiferent when nothing else was chosen.
    ShowPaper(WriteIdentityDocumentList(borderou_->period(), borderou_->DomJud->currentText(),
                                        borderou_->DomLoc->currentText(), borderou_->Numar->text(),
                                        QDate::currentDate(), officeTexts()));
}

void TDeceseF::BorderouLivreteClick() {
    const std::optional<BookletRequest> request = livrete_->AskLivrete();
    if (!request) return;
    ShowPaper(WriteMilitaryBookletList(*request, officeTexts()));
}

void TDeceseF::AnexaClick(const QString& annex) {
    const QString title = QStringLiteral("Listare ") + annex;
    const Paper model = FindTemplate(title, annex + QStringLiteral(".rtf"));
    if (!model.ok()) {
        ShowPaper(model);
        return;
    }
    // Position 5 falls right after "Anexa", so "Anexa24" becomes "Anexa 24".
    const QString heading = QString(annex).insert(5, QLatin1Char(' '));  // "Anexa 23"
    const std::optional<AnnexRequest> request = annex_->AskAnexa(heading, ProposedAnnex(currentAct(), QDate::currentDate()));
    if (!request) return;
    Paper paper;
    {
        // The progress bar exists only inside this block and is gone before the paper is shown.
        ProgressScope progress(title + QStringLiteral("..."), 1);
        paper = WriteSuccessionAnnex(annex, *request, officeTexts(), [&progress](int done, int total) {
            // One step every ten acts.
            Contor().Bar->setMaximum(std::max(1, total / 10));
            if (done % 10 == 0) progress.step();
        });
    }
    ShowPaper(paper);
}

void TDeceseF::ComunicareNastereClick() {
    if (!currentCrt()) {
        ShowProblem(QStringLiteral("Alegeti mai intai un Act!"), SMDBGrid1);
        return;
    }
    const qint64 crt = *currentCrt();
    // Without the counter and without "Auto": a number must be typed.
    number_->AutoNum->hide();
    // The proposal is unticked with number 0 and today's date, and actNumber is 0. AutoNum is
    // shown again whether or not the dialog was accepted.
    const auto chosen = number_->AskNumber(QStringLiteral("Comunicare de nastere"),
                                           BurialProposal{false, 0, QDate::currentDate()}, 0);
    number_->AutoNum->show();
    if (!chosen) return;
    const QString title = QStringLiteral("Comunicare de nastere");
    // The act is read again by its crt from the shown set; if it is not found, nothing happens.
    const auto act = ReadAct(shownSet().acts, DeathFields(), crt);
    if (!act) return;
    const QString model = LetterTemplate(true);
    if (model.isEmpty()) {
        Mesaj(title, QStringLiteral("Nu exista fisierul model %1!").arg(kLetterTemplateFile), mbOK, mkError);
        return;
    }
    // An empty name means no free file could be made in the temporary folder.
    const QString dest = FreeTempFileName(QStringLiteral("ComunD"), QStringLiteral(".rtf"));
    if (dest.isEmpty()) {
        Mesaj(title, WithFolderReason(QStringLiteral("Nu pot scrie in %1!").arg(workspace().tempDir), workspace().tempDir), mbOK, mkError);
        return;
    }
    ShowLetters(title, model, dest,
                {DeathBirthLetter(*act, CurrentSenderOffice(), QString::number(chosen->number), chosen->date)});
}

// All the work for a period, including its dialog, is left to DeathBirthCommunications.
void TDeceseF::ComunicariNastereClick() { DeathBirthCommunications(*period_); }

}  // namespace orvelin::registers::deaths
