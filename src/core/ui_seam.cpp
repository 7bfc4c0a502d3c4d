/*
 * Keeps the program's current Ui seam and a console fallback: ui() returns whatever setUi last
 * installed, or a ConsoleUi when nothing is installed (or after null is installed again), so code
 * run without windows still gets answers.
 */
#include "core/ui_seam.h"

#include <cstdio>

namespace orvelin {
namespace {

// Without windows (the command-line tool): messages go to standard error and
// every question is answered with its first button; pickers are cancelled.
class ConsoleUi : public Ui {
public:
    int mesaj(const QString& title, const QString& text, int buttons, int) override {
        // Texts use \r as a line break, so each one becomes a space and every message stays on one
        // line of standard error.
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(QString(text).replace('\r', ' ')));
        // The bits are tried in this fixed order, so mbNu | mbRenunt answers mrNo; mbImplicitNu is
        // never looked at, so mbDa | mbNu | mbImplicitNu still answers mrYes.
        for (int bit : {mbDa, mbNu, mbRenunt, mbOK})
            if (buttons & bit) return bit == mbDa ? mrYes : bit == mbNu ? mrNo : bit == mbOK ? mrOk : mrCancel;
        return mrCancel;
    }
    void showProblem(const QString& text, QWidget*) override {
        std::fprintf(stderr, "Problema ! %s\n", qUtf8Printable(text));
    }
    std::optional<QString> browseForFolder(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFileName(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QFont> chooseFont(const QFont&) override { return std::nullopt; }
    int execDialog(QDialog*) override { return 0; }  // QDialog::Rejected
    bool openDocument(const QString&) override { return false; }
    bool printDocument(const QString&) override { return false; }
    void beep() override {}
};

Ui* g_ui = nullptr;

}  // namespace

Ui& ui() {
    static ConsoleUi console;
    return g_ui ? *g_ui : console;
}

Ui* setUi(Ui* ui) {
    Ui* previous = g_ui;
    g_ui = ui;
    return previous;
}

}  // namespace orvelin
