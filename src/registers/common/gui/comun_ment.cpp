/*
 * Collects the heading of a mention letter and fills and shows the letters. TComunMentF gathers
 * the destination and the issuing authority, and TComunMentCas gathers a marriage's letter number
 * and date and the chosen spouse. Each command reads the act, fills and runs its dialog, then gets
 * the letter template and a destination file. ShowLetters then writes the pages and opens the
 * document, or reports why it could not. The period commands go through periodLetters, which adds
 * the period choice and a progress bar. ComunMentDialog keeps one TComunMentF for the whole
 * program, so its fields carry over between commands.
 */
#include "registers/common/gui/comun_ment.h"

#include "registers/common/gui/period_dialog.h"
#include "registers/common/gui/window_parts.h"

#include "controls/date_edit.h"
#include "core/startup.h"
#include "core/gui/contor.h"
#include "core/gui/widgets_helpers.h"
#include "core/office_settings.h"
#include "core/services.h"
#include "core/tables.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "documents/rtf_replace.h"

#include <QComboBox>
#include <QFileInfo>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvelin::registers {

namespace {

// As wide as the settings' issuer text it starts from, so nothing of it is cut.
constexpr int kIssuerWidth = 60;

// kPeriodTitle is the period dialog's caption; kPeriodListTitle heads every message and the
// progress window of the period listings.
const QString kPeriodTitle = QStringLiteral("Comunicari de nastere");
const QString kPeriodListTitle = QStringLiteral("Listare Comunicari de nastere");

QLabel* labelFor(QWidget* parent, const char* caption, QWidget* input) {
    return BindLabel(new QLabel(QString::fromUtf8(caption), parent), input);
}

// The letter template, written from the program's copy when missing; "" after
// telling the clerk it cannot be had.
QString letterTemplate(const QString& title, bool writeMissing) {
    // LetterTemplate returns "" when the template cannot be had. The clerk is told here, so
    // callers only need to check for "".
    const QString path = LetterTemplate(writeMissing);
    if (path.isEmpty())
        Mesaj(title, QStringLiteral("Nu exista fisierul model %1!").arg(kLetterTemplateFile), mbOK, mkError);
    return path;
}

}  // namespace

// ---------------------------------------------------------------- TComunMentF

