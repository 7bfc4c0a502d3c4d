/*
 * Builds the main bar window and runs its sign-in. SignInState::Start turns the outcome of
 * StartSignIn into a Step, remembers the user and passes that user to SetHistoryUser. TForm3 then
 * switches between the sign-in panel and the menu panel. Menu buttons run callbacks registered
 * with setCommand, and fall back to a message from NotAvailableMessage when none is set. An event
 * filter installed on every child sends Esc, F12 and F10 to FormKeyDown whatever has the focus.
 * FormShow stretches the window across the top of its screen when it is shown and when it comes
 * back from minimized.
 */
#include "core/gui/main_window.h"

#include "core/history.h"
#include "core/startup.h"
#include "core/ui_seam.h"
#include "core/users.h"
#include "core/workspace.h"
#include "core/gui/widgets_helpers.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

namespace orvelin {

// ---------------------------------------------------------------- sign-in

SignInState::Step SignInState::Start(const QString& name, const QString& password) {
    // A newly created user table takes precedence over the result. The first start always signs in
    // as kAdminUser, whatever name was typed.
    const SignInOutcome out = StartSignIn(name, password);
    if (out.tableCreated) {
        user_ = kAdminUser;
        SetHistoryUser(user_);
        return Step::FirstStart;
    }
    switch (out.result) {
    case SignInResult::Ok:
        // The user is stored as UserName returns it for the typed name, not as the raw field text.
        user_ = UserName(name);
        SetHistoryUser(user_);  // the changes from now on are this clerk's
        return Step::SignedIn;
    // A wrong password and an unknown user leave user_ and the history user as they were.
    case SignInResult::WrongPassword:
        return Step::WrongPassword;
    case SignInResult::UnknownUser:
        break;
    }
    // Also reached for any result the switch does not handle, so such a result reads as an unknown
    // user.
    return Step::UnknownUser;
}

// Clearing the name makes signedIn() false. The history user is reset as well, so later changes
// are not recorded under the clerk who left.
void SignInState::SignOut() {
    user_.clear();
    SetHistoryUser(QString());
}

// ---------------------------------------------------------------- menu

std::pair<QString, QString> NotAvailableMessage(MenuCommand command) {
    // This is the shared end of the sentence used after "... nu este". Statistica and Opisuri use
    // their own plural sentences instead.
    const QString later = QStringLiteral(" inca disponibil in aceasta versiune.");
    switch (command) {
    case MenuCommand::Nasteri:
        return {QStringLiteral("Nasteri"), QStringLiteral("Registrul de nasteri nu este") + later};
    case MenuCommand::Casatorii:
        return {QStringLiteral("Casatorii"), QStringLiteral("Registrul de casatorii nu este") + later};
    case MenuCommand::Decese:
        return {QStringLiteral("Decese"), QStringLiteral("Registrul de decese nu este") + later};
    case MenuCommand::Transcrieri:
        return {QStringLiteral("Transcrieri"), QStringLiteral("Registrul de transcrieri nu este") + later};
    case MenuCommand::Rectificari:
        return {QStringLiteral("Rectificari"), QStringLiteral("Registrul de rectificari nu este") + later};
    case MenuCommand::Statistica:
        return {QStringLiteral("Statistica"), QStringLiteral("Buletinele statistice nu sunt inca disponibile in aceasta versiune.")};
    case MenuCommand::Opisuri:
        return {QStringLiteral("Opisuri"), QStringLiteral("Opisurile nu sunt inca disponibile in aceasta versiune.")};
    case MenuCommand::Salvare:
        return {QStringLiteral("Salvare"), QStringLiteral("Salvarea nu este") + later};
    }
    // Reached only for a value outside the enum; it gives an empty title and text.
    return {};
}

namespace {

// Password fields show an "X" for every typed character.
class PasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // The password field shows 'X' for each character. Every other hint goes to the base
        // style.
        if (hint == SH_LineEdit_PasswordCharacter) return 'X';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

// ---------------------------------------------------------------- window

TForm3::TForm3(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QString::fromLatin1(VersionCaption));
    // CustomizeWindowHint keeps only the listed hints, so the bar has a title, a system menu,
    // minimize and close, but no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(4, 2, 8, 0);
    row->setSpacing(0);

