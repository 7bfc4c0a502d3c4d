/*
 * The administration window and the logic behind it. AdminSettings holds the office values read
 * from OfficeSettings. It stores edited texts, margins and options, the print font, and the backup
 * and server folders; the folders are written to the local ini under CONSTANTE. AdminUsers deletes
 * users and changes the signed-in user's password after confirmations. TForm4 builds the controls
 * and copies settings.values into them with toControls and back out with controlValues. During
 * OpenAdministration it fills the user list and runs modally. Folder, font, user and password
 * actions take effect when clicked; only the texts, margins and options wait for Memoreaza.
 */
#include "core/gui/admin_window.h"

#include "core/backup.h"
#include "core/gui/add_user.h"
#include "core/gui/erori.h"
#include "core/gui/history_window.h"
#include "core/history.h"
#include "core/settings.h"
#include "core/ui_seam.h"
#include "core/users.h"
#include "core/gui/widgets_helpers.h"
#include "core/startup.h"
#include "core/workspace.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvelin {

namespace {

// The local ini section, and the two keys in it that hold the backup folder and the server folder.
const QString kConstante = QStringLiteral("CONSTANTE");
const QString kCaleSalvari = QStringLiteral("CALESALVARI");
const QString kCaleServer = QStringLiteral("CALESERVER");
// Shown in a balloon when a folder is cancelled while none is set.
const QString kNothingToDelete = QStringLiteral("Nu aveti ce sterge.");
// The upper bound of every margin spin box, in millimetres.
constexpr int kMarginMax = OfficeValues::kMarginMax;

}  // namespace

// ---------------------------------------------------------------- AdminSettings

AdminSettings::AdminSettings() : endProgram([] { QCoreApplication::exit(0); }) {}

// Replaces every value, folders and font included, with what OfficeSettings reads now.
void AdminSettings::load() { values = OfficeSettings::Read(); }

// Starts from the held values, so the folders and the font, which the window edits elsewhere, are
// kept. Texts are trimmed before storing.
bool AdminSettings::save(const AdminValues& edited) {
    AdminValues v = values;
    v.comuna = edited.comuna.trimmed();
    v.judet = edited.judet.trimmed();
    v.consiliul = edited.consiliul.trimmed();
    v.ofiter = edited.ofiter.trimmed();
    v.eliberat = edited.eliberat.trimmed();
    v.codOperator = edited.codOperator.trimmed();
    v.nasTop = edited.nasTop;
    v.nasLeft = edited.nasLeft;
    v.casTop = edited.casTop;
    v.casLeft = edited.casLeft;
    v.decTop = edited.decTop;
    v.decLeft = edited.decLeft;
    v.preview = edited.preview;
    v.noLocCert = edited.noLocCert;
    v.mentVerso = edited.mentVerso;
    v.mentVersoData = edited.mentVersoData;
    v.certDataMic = edited.certDataMic;
    // A failed store shows the IniError text and leaves values untouched. The dialog then stays
    // open with the typed entries.
    try {
        OfficeSettings::Store(v);
    } catch (const IniError& e) {
        Mesaj(QStringLiteral("Memorare setari"), QString::fromStdString(e.what()), mbOK, mkError);
        return false;
    }
    // Adopted only after Store succeeded, so values always match what was written.
    values = v;
    return true;
}

// Same pattern as save: values.font changes only after the font was stored.
bool AdminSettings::storeFont(const PrintFont& font) {
    try {
        OfficeSettings::StoreFont(font);
    } catch (const IniError& e) {
        Mesaj(QStringLiteral("Font utilizat la listari"), QString::fromStdString(e.what()), mbOK, mkError);
        return false;
    }
    values.font = font;
    return true;
}

// Writes one key of the CONSTANTE section. On IniError it shows the message under the caller's
// title and reports false.
bool AdminSettings::writeLocal(const QString& key, const QString& value, const QString& title) {
    try {
        WriteLocalIniRecorded(kConstante, key, value);
        return true;
    } catch (const IniError& e) {
        Mesaj(title, QString::fromStdString(e.what()), mbOK, mkError);
        return false;
    }
}

