// The message window: a title in a coloured header, the text, and up to four
// buttons laid out evenly in a coloured footer. Colours, caption, icon and the
// error beep follow the kind of message.
#pragma once

#include "core/ui_seam.h"

#include <QDialog>
#include <QString>

#include <vector>

class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;

namespace orvelin {

// One visible button of the message window.
struct MesajButtonPlace {
    QString caption;
    int left = 0;
    int result = mrNone;
    bool operator==(const MesajButtonPlace&) const = default;
};

// The buttons whose bits are set in `buttons`, in the order Da, Nu, Renunt, OK,
// spread evenly over the 342-pixel footer: with a buttons of width 73 the gap is
// g = (342 - 73a) / (a + 1) and the i-th button stands at i(g + 73) - 73.
std::vector<MesajButtonPlace> MesajButtonLayout(int buttons);

// Caption, gradient colours and icon resource of a kind (any unknown kind is an error).
struct MesajLook {
    QString caption;
    QString gradientFrom, gradientTo;  // "#RRGGBB"
    QString icon;                      // Qt resource path
    bool beep = false;
};
MesajLook MesajLookOf(int kind);

void InitCoreResources();

class TErori : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFooterWidth = 342;
    static constexpr int kButtonWidth = 73;

    explicit TErori(QWidget* parent = nullptr);

    // Shows the message modally and returns the pressed button's modal result;
    // Esc gives mrCancel. With no button bits set it returns mrCancel at once.
    int Mesaj(const QString& title, const QString& text, int buttons, int kind);

    // The button of one bit (for the tests and for keyboard focus).
    QPushButton* button(MesajButton bit) const;

    // Prepares the window as Mesaj does, without showing it (tests, screenshots).
    // Returns false when no button would be shown.
    bool prepare(const QString& title, const QString& text, int buttons, int kind);

    // Esc and the window's close box: cancel.
    void reject() override;

protected:
    // A bare letter presses the button it is underlined in ("N" for "&Nu"), as
    // Alt and the letter do.
    void keyPressEvent(QKeyEvent* e) override;

private:
    class GradientPanel;

    GradientPanel* header_ = nullptr;
    GradientPanel* footer_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QPushButton* da_ = nullptr;
    QPushButton* nu_ = nullptr;
    QPushButton* renunt_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace orvelin
