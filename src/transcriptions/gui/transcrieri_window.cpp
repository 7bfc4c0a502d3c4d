/*
 * Shows the transcription requests of TranscriptionRegister under a filter panel, and runs their
 * add, modify, delete, state changes, address letter and summary sheet. Every filter widget leads
 * to ApplyFilter, which reopens the list with the filter built by currentFilter and stays on the
 * selected request when it is still shown. The filtering_ flag is shared by IncarcaFiltre,
 * AfiseazaTot and the add and modify handlers, so that the combo changes they make themselves do
 * not reopen the list. Adding and modifying go through the one TForm36 editor: its save callback
 * is set first, then the editor runs, then the filter lists get the new values and the list
 * reopens on the written request.
 */
#include "transcriptions/gui/transcrieri_window.h"

#include "transcriptions/gui/transcr_add.h"

#include "registers/common/gui/comun_ment.h"
#include "registers/common/gui/diacritics_box.h"
#include "registers/common/gui/window_parts.h"
#include "registers/common/search.h"

#include "controls/date_edit.h"
#include "core/startup.h"
#include "core/gui/scan_window.h"
#include "core/gui/widgets_helpers.h"
#include "core/office_settings.h"
#include "core/scans.h"
#include "core/ui_seam.h"
#include "core/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orvelin::transcriptions {

using registers::CommandButton;

namespace {

// Turns the storage Outcome into the WriteResult the editor's save callback returns: the saved
// flag, the error text, and the request id as crt.
registers::WriteResult asWrite(const Outcome& o) {
    registers::WriteResult w;
    w.saved = o.saved;
    w.crt = o.id;
    w.error = o.error;
    return w;
}

// Adds `text` to the combo's items when it is not there (the first item stays first).
void offer(QComboBox* combo, const QString& text) {
    // The text is trimmed first, so " ION " adds "ION"; empty text, or text already present as an
    // exact match, adds nothing. addItem appends at the end, so the kIndiferent item at index 0 is
    // not moved.
    const QString t = text.trimmed();
    if (!t.isEmpty() && combo->findText(t, Qt::MatchExactly) < 0) combo->addItem(t);
}

}  // namespace

