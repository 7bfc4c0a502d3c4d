// The backup window "Salvare - Restaurare": saves the data folder into an
// archive and puts one back. The work itself is in backup.h.
#pragma once

#include "core/backup.h"

#include <QDialog>

#include <functional>

class QPushButton;

namespace orvelin {

class TForm21 : public QDialog {
    Q_OBJECT
public:
    explicit TForm21(QWidget* parent = nullptr);

    QPushButton* SaveB = nullptr;
    QPushButton* LoadB = nullptr;

    // Ends the program after a restore; tests put their own here.
    std::function<void()> endProgram;

    void SaveBaza();
    void LoadBaza();

    // Closing the window makes the program's folder the current one again.
    void done(int result) override;
};

// The exit-time backup of the data in use into `folder`, with its progress and
// its message. Returns whether the archive was written.
bool RunAutoSave(const QString& folder);

}  // namespace orvelin
