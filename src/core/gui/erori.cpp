/*
 * Builds the message window and its pure helpers. MesajButtonLayout decides which buttons show and
 * where, and MesajLookOf maps a kind to caption, colours, icon and beep. TErori::prepare applies
 * both to child widgets made once in the constructor, and Mesaj centres the window and runs it
 * modally. Buttons are only hidden, moved and made default again for each message, so one TErori
 * serves successive messages. Every button ends the dialog through done() with its modal result.
 * Esc and the close box go through reject, and bare mnemonic letters click the matching visible
 * button.
 */
#include "core/gui/erori.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

// Outside any namespace, as Qt's resource initialiser requires.
static void initCoreResourcesOnce() {
    // A function-local static runs the lambda once, even when the first calls come from several
    // threads.
    static const bool done = [] {
        Q_INIT_RESOURCE(core);
        return true;
    }();
    (void)done;
}

namespace orvelin {

void InitCoreResources() { initCoreResourcesOnce(); }

namespace {

constexpr int kHeaderHeight = 42;
constexpr int kFooterHeight = 41;
constexpr int kButtonTop = 8;
constexpr int kButtonHeight = 25;
constexpr int kBodyMinHeight = 64;
constexpr int kBodyMargin = 10;

// Ties a button bit to its caption and to the modal result it returns.
struct ButtonDef {
    int bit;
    const char* caption;
    int result;
};
// Layout order of the buttons.
constexpr ButtonDef kButtons[] = {
    {mbDa, "&Da", mrYes},
    {mbNu, "&Nu", mrNo},
    {mbRenunt, "&Renunt", mrCancel},
    {mbOK, "&OK", mrOk},
};

}  // namespace

std::vector<MesajButtonPlace> MesajButtonLayout(int buttons) {
    std::vector<MesajButtonPlace> places;
    for (const auto& b : kButtons)
        if (buttons & b.bit) places.push_back({QString::fromLatin1(b.caption), 0, b.result});
    const int a = int(places.size());
    if (a == 0) return places;
    // With two buttons, gap = (342 - 146) / 3 = 65 and lefts are 65 and 203. With four, gap = 10
    // and lefts are 10, 93, 176 and 259. Integer division leaves the remainder on the right.
    const int gap = (TErori::kFooterWidth - TErori::kButtonWidth * a) / (a + 1);
    for (int i = 1; i <= a; ++i) places[i - 1].left = i * (gap + TErori::kButtonWidth) - TErori::kButtonWidth;
    return places;
}

MesajLook MesajLookOf(int kind) {
    switch (kind) {
    case mkWarning: return {"Atentie !", "#B7B18A", "#383623", ":/orvelin/icons/dialog-warning.png", false};
    case mkInformation: return {"Informatie", "#E1DEFA", "#0000BB", ":/orvelin/icons/dialog-information.png", false};
    case mkConfirmation: return {"Confirmare", "#81A2D3", "#365F9C", ":/orvelin/icons/dialog-question.png", false};
    // Covers mkError and every unknown kind; it is the only look that beeps.
    default: return {"Eroare", "#FFD5D5", "#FF0000", ":/orvelin/icons/dialog-error.png", true};
    }
}

// A panel filled with a horizontal two-colour gradient.
class TErori::GradientPanel : public QWidget {
public:
    using QWidget::QWidget;
    void setColors(const QColor& from, const QColor& to) {
        from_ = from;
        to_ = to;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, from_);
        g.setColorAt(1, to_);
        p.fillRect(rect(), g);
    }

private:
    QColor from_, to_;
};