TTranscrF::TTranscrF(TSelectRef* report, QWidget* parent)
    : RecordListWindow(TranscriptionRegister(), QStringLiteral("Total transcrieri afisate"), parent),
      editor_(new TForm36(this)),
      report_(report) {
    setObjectName(QStringLiteral("TTranscrF"));
    setWindowTitle(QStringLiteral("Orvelin"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItem(kIndiferent);
    ComboBox1->addItems(CertificateKinds());
    Nume_P = new QComboBox(this);
    Nume_P->setObjectName(QStringLiteral("Nume_P"));
    Nume_P->setEditable(true);
    Nume_P->setInsertPolicy(QComboBox::NoInsert);
    SetUpperCase(Nume_P->lineEdit(), 50);
    FaraDiacritice = new registers::DiacriticsBox(this);
    ElibDe = new QComboBox(this);
    ElibDe->setObjectName(QStringLiteral("ElibDe"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    SetUpperCase(Edit2, 16);
    CheckBox1 = new QCheckBox(QStringLiteral("Indiferent"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    Data1 = new TDateEdit(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    // Data1 starts at today's date but disabled, because "Indiferent" starts checked; the date
    // takes part in the filter only once the box is cleared.
    Data1->setDate(QDate::currentDate());
    Data1->setEnabled(false);
    BitBtn1 = CommandButton(this, "BitBtn1", "Afiseaza tot", "Anuleaza filtrele.");
    // textEdited fires only on the clerk's typing, not on setEditText or clear() from code, so the
    // resets in IncarcaFiltre and AfiseazaTot do not emit it.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TTranscrF::ApplyFilter);
    connect(Nume_P, &QComboBox::currentIndexChanged, this, &TTranscrF::ApplyFilter);
    connect(Nume_P->lineEdit(), &QLineEdit::textEdited, this, &TTranscrF::ApplyFilter);
    connect(FaraDiacritice, &QCheckBox::toggled, this, &TTranscrF::ApplyFilter);
    connect(ElibDe, &QComboBox::currentIndexChanged, this, &TTranscrF::ApplyFilter);
    connect(Edit2, &QLineEdit::textEdited, this, &TTranscrF::ApplyFilter);
    // "Indiferent" checked disables the date field, and cleared enables it; either way the list is
    // filtered again.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool any) {
        Data1->setEnabled(!any);
        ApplyFilter();
    });
    // The date is applied when editing ends, not on every keystroke, so a half-typed date does not
    // reopen the list.
    connect(Data1, &QLineEdit::editingFinished, this, &TTranscrF::ApplyFilter);
    connect(BitBtn1, &QPushButton::clicked, this, &TTranscrF::AfiseazaTot);

    AddB = CommandButton(this, "AddB", "&Adauga transcriere", "Adauga o cerere de transcriere noua.");
    EditB = CommandButton(this, "EditB", "&Modifica transcriere", "Modifica cererea aleasa.");
    DelB = CommandButton(this, "DelB", "&Sterge transcriere", "Sterge cererea aleasa.");
    AprobatB = CommandButton(this, "AprobatB", "Marcheaza APROBAT", nullptr);
    RespinsB = CommandButton(this, "RespinsB", "Marcheaza RESPINS", nullptr);
    LucruB = CommandButton(this, "LucruB", "Marcheaza IN LUCRU", nullptr);
    ModelNr = new QComboBox(this);
    ModelNr->setObjectName(QStringLiteral("ModelNr"));
    ModelNr->addItems({QStringLiteral("MODELUL 1"), QStringLiteral("MODELUL 2")});
    ModelNr->setToolTip(QStringLiteral("Alegeti modelul dupa care se vor lista adresele. Modelele pot fi modificate de la "
                                       "butonul Administrare."));
    AdresaB = CommandButton(this, "AdresaB", "Adresa transcriere", "Listeaza adresa cererii alese.");
    CentralizatorB = CommandButton(this, "CentralizatorB", "Centralizator Transcrieri", nullptr);
    TransArh = CommandButton(this, "TransArh", "ACT SCANAT: Arata !", nullptr);
    TransArh->setVisible(false);
    connect(AddB, &QPushButton::clicked, this, &TTranscrF::AddBClick);
    connect(EditB, &QPushButton::clicked, this, &TTranscrF::EditBClick);
    // A double click opens the editor only when a row is current, which is the same rule
    // EditBClick checks.
    connect(Grid, &QTableView::doubleClicked, this, [this] {
        if (currentId()) EditBClick();
    });
    connect(DelB, &QPushButton::clicked, this, &TTranscrF::DelBClick);
    // The three state buttons share SetAprobatClick and differ only in the state constant they
    // pass.
    connect(AprobatB, &QPushButton::clicked, this, [this] { SetAprobatClick(kAprobat); });
    connect(RespinsB, &QPushButton::clicked, this, [this] { SetAprobatClick(kRespins); });
    connect(LucruB, &QPushButton::clicked, this, [this] { SetAprobatClick(kLucru); });
    connect(AdresaB, &QPushButton::clicked, this, &TTranscrF::AdresaBClick);
    connect(CentralizatorB, &QPushButton::clicked, this, &TTranscrF::CentralizatorBClick);
    // ScanPath is set by rowChanged, and the button is visible only when that path is not empty.
    connect(TransArh, &QPushButton::clicked, this, [this] { ShowScan(ScanPath); });

    auto* filters = new QGroupBox(QStringLiteral("  Afiseaza transcrierile cu  "), this);
    auto* fg = new QGridLayout(filters);
    // Each filter takes one grid column, with its caption in row 0 and its widget in row 1.
    // BindLabel ties the caption's mnemonic to the widget.
    auto put = [&](int col, const char* caption, QWidget* w) {
        fg->addWidget(BindLabel(new QLabel(QString::fromUtf8(caption), this), w), 0, col);
        fg->addWidget(w, 1, col);
    };
    put(0, "&TIP", ComboBox1);
    put(1, "&Nume si Prenume", Nume_P);
    put(2, "&Eliberat de autoritatile", ElibDe);
    put(3, "Numar a&dresa", Edit2);
    auto* dateBox = new QHBoxLayout;
    dateBox->addWidget(CheckBox1);
    dateBox->addWidget(Data1);
    fg->addWidget(BindLabel(new QLabel(QStringLiteral("D&in data"), this), Data1), 0, 4);
    fg->addLayout(dateBox, 1, 4);
    fg->addWidget(BitBtn1, 1, 5);
    fg->addWidget(FaraDiacritice, 2, 1);
    fg->setColumnStretch(1, 2);
    fg->setColumnStretch(2, 2);

    auto* page = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogHeader(this, QStringLiteral("Transcrieri"), 1.4), 1);
    top->addWidget(TransArh);
    page->addLayout(top);
    page->addWidget(filters);
    page->addWidget(Grid, 1);
    auto* counts = new QHBoxLayout;
    counts->addWidget(TotalL);
    counts->addStretch(1);
    counts->addWidget(BindLabel(new QLabel(QStringLiteral("M&odelul de adresa utilizat"), this), ModelNr));
    counts->addWidget(ModelNr);
    counts->addWidget(AdresaB);
    page->addLayout(counts);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {AddB, EditB, DelB, AprobatB, RespinsB, LucruB}) commands->addWidget(b);
    commands->addStretch(1);
    commands->addWidget(CentralizatorB);
    page->addLayout(commands);
    resize(1200, 700);
}

// Both combos are rebuilt from the distinct NUME_P or ELIBDE values of Transcrieri, read with a
// default Filter(), with kIndiferent put back first. The previous choice is selected again when it
// is still among the values, and index 0 is selected otherwise. filtering_ keeps the index changes
// from clear() and the refill from reopening the list.
void TTranscrF::IncarcaFiltre() {
    filtering_ = true;
    for (QComboBox* c : {Nume_P, ElibDe}) {
        const QString chosen = c->currentText();
        c->clear();
        c->addItem(kIndiferent);
        FillComboDistinct(c, QStringLiteral("Transcrieri"), Filter(), c == Nume_P ? QStringLiteral("NUME_P") : QStringLiteral("ELIBDE"));
        const int at = c->findText(chosen, Qt::MatchExactly);
        c->setCurrentIndex(at >= 0 ? at : 0);
        // A name that is no longer in the list has its edit text cleared, so a stale name does not
        // stay in the box.
        if (c == Nume_P && at < 0) c->setEditText(QString());
    }
    filtering_ = false;
}

// The scan register is opened before the list is opened, so rowChanged's FindScan runs while it is
// open. It is closed only after the modal execDialog returns. ScanPath is cleared first so that no
// scan of an earlier session stays offered.
void TTranscrF::TranscrieriShow() {
    setWindowTitle(QStringLiteral("Orvelin"));
    FaraDiacritice->reload();
    IncarcaFiltre();
    OpenScanRegister(kScanTranscriere);
    ScanPath.clear();
    reopenAt(std::nullopt);
    ui().execDialog(this);
    CloseScanRegister();
}

Filter TTranscrF::currentFilter() const {
    TranscriptionFilter f;
    f.tip = ComboBox1->currentText();
    // Only a name of the list filters: a name typed that is not one of them does not
    // ("Fara diacritice": one of them whatever its diacritics and case).
    f.withoutDiacritics = FaraDiacritice->isChecked();
    const QString typed = Nume_P->currentText();
    // findText > 0 leaves out index 0 (kIndiferent), so choosing "Indiferent" sets no name term.
    bool listed = Nume_P->findText(typed, Qt::MatchExactly) > 0;
    // With "Fara diacritice" checked, the typed name is compared with each item from index 1 after
    // FoldedName. When the folded forms of "ionescu" and a listed "IONESCU" are equal, it counts
    // as listed. Text that matches no item, such as the part "ION", sets no name term.
    if (!listed && f.withoutDiacritics && !typed.trimmed().isEmpty()) {
        const QString folded = registers::FoldedName(typed.trimmed());
        for (int i = 1; i < Nume_P->count() && !listed; ++i) listed = registers::FoldedName(Nume_P->itemText(i)) == folded;
    }
    if (listed) f.nume = typed;
    f.elibDe = ElibDe->currentText();
    f.adrNr = Edit2->text();
    // A date term is added only when "Indiferent" is cleared and the date is valid.
    if (!CheckBox1->isChecked() && Data1->date().isValid()) f.adrData = Data1->date();
    return f.build();
}

void TTranscrF::ApplyFilter() {
    // The guard returns at once while the flag is set by IncarcaFiltre, AfiseazaTot or the add and
    // modify handlers. It is also set during reopenAt, so signals emitted while the list reopens
    // do not call this again.
    if (filtering_) return;
    filtering_ = true;
    reopenAt(currentId());
    filtering_ = false;
}

void TTranscrF::AfiseazaTot() {
    // Every filter is reset under the guard, so the several index and toggle signals lead to a
    // single reopen at the end. The CheckBox1 lambda still disables Data1, because only its
    // ApplyFilter call is guarded.
    filtering_ = true;
    ComboBox1->setCurrentIndex(0);
    ElibDe->setCurrentIndex(0);
    Nume_P->setCurrentIndex(0);
    Nume_P->setEditText(QString());
    Edit2->clear();
    CheckBox1->setChecked(true);
    filtering_ = false;
    ApplyFilter();
}

// The scan is looked up by the current id as text. The commands that need a selected request are
// enabled only when a row is current.
void TTranscrF::rowChanged() {
    const bool has = currentId().has_value();
    ScanPath = has ? FindScan(QString::number(*currentId())) : QString();
    TransArh->setVisible(!ScanPath.isEmpty());
    for (QWidget* w : std::initializer_list<QWidget*>{EditB, DelB, AdresaB, AprobatB, RespinsB, LucruB}) w->setEnabled(has);
}

void TTranscrF::AddBClick() {
    // ScanFile is cleared so that a scan chosen for an earlier request is not stored with the new
    // one. save must be set before Adaugare, which writes through it.
    editor_->ScanFile.clear();
    editor_->save = [this](const ActRecord& r) { return asWrite(AddTranscription(r, editor_->ScanFile)); };
    if (!editor_->Adaugare()) return;
    // result().crt is the id that AddTranscription gave the new request, and the list reopens on
    // it.
    const qint64 id = editor_->result().crt;
    // The new request's authority and person can be chosen in the filter at once.
    filtering_ = true;
    offer(ElibDe, editor_->ElibDe->currentText());
    offer(Nume_P, editor_->Nume_P->text());
    filtering_ = false;
    reopenAt(id);
}

void TTranscrF::EditBClick() {
    if (!currentId()) return;
    const qint64 id = *currentId();
    // The request is read again from the store. If another computer deleted it in the meantime,
    // nothing opens.
    const auto request = registers::ActStore(TranscriptionRegister(), TranscriptionRegister().current).find(id);
    if (!request) return;
    const QString stored = FindScan(QString::number(id));
    editor_->ScanFile = stored;
    // The save callback passes a scan only when the clerk changed ScanFile. Left equal to the
    // stored path, it passes nullopt, and ModifyTranscription gets no scan to store.
    editor_->save = [this, id, stored](const ActRecord& r) {
        const std::optional<QString> scan =
            editor_->ScanFile == stored ? std::nullopt : std::optional<QString>(editor_->ScanFile);
        return asWrite(ModifyTranscription(id, r, scan));
    };
    if (!editor_->Modificare(*request)) return;
    filtering_ = true;
    offer(ElibDe, editor_->ElibDe->currentText());
    offer(Nume_P, editor_->Nume_P->text());
    filtering_ = false;
    reopenAt(id);
}

void TTranscrF::DelBClick() {
    if (!currentId()) return;
    const qint64 id = *currentId();
    const auto request = registers::ActStore(TranscriptionRegister(), TranscriptionRegister().current).find(id);
    // The name in the confirmation comes from the stored request, and is empty when the request is
    // gone.
    const QString name = request ? request->text(QStringLiteral("NUME_P")) : QString();
    if (Mesaj(QStringLiteral("Stergere Transcriere"), QStringLiteral("Doriti sa stergeti Transcrierea lui %1?").arg(name),
              mbDa | mbNu, mkConfirmation) != mrYes)
        return;
    // The neighbouring id is taken before deleting, so the list can reopen on it. It reopens even
    // when the delete failed, after the error is shown.
    const std::optional<qint64> before = idBefore();
    const Outcome out = DeleteTranscription(id);
    if (!out.saved) Mesaj(QStringLiteral("Eroare"), out.error, mbOK, mkError);
    reopenAt(before, true);
}

void TTranscrF::SetAprobatClick(const QString& state) {
    if (!currentId()) return;
    const qint64 id = *currentId();
    try {
        // The list reopens only when SetAprobat reports a change. Exceptions it throws are shown
        // as an error, not passed on.
        if (SetAprobat(id, state)) reopenAt(id);
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Eroare"), QString::fromUtf8(e.what()), mbOK, mkError);
    }
}

void TTranscrF::AdresaBClick() {
    if (!currentId()) return;
    const qint64 id = *currentId();
    const QString title = QStringLiteral("Adresa");
    // A state that LetterRefusal refuses stops the letter with its message before any template is
    // read.
    if (const auto refused = LetterRefusal(StateOf(id))) {
        Mesaj(title, *refused, mbOK, mkError);
        return;
    }
    // The model number is the combo index plus one, so "MODELUL 1" at index 0 uses letter model 1.
    const QString file = LetterModelFile(ModelNr->currentIndex() + 1);
    const QString model = registers::ReportTemplate(title, file);
    if (model.isEmpty()) return;
    const auto values = LetterValues(id, OfficeSettings::Read().judet);
    if (!values) return;
    // The letter is written to a free temporary .rtf name. When none is available, the message
    // names the workspace temp folder.
    const QString dest = FreeTempFileName(QStringLiteral("AdresaT"), QStringLiteral(".rtf"));
    if (dest.isEmpty()) {
        Mesaj(title, WithFolderReason(QStringLiteral("Nu pot scrie in %1!").arg(QDir::toNativeSeparators(workspace().tempDir)), workspace().tempDir), mbOK, mkError);
        return;
    }
    registers::ShowLetters(title, model, dest, {*values});
}

void TTranscrF::CentralizatorBClick() {
    // The dialog is shared with the rectifications window. Its period and state are read only
    // after the clerk chose, and the same three values feed both the sheet's markers and its rows.
    if (!report_->AlegeRaport(QStringLiteral("Raport Transcrieri"), ReportStates())) return;
    const QDate from = report_->Data0->date(), to = report_->Data1->date();
    const QString state = report_->Stare->currentText();
    registers::FillList(QStringLiteral("Centralizator Transcrieri"), kSummaryTemplate,
                        SummaryMarkers(OfficeSettings::Read().consiliul, QStringLiteral("CENTRALIZATOR TRANSCRIERI"),
                                       SummaryStateWord(state), from, to),
                        SummaryRows(from, to, state));
}

}  // namespace orvelin::transcriptions