// Checks run in this order: inside the data folder, a place ArchivePlaceProblem refuses, then
// writability. A cancelled browse returns false with no message.
bool AdminSettings::chooseBackupFolder() {
    const QString title = QStringLiteral("Stabilire cale salvari");
    const auto chosen = ui().browseForFolder(QStringLiteral("Indicati calea salvarilor automate"), values.caleSalvari);
    if (!chosen) return false;
    // The separator is stripped first, so the comparisons and the stored value use the same form.
    const QString folder = WithoutTrailingSeparator(*chosen);
    const Workspace& w = workspace();
    if (FolderWithin(folder, w.dataDir)) {
        Mesaj(title, QStringLiteral("Nu puteti salva in baza de date a programului !\rAlegeti alta cale!"), mbOK, mkError);
        return false;
    }
    // TEMP and TEMPSQL are emptied at exit, right after the day's archive is written.
    if (const QString place = ArchivePlaceProblem(folder, w.dataDir, {w.tempDir, w.privateDir}); !place.isEmpty()) {
        Mesaj(title, place, mbOK, mkError);
        return false;
    }
    if (const QString why = FolderWriteReason(folder); !why.isEmpty()) {
        Mesaj(title, "Nu pot scrie in " + folder + " !" + "\rCauza: " + why + "\r" + "Alegeti alta cale, unde sa pot scrie!",
              mbOK, mkError);
        return false;
    }
    // The ini is written before values changes, so a failed write leaves both the window and the
    // settings on the old folder.
    if (!writeLocal(kCaleSalvari, folder, title)) return false;
    values.caleSalvari = folder;
    // TForm4 sets this to showFolders, which refreshes both folder labels.
    if (onFoldersChanged) onFoldersChanged();
    Mesaj(QStringLiteral("Salvari automate"), "Calea pentru Salvari Automate este acum\r" + folder + ".", mbOK,
          mkInformation);
    return true;
}

bool AdminSettings::cancelBackupFolder(QWidget* folderLabel) {
    // A shown text shorter than two characters counts as no folder set.
    if (ShownFolder(values.caleSalvari).size() < 2) {
        ShowProblem(kNothingToDelete, folderLabel);
        return false;
    }
    if (Mesaj(QStringLiteral("Stergere cale salvari"), QStringLiteral("Doriti sa dezactivati salvarea automata?"),
              mbDa | mbNu, mkConfirmation) != mrYes)
        return false;
    // An empty value switches off automatic backups.
    if (!writeLocal(kCaleSalvari, QString(), QStringLiteral("Stergere cale salvari"))) return false;
    values.caleSalvari.clear();
    if (onFoldersChanged) onFoldersChanged();
    Mesaj(QStringLiteral("Salvare Automata"), QStringLiteral("Salvarea automata a fost dezactivata!"), mbOK,
          mkInformation);
    return true;
}

