// The new-user dialog of the administration window: a name, checked against the
// users already there; the new user receives the initial password, shown here so it
// can be handed on.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelin {

// The balloon text that refuses a typed name (already cleaned), or "" when it can be added.
QString NewUserProblem(const QString& name);

class TAddUtz : public QDialog {
    Q_OBJECT
public:
    explicit TAddUtz(QWidget* parent = nullptr);

    // Clears the name, shows the dialog modally; true when a name was accepted (it
    // stands, cleaned, in UtzNume).
    bool AskNewUser();

    QLineEdit* UtzNume = nullptr;
    QLabel* Parola = nullptr;  // the initial password, in red
    QPushButton* MemoBut = nullptr;
    QPushButton* CancelBut = nullptr;

    void MemoButClick();
};

}  // namespace orvelin
