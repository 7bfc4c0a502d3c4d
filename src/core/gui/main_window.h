// The main window and its sign-in. The window is a bar across the top of the
// screen: the registers' picture buttons on the left, shown once a clerk has
// signed in, and the sign-in panel on the right. Closing it ends the program.
#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>
#include <map>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvelin {

// Who is signed in. The name is remembered at sign-in, so a later change of the
// name field does not move the password change to another user.
class SignInState {
public:
    enum class Step { SignedIn, FirstStart, UnknownUser, WrongPassword };

    // Checks the typed name and password against PS.dbf; the first start makes the
    // table with ADMIN and signs in as ADMIN.
    Step Start(const QString& name, const QString& password);
    void SignOut();

    bool signedIn() const { return !user_.isEmpty(); }
    const QString& user() const { return user_; }

private:
    QString user_;
};

// The commands of the menu panel that open other windows. Until a window exists,
// its button tells the clerk it is not available yet.
enum class MenuCommand { Nasteri, Casatorii, Decese, Transcrieri, Rectificari, Statistica, Opisuri, Salvare };

// The main window (a bar at the top of the screen).
class TForm3 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kClientHeight = 80;

    explicit TForm3(QWidget* parent = nullptr);

    // Sign-in panel.
    QWidget* SignInPanel = nullptr;
    QLineEdit* UtzNume = nullptr;
    QLineEdit* UtzParola = nullptr;
    QPushButton* StartBut = nullptr;

    // Menu panel, left to right.
    QWidget* MenuPanel = nullptr;
    QToolButton* Meniu1 = nullptr;     // Nasteri
    QToolButton* Meniu2 = nullptr;     // Casatorii
    QToolButton* Meniu3 = nullptr;     // Decese
    QToolButton* Meniu4 = nullptr;     // Transcrieri
    QToolButton* Meniu5 = nullptr;     // Rectificari
    QToolButton* MenuStatB = nullptr;  // Statistica
    QToolButton* Meniu6 = nullptr;     // Opisuri
    QToolButton* Meniu7 = nullptr;     // Administrare
    QToolButton* Meniu8 = nullptr;     // Salvare
    QToolButton* Meniu10 = nullptr;    // Iesire (sign out)

    QLabel* StatusText = nullptr;

    // What a menu button opens.
    void setCommand(MenuCommand command, std::function<void()> open);
    // Opens administration for the signed-in user.
    std::function<void(const QString& signedInUser)> openAdministration;

    void setStatusText(const QString& text);
    QString statusText() const;

    const SignInState& signIn() const { return signIn_; }
    bool signedIn() const { return signIn_.signedIn(); }

    // True once the clerk closed the window (Esc, F12 or the close box).
    bool closedByUser() const { return closedByUser_; }

    // Handlers.
    void StartButClick();
    void Meniu10Click();
    void Meniu7Click();
    // Esc and F12 close the window, F10 opens administration; true when the key was one of them.
    bool FormKeyDown(int key);
    // Aligns the window to the top of its screen across the whole width.
    void FormShow();
    // Brings the window forward at another copy's request.
    void ShowFromOtherCopy();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* addMenuButton(const QString& caption, const QString& hint, const QString& icon);
    void runCommand(MenuCommand command);
    void showMenu(bool signedIn);

    SignInState signIn_;
    std::map<MenuCommand, std::function<void()>> commands_;
    bool closedByUser_ = false;
};

// The message of a menu button whose window is not available yet: title and text.
std::pair<QString, QString> NotAvailableMessage(MenuCommand command);

}  // namespace orvelin