// Unlike the backup folder, the value stored is server.folder as CheckServerFolder gives it, not
// the text as chosen.
bool AdminSettings::chooseServerFolder() {
    const auto chosen = ui().browseForFolder(QStringLiteral("Indicati Directorul Date din retea"), values.caleServer);
    if (!chosen) return false;
    // Checked in the form it is stored and read back at the next start, by the
    // start-up's own check, so a folder accepted here is the folder worked in then.
    const ServerFolder server = CheckServerFolder(*chosen);
    const QString folder = server.folder;
    // The local data folder is refused, since it is not a network folder.
    if (SameFolder(folder, workspace().localDataDir)) {
        Mesaj(QStringLiteral("Stabilire cale server"),
              QStringLiteral("Directorul ales este cel local !\rAlegeti alt director Date, din retea!"), mbOK, mkError);
        return false;
    }
    const QString title = QStringLiteral("Stabilire Cale server");
    // Writability is reported before the "no data" check, so an unwritable empty folder gets the
    // write message.
    if (const QString why = FolderWriteReason(folder); !why.isEmpty()) {
        Mesaj(title, "Nu pot scrie in " + folder + " !" + "\rCauza: " + why + "\r" + "Alegeti alta cale, unde sa pot scrie!",
              mbOK, mkError);
        return false;
    }
    // Only a folder CheckServerFolder finds Usable is stored.
    if (server.state != ServerFolder::Usable) {
        Mesaj(title, QStringLiteral("Calea aleasa nu contine date !"), mbOK, mkError);
        return false;
    }
    if (!writeLocal(kCaleServer, folder, title)) return false;
    values.caleServer = folder;
    if (onFoldersChanged) onFoldersChanged();
    Mesaj(QStringLiteral("Lucru in retea"), QStringLiteral("Conectarea a reusit!\rVa rog sa reporniti programul!"), mbOK,
          mkInformation);
    // The program must restart to work in the new folder. The default endProgram exits the
    // application with code 0.
    if (endProgram) endProgram();
    return true;
}

bool AdminSettings::cancelServerFolder(QWidget* folderLabel) {
    if (ShownFolder(values.caleServer).size() < 2) {
        ShowProblem(kNothingToDelete, folderLabel);
        return false;
    }
    if (Mesaj(QStringLiteral("Stergere Cale server"), QStringLiteral("Doriti sa dezactivati lucru in retea?"),
              mbDa | mbNu, mkConfirmation) != mrYes)
        return false;
    // Clearing the key switches off network work; the user is asked to restart before endProgram
    // runs.
    if (!writeLocal(kCaleServer, QString(), QStringLiteral("Stergere Cale server"))) return false;
    values.caleServer.clear();
    if (onFoldersChanged) onFoldersChanged();
    Mesaj(QStringLiteral("Lucru in retea"), QStringLiteral("Lucru in retea a fost dezactivat!\rReporniti programul!"),
          mbOK, mkInformation);
    if (endProgram) endProgram();
    return true;
}

// ---------------------------------------------------------------- AdminUsers

bool AdminUsers::deleteUser(const QString& name, QWidget* grid) {
    // Compared in cleaned form, so the administrator account cannot be deleted under any spelling
    // UserName maps to it.
    if (UserName(name) == kAdminUser) {
        ShowProblem(kAdminUndeletableText, grid);
        return false;
    }
    if (Mesaj(QStringLiteral("Stergere Utilizator"), "Doriti sa stergeti utilizatorul " + name + " ?", mbDa | mbNu,
              mkConfirmation) != mrYes)
        return false;
    // Any DeleteUser result other than Deleted returns false, with no message here.
    return DeleteUser(name) == DeleteUserResult::Deleted;
}

bool AdminUsers::changePassword(const QString& signedInUser, const QString& newPassword, const QString& again) {
    const QString title = QStringLiteral("Schimbare parola");
    // Mismatch stops with a beep. Clear, an empty new password, needs a warning confirmation. Set
    // goes straight on.
    switch (CheckPasswordChange(newPassword, again)) {
    case PasswordChange::Mismatch:
        Mesaj(title, QStringLiteral("Nu ati scris parola noua la fel in cele doua casute !"), mbOK, mkError);
        ui().beep();
        return false;
    case PasswordChange::Clear:
        if (Mesaj(QStringLiteral("Stergere parola"), QStringLiteral("ATENTIE !\r\nDoriti sa va dezactivati parola?"),
                  mbDa | mbNu, mkWarning) != mrYes)
            return false;
        break;
    case PasswordChange::Set: break;
    }
    // The user may have been deleted meanwhile (from this or another workstation).
    if (signedInUser.isEmpty() || !SetPassword(signedInUser, newPassword)) {
        Mesaj(title, kUnknownUserText, mbOK, mkError);
        return false;
    }
    Mesaj(title, QStringLiteral("Parola a fost schimbata cu succes!"), mbOK, mkInformation);
    return true;
}