TComunMentF::TComunMentF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TComunMentF"));
    setWindowTitle(QStringLiteral("Comunicare mentiune"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    NrInreg = new QLineEdit(this);
    NrInreg->setObjectName(QStringLiteral("NrInreg"));
    SetNumericStyle(NrInreg);
    NrInreg->setMaxLength(10);
    DataC = new TDateEdit(this);
    DataC->setObjectName(QStringLiteral("DataC"));
    DataC->setDate(QDate::currentDate());
    TipConsiliu = new QComboBox(this);
    TipConsiliu->setObjectName(QStringLiteral("TipConsiliu"));
    TipConsiliu->addItems({QStringLiteral("Local"), QStringLiteral("Judetean")});
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SetUpperCase(Edit1, 32);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable but with NoInsert, so pressing Enter never adds a typed county to the list.
    // ListButClick stores a new county instead.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    SetUpperCase(ComboBox1->lineEdit(), 32);
    ActEliberatDe = new QLineEdit(this);
    ActEliberatDe->setObjectName(QStringLiteral("ActEliberatDe"));
    ActEliberatDe->setMaxLength(kIssuerWidth);
    ListBut = MakeButton(this, "ListBut", "&Listeaza");
    CancelBut = MakeButton(this, "CancelBut", "&Renunt");
    connect(ListBut, &QPushButton::clicked, this, &TComunMentF::ListButClick);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    int row = 0;
    // Each call puts a label and its input on the next row, so the order of the calls below is the
    // order on screen.
    auto put = [&](const char* caption, QWidget* w) {
        grid->addWidget(labelFor(this, caption, w), row, 0);
        grid->addWidget(w, row++, 1);
    };
    put("&Numarul", NrInreg);
    put("din &data", DataC);
    put("Catre &Consiliul", TipConsiliu);
    put("&al", Edit1);
    put("&Judetul", ComboBox1);
    put("Act &inregistrat de", ActEliberatDe);
    auto* page = new QVBoxLayout(this);
    page->addWidget(MakeDialogHeader(this, QStringLiteral("Comunicare mentiune"), 1.2));
    page->addLayout(grid);
    page->addLayout(ButtonRow({ListBut, CancelBut}));
    setMinimumWidth(460);
}

void TComunMentF::showCounties(const QStringList& counties, const QString& selected) {
    QStringList sorted = counties;
    // Sorts a copy, so the caller's list stays as it was.
    std::sort(sorted.begin(), sorted.end());
    ComboBox1->clear();
    ComboBox1->addItems(sorted);
    // No item is selected, and the edit shows `selected` even when it is not in the list. With ""
    // the box stays empty and RequireCombo then asks for a county.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(selected);
    // Marks the counties as loaded, so Arata does not read the file again.
    countiesRead_ = true;
}

void TComunMentF::CurataCampurile() {
    Edit1->clear();
    DataC->setDate(QDate::currentDate());
    // The county is emptied here. NrInreg is left alone because each caller writes the act's
    // number itself.
    showCounties(ReadCountyList(), QString());
    // The issuer is cut to the same kIssuerWidth that limits the control.
    ActEliberatDe->setText(OfficeSettings::Read().eliberat.left(kIssuerWidth));
}

bool TComunMentF::Arata() {
    // On the first showing only, the counties are loaded while the text already in the box is
    // kept.
    if (!countiesRead_) showCounties(ReadCountyList(), ComboBox1->currentText());
    accepted_ = false;
    DataC->setFocus();
    ui().execDialog(this);
    return accepted_;
}

void TComunMentF::ListButClick() {
    // The checks run in order: date, receiving council, county. Each Require* call returns true
    // after showing its problem, and the dialog stays open.
    if (!DataC->Verifica()) return;
    if (RequireEdit(Edit1, QStringLiteral("Lipseste Destinatarul!"))) return;
    if (RequireCombo(ComboBox1, QStringLiteral("Lipseste Judetul!"))) return;
    const QString county = ComboBox1->currentText();
    if (ComboBox1->findText(county, Qt::MatchExactly) < 0) {
        try {
            // The list AddCounty returns is shown again, sorted, with the new county still in the
            // edit.
            showCounties(AddCounty(county), county);
        } catch (const std::exception& e) {
            // The letter still goes to this county; the list is completed next time.
            Mesaj(QStringLiteral("Comunicare mentiune"), QString::fromUtf8(e.what()), mbOK, mkWarning);
            // Appended at the end, unsorted, for this session only.
            ComboBox1->addItem(county);
            ComboBox1->setEditText(county);
        }
    }
    accepted_ = true;
    accept();
}

LetterHead TComunMentF::head() const {
    // The council name is upper-cased ("Judetean" becomes "JUDETEAN"), and the texts the clerk
    // typed are trimmed.
    return LetterHead{NrInreg->text().trimmed(), DataC->date(), TipConsiliu->currentText().toUpper(),
                      Edit1->text().trimmed(), ComboBox1->currentText().trimmed()};
}

void TComunMentF::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter on the last field presses "&Listeaza"; on any other field it moves to the next
        // control.
        if (focusWidget() == ActEliberatDe) ListBut->click();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- TComunMentCas

TComunMentCas::TComunMentCas(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TComunMentCas"));
    setWindowTitle(QStringLiteral("Comunicare mentiune"));
    Numar = new QLineEdit(this);
    Numar->setObjectName(QStringLiteral("Numar"));
    SetNumericStyle(Numar);
    Numar->setMaxLength(10);
    DinData = new TDateEdit(this);
    DinData->setObjectName(QStringLiteral("DinData"));
    auto* spouses = new QGroupBox(QStringLiteral("Mentiune pentru"), this);
    Sot = new QRadioButton(spouses);
    Sot->setObjectName(QStringLiteral("Sot"));
    Sotie = new QRadioButton(spouses);
    Sotie->setObjectName(QStringLiteral("Sotie"));
    auto* spouseRows = new QVBoxLayout(spouses);
    spouseRows->addWidget(Sot);
    spouseRows->addWidget(Sotie);
    ListBut = MakeButton(this, "ListBut", "&Listeaza");
    CancelBut = MakeButton(this, "CancelBut", "&Renunt");
    connect(ListBut, &QPushButton::clicked, this, [this] {
        // The date is the only check; the number may be left empty.
        if (DinData->Verifica()) accept();
    });
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout;
    grid->addWidget(labelFor(this, "&Numarul", Numar), 0, 0);
    grid->addWidget(Numar, 0, 1);
    grid->addWidget(labelFor(this, "din &data", DinData), 1, 0);
    grid->addWidget(DinData, 1, 1);
    auto* page = new QVBoxLayout(this);
    page->addWidget(MakeDialogHeader(this, QStringLiteral("Comunicare mentiune"), 1.2));
    page->addLayout(grid);
    page->addWidget(spouses);
    page->addLayout(ButtonRow({ListBut, CancelBut}));
}

bool TComunMentCas::Arata(const QString& nr, const QDate& date, const QString& husband, const QString& wife) {
    Numar->setText(nr);
    DinData->setDate(date);
    Sot->setText(husband);
    Sot->setAccessibleName(QStringLiteral("Mentiune pentru sot: ") + husband);
    Sotie->setText(wife);
    Sotie->setAccessibleName(QStringLiteral("Mentiune pentru sotie: ") + wife);
    // The husband is checked only the first time. Later showings keep whichever spouse the clerk
    // chose last.
    if (!shownBefore_) Sot->setChecked(true);
    shownBefore_ = true;
    Numar->setFocus();
    return ui().execDialog(this) == QDialog::Accepted;
}

// Anything other than Sotie checked, including the first-time default, gives Husband.
Spouse TComunMentCas::chosen() const { return Sotie->isChecked() ? Spouse::Wife : Spouse::Husband; }

void TComunMentCas::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter only ever moves focus here; "&Listeaza" must be clicked or reached by its Alt key.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- the commands

TComunMentF& ComunMentDialog() {
    // Made on the first call with no parent and kept for the whole run. Every later call returns
    // this same dialog and its values.
    static TComunMentF* dialog = new TComunMentF;
    return *dialog;
}

bool ShowLetters(const QString& title, const QString& templatePath, const QString& destination,
                 const std::vector<TemplateValues>& pages, TContor* progress) {
    // An empty destination means the clerk was already told why, so this returns false with no
    // second message.
    if (destination.isEmpty()) return false;
    TRTFReplace rtf;
    rtf.RTFDest = destination;
    std::function<void(int, int)> step;
    // The step ignores its arguments: each filled page moves the bar exactly once.
    if (progress) step = [progress](int, int) { progress->StepProgress(); };
    const DocumentOutcome out = WritePages(rtf, templatePath, pages, step);
    // Hidden before either the error message or the document appears, so neither shows under the
    // progress window.
    if (progress) progress->HideProgress();
    if (!out.written) {
        QString text = QStringLiteral("Documentul %1 nu a putut fi scris: %2").arg(QDir::toNativeSeparators(destination), out.error);
        // The page count is added only when there are several pages, for example "Au fost
        // completate 3 din 8 pagini".
        if (pages.size() > 1)
            text += QStringLiteral("\rAu fost completate %1 din %2 pagini; nu a ramas nici un document partial.")
                        .arg(out.pagesWritten)
                        .arg(pages.size());
        Mesaj(title, text, mbOK, mkError);
        return false;
    }
    rtf.ShowDocument(false);
    return true;
}

namespace {

// A free name in the temporary folder; "" after telling the clerk.
QString tempDestination(const QString& title, const QString& prefix) {
    // A name that is still free in the temporary folder, with the ".rtf" extension; "" when none
    // can be had.
    const QString path = FreeTempFileName(prefix, QStringLiteral(".rtf"));
    if (path.isEmpty())
        Mesaj(title,
              WithFolderReason(QStringLiteral("Nu pot scrie in %1!").arg(QDir::toNativeSeparators(workspace().tempDir)),
                               workspace().tempDir),
              mbOK, mkError);
    return path;
}

// The acts of a period as letters, under the progress window; nothing after
// telling the clerk the period has no act.
void periodLetters(TPerComF& period, const QString& prefix, bool writeTemplate,
                   const std::function<std::vector<TemplateValues>(const QDate&, const QDate&)>& letters) {
    // Steps in order: the period, the template, the letters, the destination, then the progress
    // window. Any step that fails ends the command before the later ones run.
    if (!period.AlegePerioada(kPeriodTitle)) return;
    const QString model = letterTemplate(kPeriodListTitle, writeTemplate);
    if (model.isEmpty()) return;
    const std::vector<TemplateValues> pages = letters(period.from(), period.to());
    if (pages.empty()) {
        Mesaj(kPeriodListTitle, QStringLiteral("Nu exista nici un act in perioada specificata!"), mbOK, mkError);
        return;
    }
    const QString destination = tempDestination(kPeriodListTitle, prefix);
    if (destination.isEmpty()) return;
    // Sized to the number of pages, which matches ShowLetters' one step per page.
    ProgressScope progress(kPeriodListTitle + QStringLiteral("..."), int(pages.size()));
    // The bar moves with every page filled: a marriage's two pages are two steps.
    ShowLetters(kPeriodListTitle, model, destination, pages, &Contor());
}

}  // namespace

void BirthMentionCommunication(TComunMentF& dialog, const QString& table, qint64 crt, const QString& mention) {
    const QString title = QStringLiteral("Comunicare mentiune");
    const auto act = ReadAct(table, BirthFields(), crt);
    if (!act) return;
    // Emptied before NrInreg is set, so the act's registration number always replaces the last
    // use's number.
    dialog.CurataCampurile();
    dialog.NrInreg->setText(QString::number(act->number(QStringLiteral("NRINREG"))));
    if (!dialog.Arata()) return;
    const QString model = letterTemplate(title, true);
    if (model.isEmpty()) return;
    // If tempDestination gives "", ShowLetters returns false silently, since the clerk has already
    // been told.
    ShowLetters(title, model, tempDestination(title, QStringLiteral("Comunic")),
                {BirthMentionLetter(*act, mention, CurrentSenderOffice(), dialog.head(), dialog.ActEliberatDe->text().trimmed())});
}

void MarriageMentionCommunication(TComunMentF& dialog, qint64 crt, const QString& mention) {
    const QString title = QStringLiteral("Comunicare mentiune");
    const auto act = ReadAct(QStringLiteral("Casatorie"), MarriageFields(), crt);
    if (!act) return;
    // No CurataCampurile here: the marriage letter keeps the destination and issuer from the
    // previous use.
    dialog.NrInreg->setText(QString::number(act->number(QStringLiteral("NRINREG"))));
    if (!dialog.Arata()) return;
    const QString model = letterTemplate(title, true);
    if (model.isEmpty()) return;
    ShowLetters(title, model, tempDestination(title, QStringLiteral("Comunic")),
                {MarriageMentionLetter(*act, mention, CurrentSenderOffice(), dialog.head())});
}

void MarriageBirthCommunication(TComunMentCas& dialog, qint64 crt) {
    const QString title = QStringLiteral("Listare Comunicare");
    const auto act = ReadAct(QStringLiteral("Casatorie"), MarriageFields(), crt);
    if (!act) return;
    // Trims each field, so each name is joined with exactly one space, as "MNUME MPRENUME".
    auto t = [&](const char* f) { return act->text(QLatin1String(f)).trimmed(); };
    if (!dialog.Arata(QString::number(act->number(QStringLiteral("NRINREG"))), act->date(QStringLiteral("DINDATA")),
                      t("MNUME") + u' ' + t("MPRENUME"), t("FNUME") + u' ' + t("FPRENUME")))
        return;
    const QString model = letterTemplate(title, true);
    if (model.isEmpty()) return;
    TRTFReplace names;
    // Unlike the other commands, this one writes into the document folder: NextDocumentDest fills
    // names.RTFDest with the next free name there.
    if (!NextDocumentDest(names, QStringLiteral("Comunic"))) {
        Mesaj(title,
              WithFolderReason(QStringLiteral("Nu pot scrie in %1!").arg(QDir::toNativeSeparators(DocumentFolder())),
                               DocumentFolder()),
              mbOK, mkError);
        return;
    }
    ShowLetters(title, model, names.RTFDest,
                {SpouseBirthLetter(*act, dialog.chosen(), CurrentSenderOffice(), dialog.Numar->text().trimmed(),
                                   dialog.DinData->date())});
}

void MarriageBirthCommunications(TPerComF& period) {
    periodLetters(period, QStringLiteral("ComunicM"), true, [](const QDate& from, const QDate& to) {
        return MarriagePeriodLetters(from, to, CurrentSenderOffice());
    });
}

void DeathBirthCommunications(TPerComF& period) {
    periodLetters(period, QStringLiteral("Comunic"), false, [](const QDate& from, const QDate& to) {
        return DeathPeriodLetters(from, to, CurrentSenderOffice());
    });
}

}  // namespace orvelin::registers