    MenuPanel = new QWidget(central);
    auto* menu = new QHBoxLayout(MenuPanel);
    menu->setContentsMargins(0, 0, 0, 0);
    menu->setSpacing(2);
    Meniu1 = addMenuButton(QStringLiteral("Nasteri"), QStringLiteral("Evidenta nasteri."), QStringLiteral("nasteri"));
    Meniu2 = addMenuButton(QStringLiteral("Casatorii"), QStringLiteral("Evidenta casatorii."), QStringLiteral("casatorii"));
    Meniu3 = addMenuButton(QStringLiteral("Decese"), QStringLiteral("Evidenta decese."), QStringLiteral("decese"));
    Meniu4 = addMenuButton(QStringLiteral("Transcrieri"), QStringLiteral("Evidenta transcrieri."), QStringLiteral("transcrieri"));
    Meniu5 = addMenuButton(QStringLiteral("Rectificari"), QStringLiteral("Evidenta rectificari."), QStringLiteral("rectificari"));
    MenuStatB = addMenuButton(QStringLiteral("Statistica"), QStringLiteral("Buletine statistice."), QStringLiteral("statistica"));
    Meniu6 = addMenuButton(QStringLiteral("Opisuri"), QStringLiteral("Listare diverse formulare."), QStringLiteral("opisuri"));
    Meniu7 = addMenuButton(QStringLiteral("Administrare"), QStringLiteral("Administrare program."), QStringLiteral("administrare"));
    Meniu8 = addMenuButton(QStringLiteral("Salvare"), QStringLiteral("Salvare - Restaurare baza de date."), QStringLiteral("salvare"));
    Meniu10 = addMenuButton(QStringLiteral("Iesire"), QStringLiteral("Inchide program."), QStringLiteral("iesire"));
    // Administrare and Iesire are left out here; their own handlers below need the sign-in state.
    const std::pair<QToolButton*, MenuCommand> commands[] = {
        {Meniu1, MenuCommand::Nasteri},     {Meniu2, MenuCommand::Casatorii},     {Meniu3, MenuCommand::Decese},
        {Meniu4, MenuCommand::Transcrieri}, {Meniu5, MenuCommand::Rectificari},   {MenuStatB, MenuCommand::Statistica},
        {Meniu6, MenuCommand::Opisuri},     {Meniu8, MenuCommand::Salvare},
    };
    for (const auto& [button, command] : commands)
        connect(button, &QToolButton::clicked, this, [this, c = command] { runCommand(c); });
    connect(Meniu7, &QToolButton::clicked, this, &TForm3::Meniu7Click);
    connect(Meniu10, &QToolButton::clicked, this, &TForm3::Meniu10Click);
    row->addWidget(MenuPanel);
    row->addStretch(1);

    SignInPanel = new QWidget(central);
    auto* form = new QGridLayout(SignInPanel);
    form->setContentsMargins(0, 4, 0, 4);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(3);
    UtzNume = new QLineEdit(SignInPanel);
    UtzNume->setObjectName(QStringLiteral("UtzNume"));
    // The name takes up to 20 characters and the password up to 32. Both are turned into capitals
    // as they are typed.
    SetUpperCase(UtzNume, 20);
    UtzParola = new QLineEdit(SignInPanel);
    UtzParola->setObjectName(QStringLiteral("UtzParola"));
    SetUpperCase(UtzParola, 32);
    // The style is parented to the field so that it is deleted together with the field.
    auto* passwordStyle = new PasswordStyle;
    passwordStyle->setParent(UtzParola);
    UtzParola->setStyle(passwordStyle);
    UtzParola->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {UtzNume, UtzParola}) e->setFixedWidth(150);
    StartBut = new QPushButton(QStringLiteral("Start"), SignInPanel);
    StartBut->setObjectName(QStringLiteral("StartBut"));
    // Start spans both grid rows (row 0, column 2, two rows high), so it is made twice as tall as
    // an edit.
    StartBut->setMinimumHeight(UtzNume->sizeHint().height() * 2);
    form->addWidget(BindLabel(new QLabel(QStringLiteral("&Numele"), SignInPanel), UtzNume), 0, 0);
    form->addWidget(UtzNume, 0, 1);
    form->addWidget(BindLabel(new QLabel(QStringLiteral("&Parola"), SignInPanel), UtzParola), 1, 0);
    form->addWidget(UtzParola, 1, 1);
    form->addWidget(StartBut, 0, 2, 2, 1);
    row->addWidget(SignInPanel);
    // Enter in the name moves to the password, and Enter in the password presses Start, so sign-in
    // works from the keyboard alone.
    connect(UtzNume, &QLineEdit::returnPressed, UtzParola, [this] { UtzParola->setFocus(); });
    connect(UtzParola, &QLineEdit::returnPressed, StartBut, &QPushButton::click);
    connect(StartBut, &QPushButton::clicked, this, &TForm3::StartButClick);

    setCentralWidget(central);
    StatusText = new QLabel(QStringLiteral("ESC - Iesire din program"), this);
    statusBar()->addWidget(StatusText, 1);
    statusBar()->setSizeGripEnabled(false);

    // The window's keys work whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // The window opens with only the sign-in panel visible.
    showMenu(false);
}