// ---------------------------------------------------------------- TForm4

namespace {

// With capitals, the limit goes to SetUpperCase (0 is passed for most identity texts). Without
// capitals, 0 means no limit.
QLineEdit* makeEdit(QWidget* parent, const char* name, bool capitals, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (capitals) SetUpperCase(e, maxLength);
    else if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// Every margin is 0 to kMarginMax mm, so stored margins outside that range cannot come back from
// the spin box.
QSpinBox* makeSpin(QWidget* parent, const char* name) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, kMarginMax);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The icon comes from the Qt resource path given. autoRaise is off, so the button keeps its frame.
QToolButton* makeTool(QWidget* parent, const char* name, const char* icon, const char* hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(QIcon(QString::fromLatin1(icon)));
    b->setToolTip(QString::fromLatin1(hint));
    b->setAutoRaise(false);
    return b;
}

// Shows "-" until showFolders runs, and can be selected so the path can be copied.
QLabel* makeFolderLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(QStringLiteral("-"), parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(220);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    // Runs before any widget is built, so the ":/orvelin" icons the tool buttons load are
    // available.
    InitCoreResources();
    setObjectName("TForm4");
    setWindowTitle(QStringLiteral("Administrator program"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* menuBar = new QMenuBar(this);
    ModeleMenu = menuBar->addMenu(QStringLiteral("Modele formulare listare"));
    // The menu is present but disabled.
    ModeleMenu->setEnabled(false);

    // Identity texts.
    auto* identity = new QGroupBox(QStringLiteral("Date institutie"), this);
    LocalitS = makeEdit(identity, "LocalitS", true, 0);
    JudetL = makeEdit(identity, "JudetL", true, 0);
    UAT = makeEdit(identity, "UAT", true, 0);
    OfiterEdit = makeEdit(identity, "OfiterEdit", true, 32);
    EliberatDe = makeEdit(identity, "EliberatDe", false, 60);
    CodOperator = makeEdit(identity, "CodOperator", true, 32);
    auto* idGrid = new QGridLayout(identity);
    // Each caption's '&' letter, through BindLabel, moves focus to the edit beside it.
    const std::pair<const char*, QLineEdit*> idRows[] = {
        {"&Localitatea", LocalitS},    {"&Judetul", JudetL},          {"&U.A.T.", UAT},
        {"&Ofiter de stare civila", OfiterEdit}, {"&Eliberat de...", EliberatDe}, {"&Cod operator", CodOperator},
    };
    int row = 0;
    for (const auto& [caption, edit] : idRows) {
        idGrid->addWidget(BindLabel(new QLabel(QString::fromLatin1(caption), identity), edit), row, 0);
        idGrid->addWidget(edit, row, 1);
        ++row;
    }

    // Certificate margins.
    auto* margins = new QGroupBox(QStringLiteral("Margini la listarea certificatelor"), this);
    SpinEdit1 = makeSpin(margins, "SpinEdit1");
    SpinEdit2 = makeSpin(margins, "SpinEdit2");
    SpinEdit3 = makeSpin(margins, "SpinEdit3");
    SpinEdit4 = makeSpin(margins, "SpinEdit4");
    SpinEdit5 = makeSpin(margins, "SpinEdit5");
    SpinEdit6 = makeSpin(margins, "SpinEdit6");
    auto* mGrid = new QGridLayout(margins);
    mGrid->addWidget(new QLabel(QStringLiteral("Margine sus"), margins), 0, 1);
    mGrid->addWidget(new QLabel(QStringLiteral("Margine stanga"), margins), 0, 2, 1, 2);
    // The row's caption names its top margin, a short label its left one; each
    // letter is one the window has free.
    const std::tuple<const char*, const char*, QSpinBox*, QSpinBox*> mRows[] = {
        {"Certificat de &nastere", "&stanga", SpinEdit1, SpinEdit2},
        {"Certificat de casa&torie", "st&anga", SpinEdit3, SpinEdit4},
        {"Certificat de &deces", "stan&ga", SpinEdit5, SpinEdit6},
    };
    // Row 0 holds the column captions, so the three certificate rows start at row 1.
    row = 1;
    for (const auto& [caption, leftCaption, top, left] : mRows) {
        auto* label = new QLabel(QString::fromLatin1(caption), margins);
        // The caption without '&' forms the third BindLabel argument, e.g. "Certificat de nastere,
        // margine sus".
        const QString certificate = label->text().remove(u'&');
        mGrid->addWidget(BindLabel(label, top, certificate + QStringLiteral(", margine sus")), row, 0);
        mGrid->addWidget(top, row, 1);
        mGrid->addWidget(BindLabel(new QLabel(QString::fromLatin1(leftCaption), margins), left,
                                   certificate + QStringLiteral(", margine stanga")),
                         row, 2);
        mGrid->addWidget(left, row, 3);
        ++row;
    }

    // Printing options.
    auto* options = new QGroupBox(QStringLiteral("Listare"), this);
    PreviewBox = makeCheck(options, "PreviewBox", "Vizualizare formulare inainte de listare");
    NoLocCert = makeCheck(options, "NoLocCert", "Nu afisa localitatea pe certificate");
    MentVerso = makeCheck(options, "MentVerso", "La Certificate, listeaza Mentiunile pe verso");
    MentVersoData = makeCheck(options, "MentVersoData", "- cu Data mentiunii");
    CertDataMic = makeCheck(options, "CertDataMic", "La Certificate, luna va fi scrisa cu litere mici");
    SelFontLB = MakeButton(options, "SelFontLB", "&Font utilizat la listari");
    auto* oBox = new QVBoxLayout(options);
    oBox->addWidget(PreviewBox);
    oBox->addWidget(NoLocCert);
    oBox->addWidget(MentVerso);
    auto* indent = new QHBoxLayout;
    indent->addSpacing(22);
    indent->addWidget(MentVersoData);
    oBox->addLayout(indent);
    oBox->addWidget(CertDataMic);
    oBox->addWidget(SelFontLB, 0, Qt::AlignLeft);

    // Folders.
    auto* folders = new QGroupBox(QStringLiteral("Directoare"), this);
    CaleSalvari = makeFolderLabel(folders, "CaleSalvari");
    CaleServer = makeFolderLabel(folders, "CaleServer");
    ConvexBtn6 = makeTool(folders, "ConvexBtn6", ":/orvelin/icons/document-open.png", "Alege calea salvarilor automate.");
    ConvexBtn5 = makeTool(folders, "ConvexBtn5", ":/orvelin/icons/edit-delete.png", "Anuleaza salvarea automata.");
    SerServerB = makeTool(folders, "SerServerB", ":/orvelin/icons/document-open.png",
                          "Alege calea directorului Date in retea.");
    delServerB = makeTool(folders, "delServerB", ":/orvelin/icons/edit-delete.png", "Anuleaza lucrul in retea.");
    auto* fGrid = new QGridLayout(folders);
    fGrid->addWidget(new QLabel(QStringLiteral("Cale Salvari"), folders), 0, 0);
    fGrid->addWidget(CaleSalvari, 0, 1);
    fGrid->addWidget(ConvexBtn6, 0, 2);
    fGrid->addWidget(ConvexBtn5, 0, 3);
    fGrid->addWidget(new QLabel(QStringLiteral("Cale Server"), folders), 1, 0);
    fGrid->addWidget(CaleServer, 1, 1);
    fGrid->addWidget(SerServerB, 1, 2);
    fGrid->addWidget(delServerB, 1, 3);
    fGrid->setColumnStretch(1, 1);

    // Users and the password of the signed-in user.
    auto* users = new QGroupBox(QStringLiteral("Utilizatori"), this);
    // Starts with no rows; openUserList fills it. It is read-only with single-row selection, so
    // selectedUser names one user.
    SMDBGrid1 = new QTableWidget(0, 1, users);
    SMDBGrid1->setObjectName("SMDBGrid1");
    SMDBGrid1->setHorizontalHeaderLabels({QStringLiteral("Utilizator")});
    SMDBGrid1->horizontalHeader()->setStretchLastSection(true);
    SMDBGrid1->verticalHeader()->hide();
    SMDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SMDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    SMDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AddUserB = MakeButton(users, "AddUserB", "Adauga Utilizator");
    DelUserB = MakeButton(users, "DelUserB", "Sterge Utilizator");
    Edit2 = makeEdit(users, "Edit2", true, 32);
    Edit3 = makeEdit(users, "Edit3", true, 32);
    for (QLineEdit* e : {Edit2, Edit3}) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    }
    ChangePassB = MakeButton(users, "ChangePassB", "Memoreaza Parola");
    IstoricB = MakeButton(users, "IstoricB", "Istoric modificari");
    auto* uBox = new QVBoxLayout(users);
    uBox->addWidget(SMDBGrid1, 1);
    auto* uButtons = new QHBoxLayout;
    uButtons->addWidget(AddUserB);
    uButtons->addWidget(DelUserB);
    uBox->addLayout(uButtons);
    auto* pGrid = new QGridLayout;
    pGrid->addWidget(BindLabel(new QLabel(QStringLiteral("&Parola noua"), users), Edit2), 0, 0);
    pGrid->addWidget(Edit2, 0, 1);
    pGrid->addWidget(BindLabel(new QLabel(QStringLiteral("&Inca odata"), users), Edit3), 1, 0);
    pGrid->addWidget(Edit3, 1, 1);
    uBox->addLayout(pGrid);
    uBox->addWidget(ChangePassB);
    uBox->addWidget(IstoricB);

    OKBut = MakeButton(this, "OKBut", "&Memoreaza");
    CancelBut = MakeButton(this, "CancelBut", "&Renunt");

    auto* left = new QVBoxLayout;
    left->addWidget(identity);
    left->addWidget(margins);
    left->addWidget(options);
    left->addWidget(folders);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addWidget(users, 2);
    auto* root = new QVBoxLayout(this);
    root->setMenuBar(menuBar);
    root->addLayout(columns);
    root->addLayout(ButtonRow({OKBut, CancelBut}));

    // Created once and reused; AskNewUser resets it each time.
    addUtz_ = new TAddUtz(this);

    connect(OKBut, &QPushButton::clicked, this, &TForm4::MemoButClick);
    connect(CancelBut, &QPushButton::clicked, this, &TForm4::reject);
    connect(SelFontLB, &QPushButton::clicked, this, &TForm4::SelectFontL);
    connect(MentVerso, &QCheckBox::clicked, this, &TForm4::MentVersoClick);
    connect(CertDataMic, &QCheckBox::clicked, this, &TForm4::MentVersoClick);
    connect(ConvexBtn6, &QToolButton::clicked, this, &TForm4::ConvexBtn6Click);
    connect(ConvexBtn5, &QToolButton::clicked, this, &TForm4::ConvexBtn5Click);
    connect(SerServerB, &QToolButton::clicked, this, &TForm4::SerServerBClick);
    connect(delServerB, &QToolButton::clicked, this, &TForm4::delServerBClick);
    connect(AddUserB, &QPushButton::clicked, this, &TForm4::AddUserBClick);
    connect(DelUserB, &QPushButton::clicked, this, &TForm4::delUserBClick);
    connect(ChangePassB, &QPushButton::clicked, this, &TForm4::ModiParB);
    connect(IstoricB, &QPushButton::clicked, this, &TForm4::IstoricBClick);

    // These controls get the Enter handling of eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{LocalitS, JudetL, UAT, OfiterEdit, EliberatDe, CodOperator,
                                                      SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5, SpinEdit6,
                                                      Edit2, Edit3})
        w->installEventFilter(this);

