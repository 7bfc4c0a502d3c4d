/*
 * The dialog that asks the administrator for a new user name and shows the initial password that
 * user will get. AskNewUser resets the dialog and runs it modally. MemoButClick, reached by the
 * button or by Enter in the name edit, accepts only when NewUserProblem finds nothing wrong with
 * the cleaned name. The dialog does not add the user; its caller reads UtzNume after acceptance
 * and adds it.
 */
#include "core/gui/add_user.h"

#include "core/ui_seam.h"
#include "core/users.h"
#include "core/gui/widgets_helpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin {

// The empty check comes first, so an empty name never reaches UserExists.
QString NewUserProblem(const QString& name) {
    if (name.isEmpty()) return kEmptyUserNameText;
    if (UserExists(name)) return kUserExistsText;
    return QString();
}

TAddUtz::TAddUtz(QWidget* parent) : QDialog(parent) {
    setObjectName("TAddUtz");
    setWindowTitle(QStringLiteral("Acces in program"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* header = MakeDialogHeader(this, QStringLiteral("Adaugare Utilizator nou"), 1.2);

    UtzNume = new QLineEdit(this);
    UtzNume->setObjectName("UtzNume");
    // Gives the name edit upper-case input with the limit 20, through the shared helper.
    SetUpperCase(UtzNume, 20);
    Parola = new QLabel(this);
    Parola->setObjectName("Parola");
    // Plain text, so the password is shown exactly as given, never read as markup.
    Parola->setTextFormat(Qt::PlainText);
    Parola->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    MemoBut = MakeButton(this, "MemoBut", "&Adauga");
    CancelBut = MakeButton(this, "CancelBut", "&Renunt");

    auto* grid = new QGridLayout;
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("&Nume Utilizator"), this), UtzNume), 0, 0);
    grid->addWidget(UtzNume, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Parola"), this), 1, 0);
    grid->addWidget(Parola, 1, 1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(header);
    root->addLayout(grid);
    root->addLayout(ButtonRow({MemoBut, CancelBut}));
    setMinimumWidth(320);

    connect(MemoBut, &QPushButton::clicked, this, &TAddUtz::MemoButClick);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the name edit acts like the Adauga button.
    connect(UtzNume, &QLineEdit::returnPressed, this, &TAddUtz::MemoButClick);
}

bool TAddUtz::AskNewUser() {
    // The password is fetched again on each ask, so the label always shows the current initial
    // password.
    Parola->setText(InitialPassword());
    UtzNume->clear();
    UtzNume->setFocus();
    return ui().execDialog(this) == QDialog::Accepted;
}

void TAddUtz::MemoButClick() {
    // When RequireEdit reports a problem, the dialog stays open and the name is not checked.
    if (RequireEdit(UtzNume, kEmptyUserNameText)) return;
    // Checks the cleaned name, the same form the caller later adds. Another workstation may still
    // add that name before the caller does.
    const QString problem = NewUserProblem(UserName(UtzNume->text()));
    if (!problem.isEmpty()) {
        ShowProblem(problem, UtzNume);
        return;
    }
    accept();
}

}  // namespace orvelin
