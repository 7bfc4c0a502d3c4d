// Administration: the office's identity texts printed on documents, the
// certificate margins and print font, the printing options, the folders of the
// automatic backups and of the shared data, the users and the password change.
//
// The rules (what is stored where, the folder checks and their messages, the user
// commands) live in AdminSettings and AdminUsers, which work without windows; TForm4
// only moves values between its controls and AdminValues.
#pragma once

#include "core/office_settings.h"

#include <QDialog>
#include <QFont>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace orvelin {

// The settings as the window holds them (the office's settings, one reader for
// the window and the printing).
using AdminValues = OfficeValues;

// A folder as its label shows it: "-" when none.
inline QString ShownFolder(const QString& folder) { return folder.isEmpty() ? QStringLiteral("-") : folder; }

class AdminSettings {
public:
    AdminSettings();

    // The settings in force: loaded at start-up, changed by the window's commands.
    AdminValues values;

    // Ends the program after a change of the shared data folder, which takes effect
    // at the next start. By default it asks the application to quit.
    std::function<void()> endProgram;

    // Called when a folder command changed a folder, before its message shows.
    std::function<void()> onFoldersChanged;

    // Reads every setting; a missing or empty key keeps the fresh-installation value,
    // and so does a margin that is not a whole number (margins are held to 0..99).
    void load();

    // Stores the texts (trimmed), margins and options of `edited` in the shared file and
    // makes them the settings in force; the font and the folders are not touched (their
    // own commands store them). A value the settings file cannot hold is reported and
    // nothing more is written; false then.
    bool save(const AdminValues& edited);

    // Stores the print font at once.
    bool storeFont(const PrintFont& font);

    // The folder commands; each asks and reports through the seam. The backup ones
    // return whether the folder changed; the server ones end the program when it did.
    bool chooseBackupFolder();
    bool cancelBackupFolder(QWidget* folderLabel);
    bool chooseServerFolder();
    bool cancelServerFolder(QWidget* folderLabel);

private:
    bool writeLocal(const QString& key, const QString& value, const QString& title);
};

// The user commands of the administration window.
class AdminUsers {
public:
    // Deletes the user after the clerk confirms; ADMIN is refused with a balloon on
    // `grid`. True when the user was deleted.
    static bool deleteUser(const QString& name, QWidget* grid);

    // Sets the password of `signedInUser` from the two fields, asking first when both
    // are empty. True when the password was stored (the window then clears the fields).
    static bool changePassword(const QString& signedInUser, const QString& newPassword, const QString& again);
};

class TAddUtz;

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    AdminSettings settings;

    // Loads the settings into the controls (once, at start-up) and hands the print
    // font to the certificate layouts.
    void LoadSettings();
    // Stores the controls' values; false when the settings file refused one.
    bool SaveSettings();

    // Opens the window for the signed-in user, whose password "Memoreaza Parola"
    // changes. Without a signed-in user nothing opens and false comes back.
    bool OpenAdministration(const QString& signedInUser);
    const QString& signedInUser() const { return signedInUser_; }

    // The print font as chosen; the certificate layouts receive it through
    // onPrintFont whenever it is loaded or changed.
    QFont printFont() const { return settings.values.font.toQFont(); }
    std::function<void(const QFont&)> onPrintFont;
    void ApplyPrintFont();

    // The values the controls hold now.
    AdminValues controlValues() const;

    // Controls, read by the windows that print.
    QLineEdit* LocalitS = nullptr;
    QLineEdit* JudetL = nullptr;
    QLineEdit* UAT = nullptr;
    QLineEdit* OfiterEdit = nullptr;
    QLineEdit* EliberatDe = nullptr;
    QLineEdit* CodOperator = nullptr;
    QSpinBox* SpinEdit1 = nullptr;  // birth certificate: top, left
    QSpinBox* SpinEdit2 = nullptr;
    QSpinBox* SpinEdit3 = nullptr;  // marriage certificate
    QSpinBox* SpinEdit4 = nullptr;
    QSpinBox* SpinEdit5 = nullptr;  // death certificate
    QSpinBox* SpinEdit6 = nullptr;
    QCheckBox* PreviewBox = nullptr;
    QCheckBox* NoLocCert = nullptr;
    QCheckBox* MentVerso = nullptr;
    QCheckBox* MentVersoData = nullptr;
    QCheckBox* CertDataMic = nullptr;
    QPushButton* SelFontLB = nullptr;
    QLabel* CaleSalvari = nullptr;
    QLabel* CaleServer = nullptr;
    QToolButton* ConvexBtn6 = nullptr;  // choose the backup folder
    QToolButton* ConvexBtn5 = nullptr;  // cancel the automatic backup
    QToolButton* SerServerB = nullptr;  // choose the shared data folder
    QToolButton* delServerB = nullptr;  // back to the local data folder
    QTableWidget* SMDBGrid1 = nullptr;  // users
    QPushButton* AddUserB = nullptr;
    QPushButton* DelUserB = nullptr;
    QLineEdit* Edit2 = nullptr;  // new password
    QLineEdit* Edit3 = nullptr;  // again
    QPushButton* ChangePassB = nullptr;
    QPushButton* IstoricB = nullptr;  // "Istoric modificari"
    QPushButton* OKBut = nullptr;
    QPushButton* CancelBut = nullptr;
    QMenu* ModeleMenu = nullptr;  // "Modele formulare listare", not yet in use

    TAddUtz* addUtz() const { return addUtz_; }

    // Handlers.
    void MemoButClick();
    void SelectFontL();
    void MentVersoClick();
    void ConvexBtn6Click();
    void ConvexBtn5Click();
    void SerServerBClick();
    void delServerBClick();
    void AddUserBClick();
    void delUserBClick();
    void ModiParB();
    void IstoricBClick();

    // "Renunt", Esc: closes without storing; the controls go back to the settings in force.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toControls(const AdminValues& v);
    void showFolders();
    void openUserList(const QString& current = QString(), bool last = false);
    void closeUserList();
    QString selectedUser() const;

    QString signedInUser_;
    TAddUtz* addUtz_ = nullptr;
};

}  // namespace orvelin