// Each button is appended to MenuPanel's layout, so the order of calls gives the left-to-right
// order. With tab-only focus, a click does not take the focus away from the field that had it.
QToolButton* TForm3::addMenuButton(const QString& caption, const QString& hint, const QString& icon) {
    auto* b = new QToolButton(MenuPanel);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolTipDuration(5000);
    // For example, the icon "nasteri" loads ":/orvelin/menu/nasteri.png".
    b->setIcon(QIcon(QStringLiteral(":/orvelin/menu/") + icon + QStringLiteral(".png")));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(78);
    b->setFocusPolicy(Qt::TabFocus);
    MenuPanel->layout()->addWidget(b);
    return b;
}

// Registering the same command again replaces the earlier callback.
void TForm3::setCommand(MenuCommand command, std::function<void()> open) { commands_[command] = std::move(open); }

void TForm3::runCommand(MenuCommand command) {
    const auto found = commands_.find(command);
    // An empty std::function counts as unregistered, so the "not available" message is shown
    // instead of calling it.
    if (found != commands_.end() && found->second) {
        found->second();
        return;
    }
    const auto [title, text] = NotAvailableMessage(command);
    Mesaj(title, text, mbOK, mkInformation);
}

void TForm3::setStatusText(const QString& text) { StatusText->setText(text); }
QString TForm3::statusText() const { return StatusText->text(); }

// Exactly one of the two panels is visible at any time.
void TForm3::showMenu(bool signedIn) {
    MenuPanel->setVisible(signedIn);
    SignInPanel->setVisible(!signedIn);
}

void TForm3::StartButClick() {
    switch (signIn_.Start(UtzNume->text(), UtzParola->text())) {
    case SignInState::Step::FirstStart: {
        // The fields are filled with ADMIN and the generated password so the clerk can see them,
        // and the message also states the password.
        const QString password = InitialPassword();
        UtzNume->setText(kAdminUser);
        UtzParola->setText(password);
        Mesaj(kFirstSignInTitle, FirstSignInText(password), mbOK, mkInformation);
        showMenu(true);
        return;
    }
    case SignInState::Step::SignedIn:
        // When ReadOnlyDataText reports a problem with the data folder the clerk is warned, but
        // the menu still opens.
        if (const QString readOnly = ReadOnlyDataText(workspace().dataDir); !readOnly.isEmpty())
            Mesaj(kReadOnlyDataTitle, readOnly, mbOK, mkWarning);
        showMenu(true);
        return;
    case SignInState::Step::UnknownUser:
        // A failure marks the field to correct and leaves the menu hidden.
        ShowProblem(kUnknownUserText, UtzNume);
        return;
    case SignInState::Step::WrongPassword:
        ShowProblem(kWrongPasswordText, UtzParola);
        return;
    }
}

// Iesire signs out rather than quitting. Only the password is cleared, so the name is ready for
// the next sign-in.
void TForm3::Meniu10Click() {
    signIn_.SignOut();
    showMenu(false);
    UtzParola->clear();
    UtzNume->setFocus();
}

void TForm3::Meniu7Click() {
    // Reached from the button and from F10, and F10 also works on the sign-in panel, hence this
    // check. If openAdministration is unset, nothing happens.
    if (!signIn_.signedIn()) {
        ShowProblem(QStringLiteral("Intrati mai intai in program cu numele si parola!"), UtzNume);
        return;
    }
    if (openAdministration) openAdministration(signIn_.user());
}

// Returning true makes eventFilter swallow the key, so the focused control never receives Esc, F12
// or F10.
bool TForm3::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_F12:
        close();
        return true;
    case Qt::Key_F10:
        Meniu7Click();
        return true;
    default:
        return false;
    }
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are examined; every other event goes on to the base filter.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    return QMainWindow::eventFilter(watched, event);
}

void TForm3::FormShow() {
    // Falls back to the primary screen before the window has a screen, and does nothing when there
    // is no screen at all.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    // The frame width is only known once the window is visible. Example: available width 1920 with
    // a frame 16 px wider than the client gives a fixed width of 1904.
    const int frameWidth = isVisible() ? frameGeometry().width() - width() : 0;
    // The height is at least kClientHeight (80), or taller if the layout asks for more.
    const int height = std::max(kClientHeight, sizeHint().height());
    setFixedSize(area.width() - frameWidth, height);
    move(area.topLeft());
}

void TForm3::ShowFromOtherCopy() {
    // A minimized window is restored, any other is shown and raised; both cases are then
    // activated.
    if (isMinimized()) {
        showNormal();
    } else {
        show();
        raise();
    }
    activateWindow();
}

void TForm3::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Size and position are set again on every show. The name field gets the focus only while
    // nobody is signed in.
    FormShow();
    if (!signIn_.signedIn()) UtzNume->setFocus();
}

void TForm3::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Only the change out of minimized applies the top-of-screen geometry again.
    if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) FormShow();
}

void TForm3::closeEvent(QCloseEvent* event) {
    // Every close is accepted, whatever caused it. The flag is set before closed() is emitted, so
    // handlers of closed() already see closedByUser() as true.
    closedByUser_ = true;
    event->accept();
    emit closed();
}

}  // namespace orvelin