    // Until LoadSettings runs, the controls show the default-constructed values.
    settings.onFoldersChanged = [this] { showFolders(); };
    toControls(settings.values);
}

TForm4::~TForm4() = default;

// Enter in Edit3 stores the password, Enter in Edit2 moves to Edit3, and elsewhere it moves focus
// to the next control. The key is consumed so the dialog does not also act on it.
bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit3)
                ChangePassB->click();
            else if (watched == Edit2)
                Edit3->setFocus();
            else
                focusNextChild();  // EnterTab
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm4::toControls(const AdminValues& v) {
    LocalitS->setText(v.comuna);
    JudetL->setText(v.judet);
    UAT->setText(v.consiliul);
    OfiterEdit->setText(v.ofiter);
    EliberatDe->setText(v.eliberat);
    CodOperator->setText(v.codOperator);
    SpinEdit1->setValue(v.nasTop);
    SpinEdit2->setValue(v.nasLeft);
    SpinEdit3->setValue(v.casTop);
    SpinEdit4->setValue(v.casLeft);
    SpinEdit5->setValue(v.decTop);
    SpinEdit6->setValue(v.decLeft);
    PreviewBox->setChecked(v.preview);
    NoLocCert->setChecked(v.noLocCert);
    MentVerso->setChecked(v.mentVerso);
    MentVersoData->setChecked(v.mentVersoData);
    CertDataMic->setChecked(v.certDataMic);
    // setChecked does not emit clicked, so the enabling of MentVersoData is synced here by hand.
    MentVersoClick();
    // The folder labels come from settings.values, not from v.
    showFolders();
}

void TForm4::showFolders() {
    CaleSalvari->setText(ShownFolder(settings.values.caleSalvari));
    CaleServer->setText(ShownFolder(settings.values.caleServer));
}

// Starts from settings.values so folders and font carry over. Texts stay untrimmed until save.
AdminValues TForm4::controlValues() const {
    AdminValues v = settings.values;
    v.comuna = LocalitS->text();
    v.judet = JudetL->text();
    v.consiliul = UAT->text();
    v.ofiter = OfiterEdit->text();
    v.eliberat = EliberatDe->text();
    v.codOperator = CodOperator->text();
    v.nasTop = SpinEdit1->value();
    v.nasLeft = SpinEdit2->value();
    v.casTop = SpinEdit3->value();
    v.casLeft = SpinEdit4->value();
    v.decTop = SpinEdit5->value();
    v.decLeft = SpinEdit6->value();
    v.preview = PreviewBox->isChecked();
    v.noLocCert = NoLocCert->isChecked();
    v.mentVerso = MentVerso->isChecked();
    v.mentVersoData = MentVersoData->isChecked();
    v.certDataMic = CertDataMic->isChecked();
    return v;
}

// Reads the stored settings, shows them, and hands the print font to onPrintFont.
void TForm4::LoadSettings() {
    settings.load();
    toControls(settings.values);
    ApplyPrintFont();
}