TErori::TErori(QWidget* parent) : QDialog(parent) {
    InitCoreResources();
    setObjectName("TErori");
    // Stays on top and is modal, so the message shows over the window that asked.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    header_ = new GradientPanel(this);
    header_->setGeometry(0, 0, kFooterWidth, kHeaderHeight);
    icon_ = new QLabel(header_);
    icon_->setGeometry(6, 5, 32, 32);
    titleLabel_ = new QLabel("PROBLEMA", header_);
    titleLabel_->setObjectName("Titlu");
    titleLabel_->setTextFormat(Qt::PlainText);
    // The title starts right of the 32-pixel icon at 6..38 and ends 6 pixels short of the header's
    // edge.
    titleLabel_->setGeometry(46, 0, kFooterWidth - 52, kHeaderHeight);
    titleLabel_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    QFont tf = titleLabel_->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.15);
    titleLabel_->setFont(tf);

    textLabel_ = new QLabel(this);
    textLabel_->setObjectName("Text");
    textLabel_->setTextFormat(Qt::PlainText);  // a message never interprets its text
    textLabel_->setWordWrap(true);
    textLabel_->setAlignment(Qt::AlignCenter);

    footer_ = new GradientPanel(this);
    auto make = [this](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(caption), footer_);
        b->setObjectName(QString::fromLatin1(name));
        // autoDefault lets Enter press the focused button.
        b->setAutoDefault(true);
        return b;
    };
    da_ = make("&Da", "DaBut");
    nu_ = make("&Nu", "NuBut");
    renunt_ = make("&Renunt", "RenuntBut");
    ok_ = make("&OK", "OKBut");
    // done() ends exec() with that value, which Mesaj returns.
    connect(da_, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(nu_, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(renunt_, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ok_, &QPushButton::clicked, this, [this] { done(mrOk); });
}

QPushButton* TErori::button(MesajButton bit) const {
    switch (bit) {
    case mbDa: return da_;
    case mbNu: return nu_;
    case mbRenunt: return renunt_;
    case mbOK: return ok_;
    // Every other value, this one included, gives nullptr.
    case mbImplicitNu: break;  // a choice of default, not a button
    }
    return nullptr;
}

bool TErori::prepare(const QString& title, const QString& text, int buttons, int kind) {
    const auto places = MesajButtonLayout(buttons);
    if (places.empty()) return false;

    const MesajLook look = MesajLookOf(kind);
    setWindowTitle(look.caption);
    header_->setColors(QColor(look.gradientFrom), QColor(look.gradientTo));
    // The footer swaps the colours, so its gradient runs the opposite way to the header's.
    footer_->setColors(QColor(look.gradientTo), QColor(look.gradientFrom));
    icon_->setPixmap(QPixmap(look.icon));
    titleLabel_->setText(title);

    // A carriage return in the text starts a new line.
    QString body = text;
    // "\r\n" is replaced first, so it becomes one line break, not two.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    textLabel_->setText(body);
    const int textWidth = kFooterWidth - 2 * kBodyMargin;
    // Height of the text wrapped at 322 pixels plus margins, with 64 at least. Example: text 30
    // pixels high gives max(64, 50) = 64, so the window is 42 + 64 + 41 = 147 high.
    const int bodyHeight = std::max(kBodyMinHeight, textLabel_->heightForWidth(textWidth) + 2 * kBodyMargin);
    textLabel_->setGeometry(kBodyMargin, kHeaderHeight, textWidth, bodyHeight);
    footer_->setGeometry(0, kHeaderHeight + bodyHeight, kFooterWidth, kFooterHeight);
    setFixedSize(kFooterWidth, kHeaderHeight + bodyHeight + kFooterHeight);

    // Every button is hidden and loses the default first, so none of the previous message's
    // buttons stays.
    for (auto* b : {da_, nu_, renunt_, ok_}) {
        b->hide();
        b->setDefault(false);
    }
    QPushButton* first = nullptr;
    for (const auto& place : places) {
        // The result picks the button back; any result other than yes, no or OK gives Renunt.
        QPushButton* b = place.result == mrYes ? da_ : place.result == mrNo ? nu_ : place.result == mrOk ? ok_ : renunt_;
        b->setGeometry(place.left, kButtonTop, kButtonWidth, kButtonHeight);
        b->show();
        if (!first) first = b;
    }
    // mbImplicitNu counts only when Nu is shown; otherwise the first button in layout order is the
    // default.
    QPushButton* chosen = (buttons & mbImplicitNu) && (buttons & mbNu) ? nu_ : first;
    chosen->setDefault(true);
    chosen->setFocus();
    // Clears the previous message's result before the next exec.
    setResult(mrNone);
    return true;
}

int TErori::Mesaj(const QString& title, const QString& text, int buttons, int kind) {
    if (!prepare(title, text, buttons, kind)) return mrCancel;
    if (MesajLookOf(kind).beep) ui().beep();
    // Centred on the primary screen's free area; with no screen, the window stays where Qt puts
    // it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    return exec();
}

// Esc and the close box return mrCancel rather than QDialog's own rejected code.
void TErori::reject() { done(mrCancel); }

void TErori::keyPressEvent(QKeyEvent* e) {
    // Only keys without Ctrl, Alt or Meta are checked. Each one is turned into Alt+key and
    // compared with the mnemonic of each visible button. isVisibleTo also works before the window
    // is shown.
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QKeySequence typed(QKeyCombination(Qt::AltModifier, Qt::Key(e->key())));
        for (QPushButton* b : {da_, nu_, renunt_, ok_}) {
            if (b->isVisibleTo(this) && QKeySequence::mnemonic(b->text()) == typed) {
                b->click();
                return;
            }
        }
    }
    // Other keys, Esc and Enter among them, keep QDialog's handling.
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin
