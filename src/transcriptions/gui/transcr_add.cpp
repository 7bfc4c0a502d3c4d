/*
 * Holds two dialogs. TForm36 edits one transcription request, and TSelectRef picks a reporting
 * period and a state. Before each open, TForm36 refills its free-text combos from the distinct
 * values already stored in Transcrieri. Choosing or typing an applicant copies that applicant's
 * address into the address fields. Three fields are required before the ActEditor base saves. A
 * caller of TSelectRef runs AlegeRaport and then reads Data0, Data1 and Stare, which the dialog
 * leaves set on acceptance.
 */
#include "transcriptions/gui/transcr_add.h"

#include "registers/common/gui/window_parts.h"

#include "controls/date_edit.h"
#include "core/gui/widgets_helpers.h"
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

namespace orvelin::transcriptions {

using registers::EditorForm;

namespace {

// The distinct values of a field of the requests, as the list of its combo; the
// combo's text is kept.
void refill(QComboBox* combo, const char* field, const Filter& condition = Filter()) {
    // The index is set to -1 so that no list item overrides the kept text, even when that text is
    // missing from the fresh list.
    const QString text = combo->currentText();
    combo->clear();
    FillComboDistinct(combo, QStringLiteral("Transcrieri"), condition, QLatin1String(field));
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

}  // namespace

// checks_ is passed by address here and filled in below. The form stays above other windows.
TForm36::TForm36(QWidget* parent) : ActEditor(TranscriptionRegister(), registers::RegisterRules{&checks_}, parent) {
    setObjectName(QStringLiteral("TForm36"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Names a widget and returns it with its own pointer type, so that one line both creates and
    // names each input.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    NrDos = named(textEdit(QStringLiteral("NRDOS")), "NrDos");
    DinData = named(dateEdit(QStringLiteral("DINDATA"), false), "DinData");
    TipT = named(comboBox(QStringLiteral("TIP"), CertificateKinds(), false), "TipT");
    CSeria = named(textEdit(QStringLiteral("CSERIA")), "CSeria");
    CNr = named(textEdit(QStringLiteral("CNR")), "CNr");
    ElibDe = named(comboBox(QStringLiteral("ELIBDE"), {}, true), "ElibDe");
    PrimDest = named(comboBox(QStringLiteral("PRIMDEST"), {}, true), "PrimDest");
    JudDest = named(comboBox(QStringLiteral("JUDDEST"), {}, true), "JudDest");
    SPC = named(comboBox(QStringLiteral("SPC"), {}, true, false), "SPC");
    AdrNr = named(textEdit(QStringLiteral("ADRNR")), "AdrNr");
    AdrData = named(dateEdit(QStringLiteral("ADRDATA"), true), "AdrData");
    Nume_P = named(textEdit(QStringLiteral("NUME_P")), "Nume_P");
    Solic = named(comboBox(QStringLiteral("SOLIC"), {}, true), "Solic");
    SolLoc = named(textEdit(QStringLiteral("SOLLOC")), "SolLoc");
    SolStr = named(textEdit(QStringLiteral("SOLSTR")), "SolStr");
    SolNr = named(textEdit(QStringLiteral("SOLNR")), "SolNr");
    SolBl = named(textEdit(QStringLiteral("SOLBL")), "SolBl");
    SolSc = named(textEdit(QStringLiteral("SOLSC")), "SolSc");
    SolEt = named(textEdit(QStringLiteral("SOLET")), "SolEt");
    SolAp = named(textEdit(QStringLiteral("SOLAP")), "SolAp");
    // Typed values are not added to the combos' lists; the lists come only from stored requests.
    for (QComboBox* c : {ElibDe, PrimDest, JudDest, SPC, Solic}) c->setInsertPolicy(QComboBox::NoInsert);
    // textEdited fires only on user typing, not on setText or load, so loading a stored request
    // does not overwrite its address. activated covers a pick from the list.
    connect(Solic->lineEdit(), &QLineEdit::textEdited, this, &TForm36::SolicChanged);
    connect(Solic, &QComboBox::activated, this, [this] { SolicChanged(Solic->currentText()); });

    checks_ = {
        registers::Required(QStringLiteral("NUME_P"), QStringLiteral("Lipsesc Numele si Prenumele!")),
        registers::Required(QStringLiteral("SOLIC"), QStringLiteral("Lipseste Numele solicitantului!")),
        registers::Required(QStringLiteral("CNR"), QStringLiteral("Lipseste Numarul certificatului!")),
    };
    setLastControl(SolEt);

    ArataScanB->setText(QStringLiteral("Arata scanare"));
    AddScanB->setText(QStringLiteral("Adauga scanare"));
    DelScanB->setText(QStringLiteral("Sterge scanare"));

    // Twenty inputs and the two buttons share the letters their captions hold:
    // every input has its own Alt letter except the applicant's number, entrance,
    // floor and apartment, reached with Tab from the street and the block.
    auto box = [this](const QString& title) { return new QGroupBox(title, this); };
    QGroupBox* dosar = box(QStringLiteral("Dosar"));
    EditorForm fDosar(dosar);
    fDosar.add(NrDos, label(QStringLiteral("N&umarul"), NrDos, fDosar.spoken(QStringLiteral("Numarul"))));
    fDosar.add(DinData, label(QStringLiteral("Din &data"), DinData, fDosar.spoken(QStringLiteral("Din data"))));
    QGroupBox* cert = box(QStringLiteral("Certificat"));
    EditorForm fCert(cert);
    fCert.add(TipT, label(QStringLiteral("TIP certi&ficat"), TipT));
    fCert.add(CSeria, label(QStringLiteral("S&eria"), CSeria));
    fCert.add(CNr, label(QStringLiteral("Numaru&l"), CNr, fCert.spoken(QStringLiteral("Numarul"))));
    fCert.add(ElibDe, label(QStringLiteral("Eliberat de aut&oritatile"), ElibDe));
    QGroupBox* catre = box(QStringLiteral("Catre"));
    EditorForm fCatre(catre);
    fCatre.add(PrimDest, label(QStringLiteral("&Primaria"), PrimDest, fCatre.spoken(QStringLiteral("Primaria"))));
    fCatre.add(JudDest, label(QStringLiteral("&Judetul"), JudDest, fCatre.spoken(QStringLiteral("Judetul"))));
    fCatre.add(SPC, label(QStringLiteral("Ser&v.Pub.Comunitar"), SPC), 2);
    QGroupBox* adresa = box(QStringLiteral("La adresa dvs."));
    EditorForm fAdresa(adresa);
    fAdresa.add(AdrNr, label(QStringLiteral("Num&arul"), AdrNr, fAdresa.spoken(QStringLiteral("Numarul"))));
    fAdresa.add(AdrData, label(QStringLiteral("Din da&ta"), AdrData, fAdresa.spoken(QStringLiteral("Din data"))));
    QGroupBox* privind = box(QStringLiteral("privind pe"));
    EditorForm fPrivind(privind, 1);
    fPrivind.add(Nume_P, label(QStringLiteral("&Nume si prenume"), Nume_P, fPrivind.spoken(QStringLiteral("Nume si prenume"))));
    QGroupBox* solicitant = box(QStringLiteral("Date Solicitant"));
    EditorForm fSol(solicitant, 4);
    fSol.add(Solic, label(QStringLiteral("Nume s&i prenume"), Solic, fSol.spoken(QStringLiteral("Nume si prenume"))), 4);
    fSol.add(SolLoc, label(QStringLiteral("domi&ciliat in"), SolLoc), 2);
    fSol.add(SolStr, label(QStringLiteral("&strada"), SolStr), 2);
    fSol.add(SolNr, label(QStringLiteral("nr."), SolNr));
    fSol.add(SolBl, label(QStringLiteral("&bloc"), SolBl));
    fSol.add(SolSc, label(QStringLiteral("scara"), SolSc));
    fSol.add(SolEt, label(QStringLiteral("etajul"), SolEt));
    fSol.add(SolAp, label(QStringLiteral("apartament"), SolAp));

    FitToChars(NrDos, 16);
    FitToChars(AdrNr, 12);
    for (QWidget* date : {DinData, AdrData}) FitToChars(date, 10);
    FitToChars(Nume_P, 50);
    // The boxes in the order Enter and Tab go through them.
    auto* page = new QVBoxLayout(this);
    page->addWidget(Titlu);
    auto* top = new QHBoxLayout;
    top->addWidget(dosar);
    top->addStretch(1);
    page->addLayout(top);
    page->addWidget(cert);
    page->addWidget(catre);
    auto* person = new QHBoxLayout;
    person->addWidget(adresa);
    person->addWidget(privind, 1);
    page->addLayout(person);
    page->addWidget(solicitant);
    page->addWidget(ScanPanel);
    page->addLayout(ButtonRow({MemoBut, CancelBut}));
}

void TForm36::fillLists() {
    refill(ElibDe, "ELIBDE");
    refill(PrimDest, "PRIMDEST");
    refill(JudDest, "JUDDEST");
    refill(SPC, "SPC");
    // The applicant list is narrowed by RecentApplicants for today's date.
    refill(Solic, "SOLIC", RecentApplicants(QDate::currentDate()));
}

// The certificate kind and the address date are left as they were. Only the file date is reset to
// today.
void TForm36::CurataCampurile() {
    CSeria->clear();
    CNr->clear();
    fillLists();
    for (QComboBox* c : {ElibDe, PrimDest, JudDest, SPC, Solic}) c->setEditText(QString());
    for (QLineEdit* e : {AdrNr, Nume_P, SolLoc, SolStr, SolNr, SolBl, SolSc, SolEt, NrDos}) e->clear();
    DinData->setDate(QDate::currentDate());
}

// The caller reads saved() after the loop, because this method returns nothing.
void TForm36::open(const QString& caption) {
    setWindowTitle(caption);
    Titlu->setText(caption.toUpper());
    clearResult();
    UpdateScanButtons();
    NrDos->setFocus();
    ui().execDialog(this);
}

bool TForm36::Adaugare() {
    CurataCampurile();
    open(QStringLiteral("Adaugare transcriere"));
    return saved();
}

bool TForm36::openNew() { return Adaugare(); }

bool TForm36::openStored(qint64, const ActRecord& request) { return Modificare(request); }

bool TForm36::Modificare(const ActRecord& request) {
    // The lists are refilled first, and then load replaces the text that refill kept with the
    // stored values.
    fillLists();
    load(request);
    open(QStringLiteral("Modificare transcriere"));
    return saved();
}

void TForm36::SolicChanged(const QString& name) {
    // An unknown name yields a default address, which empties the six address fields; the
    // apartment is not touched.
    const auto found = FindApplicant(name, QDate::currentDate());
    const ApplicantAddress a = found.value_or(ApplicantAddress{});
    SolLoc->setText(a.loc);
    SolStr->setText(a.str);
    SolNr->setText(a.nr);
    SolBl->setText(a.bl);
    SolSc->setText(a.sc);
    SolEt->setText(a.et);
}

// ---------------------------------------------------------------- TSelectRef

TSelectRef::TSelectRef(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSelectRef"));
    Data0 = new TDateEdit(this);
    Data0->setObjectName(QStringLiteral("Data0"));
    Data1 = new TDateEdit(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    // The default period runs from one month ago to today.
    Data0->setDate(QDate::currentDate().addMonths(-1));
    Data1->setDate(QDate::currentDate());
    Stare = new QComboBox(this);
    Stare->setObjectName(QStringLiteral("Stare"));
    AlesB = MakeButton(this, "AlesB", "&Am ales");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(AlesB, &QPushButton::clicked, this, &TSelectRef::AlesBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);
    auto* period = new QGroupBox(QStringLiteral("Perioada raportata"), this);
    auto* grid = new QGridLayout(period);
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("&incepand cu"), this), Data0, QStringLiteral("Perioada raportata: incepand cu")), 0, 0);
    grid->addWidget(Data0, 0, 1);
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("&terminand cu"), this), Data1, QStringLiteral("Perioada raportata: terminand cu")), 1, 0);
    grid->addWidget(Data1, 1, 1);
    auto* state = new QHBoxLayout;
    state->addWidget(BindLabel(new QLabel(QStringLiteral("&Stare"), this), Stare));
    state->addWidget(Stare, 1);
    auto* page = new QVBoxLayout(this);
    page->addWidget(period);
    page->addLayout(state);
    page->addLayout(ButtonRow({AlesB, RenuntB}));
}

// The state list is replaced on each call with its first item selected. The result is true only
// when the dialog was accepted.
bool TSelectRef::AlegeRaport(const QString& caption, const QStringList& states) {
    setWindowTitle(caption);
    Stare->clear();
    Stare->addItems(states);
    Stare->setCurrentIndex(0);
    Data0->setFocus();
    return ui().execDialog(this) == QDialog::Accepted;
}

void TSelectRef::AlesBClick() {
    // Both dates must pass their own check. A start after the end is refused with focus on the
    // start, while equal dates are accepted.
    if (!Data0->Verifica() || !Data1->Verifica()) return;
    if (Data1->date() < Data0->date()) {
        Data0->setFocus();
        ShowProblem(QStringLiteral("Interval incorect!"), Data0);
        return;
    }
    accept();
}

void TSelectRef::keyPressEvent(QKeyEvent* e) {
    // Enter moves to the next input, and on the state combo it presses "Am ales". Other keys keep
    // QDialog's handling, so Escape still rejects.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (focusWidget() == Stare) AlesB->click();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin::transcriptions