bool TForm4::SaveSettings() {
    if (!settings.save(controlValues())) return false;
    // The texts come back trimmed, so the edits show exactly what was stored.
    toControls(settings.values);  // the texts as stored, trimmed
    return true;
}

void TForm4::ApplyPrintFont() {
    // Does nothing when no onPrintFont is set.
    if (onPrintFont) onPrintFont(printFont());
}

// A name that cleans to empty returns false without opening the window. Password edits are cleared
// before and after, so typed passwords do not remain.
bool TForm4::OpenAdministration(const QString& signedInUser) {
    const QString user = UserName(signedInUser);
    if (user.isEmpty()) return false;
    signedInUser_ = user;
    toControls(settings.values);
    Edit2->clear();
    Edit3->clear();
    openUserList();
    // The result is not used: folder, user, password and font actions were already applied while
    // the window was open.
    ui().execDialog(this);
    closeUserList();
    Edit2->clear();
    Edit3->clear();
    return true;
}

void TForm4::MemoButClick() {
    if (SaveSettings()) accept();
}

// Unsaved texts, margins and options go back to the stored values.
void TForm4::reject() {
    // Whatever was typed and not stored goes: the controls show the settings in force.
    toControls(settings.values);
    QDialog::reject();
}

// takeFrom merges the chosen font into the current one, which is stored at once, not on Memoreaza.
void TForm4::SelectFontL() {
    const auto chosen = ui().chooseFont(printFont());
    if (!chosen) return;
    PrintFont font = settings.values.font;
    font.takeFrom(*chosen);
    if (settings.storeFont(font)) ApplyPrintFont();
}

