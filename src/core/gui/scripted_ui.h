// The seam's test implementation (see core/ui_seam.h).
#pragma once

#include "core/ui_seam.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace orvelin {

// The test seam: answers come from queues (a default when a queue is empty), and
// every interaction is recorded in `shown` as one line of text.
class ScriptedUi : public Ui {
public:
    ScriptedUi();
    ~ScriptedUi() override;

    struct Message {
        QString title, text;
        int buttons = 0, kind = 0;
    };
    struct Problem {
        QString text;
        QWidget* control = nullptr;
    };

    std::deque<int> mesajAnswers;                       // default: the default button
    std::deque<std::optional<QString>> pickerAnswers;   // folder / open / save; default: cancelled
    std::deque<std::optional<QFont>> fontAnswers;       // default: cancelled
    std::function<int(QDialog*)> onDialog;              // default: rejected without showing

    std::vector<Message> messages;
    std::vector<Problem> problems;
    QStringList shown;            // every interaction, in order, e.g. "mesaj: Eroare|text"
    QStringList opened, printed;  // documents handed to their program
    int beeps = 0;

    int mesaj(const QString& title, const QString& text, int buttons, int kind) override;
    void showProblem(const QString& text, QWidget* control) override;
    std::optional<QString> browseForFolder(const QString& title, const QString& folder) override;
    std::optional<QString> openFileName(const QString& title, const QString& folder, const QString& filter) override;
    std::optional<QString> saveFileName(const QString& title, const QString& folder, const QString& filter,
                                        const QString& defaultSuffix) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;
    int execDialog(QDialog* dialog) override;
    bool openDocument(const QString& path) override;
    bool printDocument(const QString& path) override;
    void beep() override;

private:
    Ui* previous_ = nullptr;
};

}  // namespace orvelin
