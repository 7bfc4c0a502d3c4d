#include "registers/deaths/gui/decese_window.h"

#include "registers/deaths/gui/add_deces.h"
#include "registers/deaths/gui/death_dialogs.h"
#include "registers/common/gui/certificate_dialog.h"
#include "registers/common/gui/comun_ment.h"
#include "registers/common/gui/period_dialog.h"
#include "registers/common/gui/multilingual_extract_dialog.h"
#include "registers/common/gui/window_parts.h"

#include "controls/date_edit.h"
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

QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

OfficeTexts officeTexts() {
    const OfficeValues v = OfficeSettings::Read();
    return {v.eliberat, v.judet, v.comuna, v.consiliul, v.ofiter, v.codOperator};
}

// A template the office has not got: told by its name, before anything is asked.
bool templateMissing(const QString& path, const QString& title, const QString& shownName) {
    if (QFileInfo::exists(path)) return false;
    Mesaj(title, QStringLiteral("\rNu exista fisierul model %1!\rActualizati programul !").arg(shownName), mbOK, mkError);
    return true;
}

// Writes a document from `templatePath` under the first free name of `stem`; its
// body is filled by `fill`. The finished file's path, or nothing after telling why.
std::optional<QString> writeRtf(const QString& title, const QString& templatePath, const QString& stem,
                                const std::function<void(TRTFReplace&)>& fill) {
    TRTFReplace rtf;
    rtf.RTFSursa = templatePath;
    if (!rtf.NextFreeDest(stem)) {
        Mesaj(title, QStringLiteral("\rNu pot scrie in %1!!").arg(workspace().appDir), mbOK, mkError);
        return std::nullopt;
    }
    try {
        if (!rtf.BeginDocument(true)) {
            Mesaj(title, QStringLiteral("\rNu pot folosi fisierul model %1!").arg(templatePath), mbOK, mkError);
            return std::nullopt;
        }
        fill(rtf);
        rtf.EndDocument();
    } catch (const RtfError& e) {
        Mesaj(title, QString::fromUtf8(e.what()), mbOK, mkError);
        return std::nullopt;
    }
    return rtf.RTFDest;
}

void addValues(TRTFReplace& rtf, const TemplateValues& values) {
    for (const auto& [key, value] : values) rtf.AddValue(key, value);
}