void TForm4::MentVersoClick() { MentVersoData->setEnabled(MentVerso->isChecked()); }

void TForm4::ConvexBtn6Click() { settings.chooseBackupFolder(); }
void TForm4::ConvexBtn5Click() { settings.cancelBackupFolder(CaleSalvari); }
void TForm4::SerServerBClick() { settings.chooseServerFolder(); }
void TForm4::delServerBClick() { settings.cancelServerFolder(CaleServer); }

// Without PS.dbf the list stays empty. Selection goes to the first row, or the last when `last` is
// set, unless a row equals `current`. Example: three users and last=true selects row 2.
void TForm4::openUserList(const QString& current, bool last) {
    SMDBGrid1->setRowCount(0);
    if (!QFileInfo::exists(dataPath(QStringLiteral("PS.dbf")))) return;
    const dbase::Rows rows = db().select("SELECT UTZ FROM PS ORDER BY UTZ");
    SMDBGrid1->setRowCount(int(rows.rows.size()));
    int select = rows.rows.empty() ? -1 : last ? int(rows.rows.size()) - 1 : 0;
    for (int i = 0; i < int(rows.rows.size()); ++i) {
        const QString name = TextOf(rows.rows[size_t(i)].at(0));
        SMDBGrid1->setItem(i, 0, new QTableWidgetItem(name));
        if (!current.isEmpty() && name == current) select = i;
    }
    if (select >= 0) SMDBGrid1->selectRow(select);
}

void TForm4::closeUserList() { SMDBGrid1->setRowCount(0); }

// No current row, i.e. -1, gives an empty name, which the delete handler ignores.
QString TForm4::selectedUser() const {
    const int row = SMDBGrid1->currentRow();
    const QTableWidgetItem* item = row >= 0 ? SMDBGrid1->item(row, 0) : nullptr;
    return item ? item->text() : QString();
}

void TForm4::AddUserBClick() {
    if (!addUtz_->AskNewUser()) return;
    // The name is cleaned again, the same form NewUserProblem checked.
    const QString name = UserName(addUtz_->UtzNume->text());
    if (AddUser(name) == AddUserResult::Exists) {  // added meanwhile at another workstation
        ShowProblem(kUserExistsText, SMDBGrid1);
        return;
    }
    closeUserList();
    // Refills the list and selects the new user.
    openUserList(name);
}

void TForm4::delUserBClick() {
    const QString name = selectedUser();
    if (name.isEmpty()) return;
    if (!AdminUsers::deleteUser(name, SMDBGrid1)) return;
    closeUserList();
    // After a delete, the last row is selected, since the deleted name is gone.
    openUserList(QString(), true);
}

void TForm4::ModiParB() {
    // The edits are cleared only on success, so a mismatch can be corrected in place.
    if (!AdminUsers::changePassword(signedInUser_, Edit2->text(), Edit3->text())) return;
    Edit2->clear();
    Edit3->clear();
}

void TForm4::IstoricBClick() {
    // A history window lives only for this click, runs modally over the administration window, and
    // loads its data before it is shown.
    TIstoricF history(this);
    history.OpenHistory();
    ui().execDialog(&history);
}

}  // namespace orvelin