QString appStem(const char* stem) { return workspace().appDir + QLatin1Char('/') + QLatin1String(stem); }

}  // namespace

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
    model()->setFormatter([](const GridColumn& column, const dbase::Value& v) {
        if (column.title == QLatin1String("Anul")) return GridText(v).right(4);
        return GridText(v);
    });
    Header = MakeDialogHeader(this, QStringLiteral("Acte de deces"), 1.4);

    AddActB = CommandButton(this, "AddActB", "Adauga Act", "Adauga Act de Deces nou.");
    EditActB = CommandButton(this, "EditActB", "Modifica Act", "Modifica actul de deces ales mai sus.");
    DelActB = CommandButton(this, "DelActB", "Sterge Act", "Sterge definitiv actul de deces ales mai sus.");
    FindActB = CommandButton(this, "FindActB", "Cautare Act", "Cauta un Act de Deces dupa nume si prenume.");
    AllActB = CommandButton(this, "AllActB", "Afiseaza toate actele", "Anuleaza cautarile.");
    RapB = CommandButton(this, "RapB", "Rapoarte / Listari", "Listeaza Certificatul de Deces si alte liste si rapoarte.");
    BStatB = CommandButton(this, "BStatB", "Buletin Statistic", "Completeaza Buletinul statistic.");
    connect(AddActB, &QPushButton::clicked, this, &TDeceseF::AddActBClick);
    connect(EditActB, &QPushButton::clicked, this, &TDeceseF::EditActBClick);
    connect(DelActB, &QPushButton::clicked, this, &TDeceseF::DelActBClick);
    connect(FindActB, &QPushButton::clicked, this, &TDeceseF::FindActBClick);
    connect(AllActB, &QPushButton::clicked, this, &TDeceseF::AllActBClick);
    connect(BStatB, &QPushButton::clicked, this, &TDeceseF::BStatBClick);

    AddMentB = CommandButton(this, "AddMentB", "Adauga Mentiune", nullptr);
    EditMentB = CommandButton(this, "EditMentB", "Modifica Mentiune", nullptr);
    DelMentB = CommandButton(this, "DelMentB", "Sterge Mentiune", nullptr);
    ListMentB = CommandButton(this, "ListMentB", "Listeaza", "Listeaza comunicarea de mentiune selectata.");
    AddCertifB = CommandButton(this, "AddCertifB", "Adauga Certificat", "Adauga un certificat nou.");
    DelCertifB = CommandButton(this, "DelCertifB", "Sterge Certificat", "Sterge certificatul ales.");
    connect(AddMentB, &QPushButton::clicked, this, &TDeceseF::AddMentBClick);
    connect(EditMentB, &QPushButton::clicked, this, &TDeceseF::EditMentBClick);
    connect(DelMentB, &QPushButton::clicked, this, &TDeceseF::DelMentBClick);
    connect(ListMentB, &QPushButton::clicked, this, &TDeceseF::ListMentBClick);
    connect(AddCertifB, &QPushButton::clicked, this, &TDeceseF::AddCertBClick);
    connect(DelCertifB, &QPushButton::clicked, this, &TDeceseF::DelCertBClick);
    setActCommands({EditActB, DelActB, BStatB, AddMentB, AddCertifB});
    setMentionCommands({EditMentB, DelMentB, ListMentB});
    setCertificateCommands({DelCertifB});

    DecesArh = CommandButton(this, "DecesArh", "ACT SCANAT: Arata !", "Arata actul scanat.");
    DecesArh->setVisible(false);
    connect(DecesArh, &QPushButton::clicked, this, [this] { ShowScan(ScanPath); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* certificate = PopupMenu1->addMenu(QStringLiteral("Listare Certificat"));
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
    Anexa23B = succession->addAction(QStringLiteral("Anexa 23"), this, [this] { AnexaClick(QStringLiteral("Anexa23")); });
    Anexa24B = succession->addAction(QStringLiteral("Anexa 24"), this, [this] { AnexaClick(QStringLiteral("Anexa24")); });
    connect(RapB, &QPushButton::clicked, this, [this] { PopupMenu1->popup(RapB->mapToGlobal(QPoint(0, RapB->height()))); });

    // The detail panel.
    auto* details = new QGroupBox(QStringLiteral(" Detalii"), this);
    auto* grid = new QGridLayout(details);
    int row = 0, col = 0;
    auto heading = [&](const char* text) {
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
        values_[QLatin1String(name)] = v;
        if (col + span > 3) {
            ++row;
            col = 0;
        }
        grid->addWidget(BindLabel(new QLabel(QString::fromUtf8(caption), details), v), row, col * 2);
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
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {AddActB, EditActB, DelActB, FindActB, AllActB, RapB, BStatB}) commands->addWidget(b);
    commands->addStretch(1);
    auto* mentionBox = new QGroupBox(QStringLiteral(" Mentiuni"), this);
    auto* mentionLayout = new QVBoxLayout(mentionBox);
    mentionLayout->addWidget(SMDBGrid2);
    auto* mentionButtons = new QHBoxLayout;
    for (QPushButton* b : {AddMentB, EditMentB, DelMentB, ListMentB}) mentionButtons->addWidget(b);
    mentionLayout->addLayout(mentionButtons);
    auto* certificateBox = new QGroupBox(QStringLiteral(" Certificate eliberate"), this);
    auto* certificateLayout = new QVBoxLayout(certificateBox);
    certificateLayout->addWidget(SMDBGrid3);
    auto* certificateButtons = new QHBoxLayout;
    for (QPushButton* b : {AddCertifB, DelCertifB}) certificateButtons->addWidget(b);
    certificateLayout->addLayout(certificateButtons);
    auto* lower = new QVBoxLayout;
    lower->addWidget(mentionBox, 1);
    lower->addWidget(certificateBox, 1);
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

QLabel* TDeceseF::value(const QString& field) const { return values_.value(field); }

void TDeceseF::OpenTables() { showSet(DeathRegister().current); }

void TDeceseF::DeceseShow() {
    setWindowTitle(QGuiApplication::applicationDisplayName());
    OpenScanRegister(DeathRegister().scanWord);
    ScanPath.clear();
    OpenTables();
    ui().execDialog(this);
    CloseScanRegister();
}

void TDeceseF::showAct(const std::optional<ActRecord>& act) {
    ScanPath = act && currentCrt() ? FindScan(QString::number(*currentCrt())) : QString();
    DecesArh->setVisible(!ScanPath.isEmpty());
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
        if (f == QLatin1String("DATAN")) {
            text = dmy(DeathBirthDate(a));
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

void TDeceseF::AddActBClick() {
    addAct(*editor_, [this] { return editor_->Adaugare(); });
}

void TDeceseF::EditActBClick() {
    modifyAct(*editor_, [this](qint64 crt, const ActRecord& act, const QString&) {
        return editor_->Modificare(crt, act);
    });
}

void TDeceseF::DelActBClick() {
    if (!currentAct()) {
        ShowProblem(QStringLiteral("Nu aveti ce sterge!"), DelActB);
        return;
    }
    deleteCurrent(QStringLiteral("Stergere Act Deces"),
                  QStringLiteral("Stergeti Actul nr.%1?").arg(currentAct()->number(QStringLiteral("NR"))));
}

void TDeceseF::FindActBClick() {
    const SearchOutcome found = search_->Cauta();
    // Cancelled, or nothing asked for: the list stays as it is, filter included.
    if (found.kind == SearchOutcome::Kind::Filtered) applyFilter(found.filter);
}

void TDeceseF::AllActBClick() {
    search_->ClearSearch();
    applyFilter(Filter());
}

void TDeceseF::BStatBClick() { OpenBulletin(BStatB); }

// ---------------------------------------------------------------- documents of the act

void TDeceseF::ExtrasClick() {
    if (!currentAct()) {
        ShowProblem(QStringLiteral("Nu aveti nici un Act de deces!"), SMDBGrid1);
        return;
    }
    const QString title = QStringLiteral("Extras Deces");
    const QString source = dataPath(QStringLiteral("ExtrasD.rtf"));
    if (templateMissing(source, title, QStringLiteral("Date\\ExtrasD.rtf"))) return;
    const std::optional<ExtractRequest> request = extract_->ListOk();
    if (!request) return;
    const TemplateValues values =
        DeathExtractValues(*currentAct(), mentions(), *request, QDate::currentDate(), officeTexts());
    const auto written = writeRtf(title, source, appStem("ExtDec"), [&](TRTFReplace& rtf) {
        addValues(rtf, values);
        rtf.AppendBody(1);
    });
    if (!written) return;
    // The number is used: the next extract gets the one after it.
    ExtractWritten(*request);
    OpenFinishedFile(*written);
}

void TDeceseF::ExtrasMultilingvClick() {
    if (!currentAct()) {
        ShowProblem(QStringLiteral("Nu aveti nici un Act de Deces!"), SMDBGrid1);
        return;
    }
    extrasM_->ListeazaExtras(QStringLiteral("Extras de deces multilingv"), QStringLiteral("Extras Deces"),
                             QStringLiteral("ExtrasDM.rtf"), QStringLiteral("ExtrDM"),
                             [this](const QString& serviciu, const QDate& dataElib) {
                                 return DeathMultilingualValues(*currentAct(), serviciu, dataElib,
                                                                OfficeSettings::Read().codOperator);
                             });
}

void TDeceseF::printCertificate(TListare& l, const dbase::Rows& actRow, const std::optional<CertificateRow>& certificate,
                                const std::vector<ActMention>& mentions, bool duplicate) {
    l.PrintDeathCertificate(orvelin::DeathAct::FromRow(QueryRow(actRow, 0)), certificate, mentions, duplicate, SMDBGrid3);
}

void TDeceseF::InhumareClick() {
    if (!currentAct()) {
        ShowProblem(QStringLiteral("Alegeti mai intai un Act!"), SMDBGrid1);
        return;
    }
    const QString title = QStringLiteral("Adeverinta de inhumare");
    if (!QFileInfo::exists(BurialTemplatePath())) {
        Mesaj(title, QStringLiteral("Nu exista fisierul Anexe\\inhumare.rtf!\rActualizati programul !"), mbOK, mkError);
        return;
    }
    const ActRecord act = *currentAct();
    const std::optional<BurialChoice> choice =
        number_->AskNumber(title, ProposedBurialNumber(act), act.number(QStringLiteral("NRINREG")));
    if (!choice) return;
    QString written;
    const BurialResult result =
        IssueBurialCertificate(act, *choice, OfficeSettings::Read().eliberat, [&](const TemplateValues& values) {
            const auto file = writeRtf(title, BurialTemplatePath(), appStem("AdvInh"), [&](TRTFReplace& rtf) {
                addValues(rtf, values);
                rtf.AppendBody(1);
            });
            if (file) written = *file;
            return file.has_value();
        });
    if (result.written) {
        OpenFinishedFile(written);
    } else if (!result.message.isEmpty()) {
        Mesaj(result.title, result.message, mbOK, mkError);
    }
}

// ---------------------------------------------------------------- lists

void TDeceseF::BorderouBuletineClick() {
    const QString title = QStringLiteral("Borderou Buletine");
    const QString source = dataPath(QStringLiteral("BordCI.xlsx"));
    if (templateMissing(source, title, QStringLiteral("Date\\BordCI.xlsx"))) return;
    if (!borderou_->AskBorderou()) return;
    const Period period = borderou_->period();
    const dbase::Rows rows =
        IdentityDocumentList(period, borderou_->DomJud->currentText(), borderou_->DomLoc->currentText());
    const QString today = dmy(QDate::currentDate());
    const QString numar = borderou_->Numar->text().trimmed();
    const OfficeTexts office = officeTexts();
    try {
        TExportXLSModel& xls = ExportXLSModel();
        if (!xls.OpenTemplate(source)) return;
        xls.ReplaceMarker(QStringLiteral("#PERIOADA"), dmy(period.from) + QStringLiteral(" - ") + dmy(period.to));
        xls.ReplaceMarker(QStringLiteral("#NRDATA"), numar.isEmpty() ? QStringLiteral("........  din ") + today
                                                                     : numar + QStringLiteral(" din ") + today);
        xls.ReplaceMarker(QStringLiteral("#JUDET"), QStringLiteral("JUDETUL ") + office.judet);
        xls.ReplaceMarker(QStringLiteral("#LOCALIT"), office.localitate);
        xls.FillFromQuery(rows);
        xls.FinishSheet();
    } catch (const XlsError& e) {
        Mesaj(title, QString::fromUtf8(e.what()), mbOK, mkError);
    }
}

void TDeceseF::BorderouLivreteClick() {
    const QString title = QStringLiteral("Borderou Livrete");
    const std::optional<BookletRequest> request = livrete_->AskLivrete();
    if (!request) return;
    const BookletList list = MilitaryBooklets(request->period);
    try {
        const QString file = FreeTempFileName(QStringLiteral("BordLiv"), QStringLiteral(".xlsx"));
        if (file.isEmpty()) {
            Mesaj(title, QStringLiteral("\rNu pot scrie in %1!!").arg(workspace().tempDir), mbOK, mkError);
            return;
        }
        ExtractTemplate(QStringLiteral("BordLiv"), QStringLiteral("MODEL"), file);
        TExportXLSModel& xls = ExportXLSModel();
        if (!xls.OpenTemplate(file)) return;
        for (const auto& [marker, text] : BookletMarkers(*request, officeTexts())) xls.ReplaceMarker(marker, text);
        // Row 16 is the model: each act gets a copy of it, filled cell by cell.
        int row = 16, n = 0;
        for (const BookletRow& b : list.rows) {
            xls.CopyRow(row);
            xls.XCell.setNumber(row, 1, ++n);
            const QString cells[] = {b.nume, b.cnp, b.decData, b.act, b.livret, b.domLoc};
            for (int c = 0; c < 6; ++c) xls.XCell.setText(row, c + 2, cells[c]);
            ++row;
        }
        xls.XCell.deleteRow(row);
        xls.FinishSheet();
    } catch (const std::exception& e) {  // XlsError, TemplateError
        Mesaj(title, QString::fromUtf8(e.what()), mbOK, mkError);
        return;
    }
    if (list.withoutDates > 0)
        Mesaj(title,
              QStringLiteral("%1 acte fara data nasterii sau a decesului valida nu au fost trecute in tabel.")
                  .arg(list.withoutDates),
              mbOK, mkInformation);
}

void TDeceseF::AnexaClick(const QString& annex) {
    const QString title = QStringLiteral("Listare ") + annex;
    const QString source = dataPath(annex + QStringLiteral(".rtf"));
    if (templateMissing(source, title, QStringLiteral("Date\\") + annex + QStringLiteral(".rtf"))) return;
    const QString heading = QString(annex).insert(5, QLatin1Char(' '));  // "Anexa 23"
    const std::optional<AnnexRequest> request = annex_->AskAnexa(heading, ProposedAnnex(currentAct(), QDate::currentDate()));
    if (!request) return;
    const std::vector<ActRecord> acts = AnnexActs(*request);
    if (acts.empty()) {
        Mesaj(title, AnnexEmptyMessage(), mbOK, mkError);
        return;
    }
    const OfficeTexts office = officeTexts();
    TContor& progress = Contor();
    progress.Descr->setText(title + QStringLiteral("..."));
    progress.Bar->setMaximum(std::max<int>(1, int(acts.size() / 10)));
    progress.ShowProgress();
    const auto written = writeRtf(title, source, appStem("AnxSuc"), [&](TRTFReplace& rtf) {
        for (size_t i = 0; i < acts.size(); ++i) {
            addValues(rtf, AnnexValues(acts[i], office));
            rtf.AppendBody(1);
            if (i + 1 < acts.size()) rtf.AppendPageBreak();
            if ((i + 1) % 10 == 0) progress.StepProgress();
        }
    });
    progress.HideProgress();
    if (written) OpenFinishedFile(*written);
}

void TDeceseF::ComunicareNastereClick() {
    if (!currentCrt()) {
        ShowProblem(QStringLiteral("Alegeti mai intai un Act!"), SMDBGrid1);
        return;
    }
    const qint64 crt = *currentCrt();
    // Without the counter and without "Auto": a number must be typed.
    number_->AutoNum->hide();
    const auto chosen = number_->AskNumber(QStringLiteral("Comunicare de nastere"),
                                           BurialProposal{false, 0, QDate::currentDate()}, 0);
    number_->AutoNum->show();
    if (!chosen) return;
    const QString title = QStringLiteral("Comunicare de nastere");
    const auto act = ReadAct(shownSet().acts, DeathFields(), crt);
    if (!act) return;
    const QString model = LetterTemplate(true);
    if (model.isEmpty()) {
        Mesaj(title, QStringLiteral("Nu exista fisierul model %1!").arg(kLetterTemplateFile), mbOK, mkError);
        return;
    }
    const QString dest = FreeTempFileName(QStringLiteral("ComunD"), QStringLiteral(".rtf"));
    if (dest.isEmpty()) {
        Mesaj(title, QStringLiteral("Nu pot scrie in %1!").arg(workspace().tempDir), mbOK, mkError);
        return;
    }
    ShowLetters(title, model, dest,
                {DeathBirthLetter(*act, CurrentSenderOffice(), QString::number(chosen->number), chosen->date)});
}

void TDeceseF::ComunicariNastereClick() { DeathBirthCommunications(*period_); }

}  // namespace orvelin::registers::deaths
