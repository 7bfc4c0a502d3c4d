// Key handling of the data-entry edits: each case starts from a text with its caret
// or selection, types a key script and checks the text, caret and selection after it
// (and, for the number edits, how many keys were refused with a beep).
#include "keys_support.h"

#include "controls/cnp_edit.h"
#include "controls/edit_keys.h"
#include "controls/memory_edit.h"
#include "controls/number_edits.h"
#include "controls/numeric_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace orvelin;
using controls_test::setState;
using controls_test::state;
using controls_test::typeKeys;

class EditKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite() { controls_test::ensureApp(); }
};

struct KeyCase {
    const char* start;
    const char* keys;
    const char* end;
};

TEST_F(EditKeys, CnpEdit) {
    QApplication::clipboard()->setText(QStringLiteral("999"));
    const KeyCase cases[] = {
        {"|", "1800101221144", "1800101221144|"},
        {"1800101221144|", "5", "1800101221144|"},  // thirteen digits: full
        {"[1800101221144]", "2", "2|"},             // the selection goes first
        {"0|", "7", "7|"},                          // a lone zero is replaced
        {"|0", "7", "7|"},
        {"12|34", "<BS>", "1|34"},
        {"|1234", "<BS>", "|1234"},
        {"12|34", "<DEL>", "12|4"},
        {"1234|", "<DEL>", "1234|"},
        {"1[23]4", "<BS>", "1|4"},
        {"1[23]4", "<DEL>", "1|4"},
        {"1[23]4", "9", "19|4"},
        {"12|-3", "5", "12|-3"},                    // nothing goes before a minus
        {"12|", "a-.,<SPACE><PASTE>", "12|"},       // every other key changes nothing
        {"|", "<KP4><KP2>", "42|"},                 // numeric-pad digits
        {"123|", "<HOME>9<END>8<LEFT><LEFT><DEL>", "912|8"},
        {"123|", "<SHOME>7", "7|"},
    };
    for (const auto& c : cases) {
        TCNPEdit edit;
        setState(&edit, QString::fromLatin1(c.start));
        typeKeys(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(state(&edit), QString::fromLatin1(c.end)) << c.start << " + " << c.keys;
    }
}

TEST_F(EditKeys, CnpEditProperties) {
    TCNPEdit edit;
    EXPECT_TRUE(edit.AcceptGol());
    EXPECT_TRUE(edit.Corect());
    EXPECT_EQ(edit.Sex(), QLatin1String("masculin"));
    EXPECT_EQ(edit.maxLength(), 13);

    // Each typed digit is a change the editors react to.
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    typeKeys(&edit, QStringLiteral("2850315401110"));
    EXPECT_EQ(changes.count(), 13);
    EXPECT_TRUE(edit.Corect());
    EXPECT_EQ(edit.Sex(), QLatin1String("feminin"));
    EXPECT_EQ(edit.NascutLa(), QDate(1985, 3, 15));

    typeKeys(&edit, QStringLiteral("<BS>1"));
    EXPECT_FALSE(edit.Corect());

    edit.setAcceptGol(false);
    edit.clear();
    EXPECT_FALSE(edit.Corect());
}

// The context menu of the edits that type their own text offers nothing that
// changes it (pasting would bypass the key rules), and the edit stays editable.
TEST_F(EditKeys, MenuWithoutPaste) {
    QApplication::clipboard()->setText(QStringLiteral("999"));
    TCNPEdit cnp;
    TNumericEdit numeric;
    TNumericF numericF;
    TNumeric numericM;
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{&cnp, &numeric, &numericF, &numericM}) {
        edit->setText(QStringLiteral("12"));
        edit->setSelection(0, 1);
        std::unique_ptr<QMenu> menu(editkeys::createCopyOnlyMenu(edit));
        QStringList enabled;
        for (QAction* a : menu->actions())
            if (a->isEnabled() && !a->isSeparator()) enabled << a->text().remove(u'&').section(u'\t', 0, 0);
        EXPECT_EQ(enabled, QStringList({"Copy", "Select All"})) << edit->metaObject()->className();
        EXPECT_FALSE(edit->isReadOnly());
    }
}

struct NumericEditCase {
    double maska;
    const char* start;
    const char* keys;
    const char* end;
};

TEST_F(EditKeys, NumericEdit) {
    const NumericEditCase cases[] = {
        {0, "0|", "5", "5|"},                 // a digit replaces the zero
        {0, "0|", "-", "|"},                  // a minus empties it
        {0, "|12", "-", "-|12"},
        {0, "|12", "<KPMINUS>", "-|12"},
        {0, "1|2", "-", "1|2"},               // only at the start
        {0, "|-12", "-", "|-12"},
        {0, "|-12", "5", "|-12"},             // nothing before the minus
        {0, "12|", ".,<KPDOT>", "12|"},       // no decimals without a fractional Maska
        {0, "1[23]4", "<BS>", "1|4"},
        {0, "12|34", "<DEL>", "12|4"},
        {0, "12|", "a<SPACE>", "12|"},
        {0, "|", "<KP1><KP0>", "10|"},
        {99, "99|", "9", "99|"},              // longer than Maska
        {99, "|5", "-", "|5"},                // a positive Maska forbids the minus
        {99, "[12]", "-", "[12]"},            // a refused text brings the selection back
        {-99, "|", "-", "-|"},
        {-99, "|5", "-", "-|5"},
        {99.5, "12|", ".5", "12.5|"},
        {99.5, "12|", ",", "12.|"},
        {99.5, "1.5|", "5", "1.5|"},          // one decimal at most
        {99.5, "1.5|", ".", "1.5|"},          // one separator
    };
    for (const auto& c : cases) {
        TNumericEdit edit;
        edit.setMaska(c.maska);
        setState(&edit, QString::fromLatin1(c.start));
        typeKeys(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(state(&edit), QString::fromLatin1(c.end)) << c.maska << ": " << c.start << " + " << c.keys;
    }

    TNumericEdit full;
    full.setMaxLength(3);
    setState(&full, QStringLiteral("123|"));
    typeKeys(&full, QStringLiteral("4-"));
    EXPECT_EQ(state(&full), QStringLiteral("123|"));
    setState(&full, QStringLiteral("|123"));
    typeKeys(&full, QStringLiteral("-"));
    EXPECT_EQ(state(&full), QStringLiteral("|123"));
}

TEST_F(EditKeys, NumericEditIntactAndValue) {
    TNumericEdit edit;
    EXPECT_EQ(edit.text(), QLatin1String("0"));
    EXPECT_EQ(edit.Initial(), QLatin1String("0"));
    EXPECT_TRUE(edit.Intact());
    edit.clear();
    EXPECT_TRUE(edit.Intact());  // cleared while Initial is 0
    EXPECT_EQ(edit.Value(), 0);

    edit.LoadValue(QStringLiteral("12"));
    EXPECT_TRUE(edit.Intact());
    typeKeys(&edit, QStringLiteral("3"));
    EXPECT_FALSE(edit.Intact());
    EXPECT_EQ(edit.Value(), 123);
    edit.clear();
    EXPECT_FALSE(edit.Intact());

    const struct {
        const char* text;
        double value;
    } values[] = {{"-45", -45}, {"-", 0}, {"", 0}, {"7.25", 7.25}, {"x", 0}};
    for (const auto& v : values) {
        edit.setText(QString::fromLatin1(v.text));
        EXPECT_EQ(edit.Value(), v.value) << v.text;
    }
}

TEST_F(EditKeys, MemoryEdit) {
    for (const bool majuscule : {false, true}) {
        TMemoryEdit edit;
        edit.setMajuscule(majuscule);
        edit.LoadValue(QStringLiteral("Ion"));
        EXPECT_TRUE(edit.Intact());

        // Intact is already up to date when the change signal is handled.
        std::vector<bool> seen;
        QObject::connect(&edit, &QLineEdit::textChanged, [&] { seen.push_back(edit.Intact()); });
        edit.selectAll();
        typeKeys(&edit, QStringLiteral("ION"));
        EXPECT_EQ(edit.text(), QLatin1String("ION"));
        EXPECT_EQ(edit.Intact(), !majuscule) << majuscule;
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen.back(), !majuscule);

        typeKeys(&edit, QStringLiteral("A"));
        EXPECT_FALSE(edit.Intact());
        typeKeys(&edit, QStringLiteral("<BS>"));
        EXPECT_EQ(edit.Intact(), !majuscule);
    }
}

struct NumericFCase {
    int maskInt, maskZec;
    const char* start;
    const char* keys;
    const char* end;
    int beeps;
};

TEST_F(EditKeys, NumericF) {
    const NumericFCase cases[] = {
        {6, 0, "123456|", "7", "123456|", 1},      // a seventh digit
        {6, 0, "12345|", "6", "123456|", 0},
        {0, 0, "0|", "5", "5|", 0},                // a digit replaces the zero
        {0, 0, "|0", "5", "5|", 0},
        {0, 0, "|5", "0", "|5", 1},                // no leading zero
        {-6, 0, "-|5", "0", "-|5", 1},
        {0, 0, "5|", "<BS>", "0|", 1},             // the last digit erased leaves 0
        {0, 0, "12|3", "<BS>", "1|3", 0},
        {0, 0, "1|00", "<BS>", "1|00", 1},         // would leave "00"
        {0, 0, "12|3", "<DEL>", "12|3", 0},        // Delete does nothing
        {6, 0, "0|", "-", "0|", 1},                // no minus with a positive MaskInt
        {-6, 0, "0|", "-", "-|", 0},
        {-6, 0, "|0", "-", "-|", 0},
        {-6, 0, "|12", "-", "-|12", 0},
        {-6, 0, "12|", "-", "12|", 1},
        {-6, 0, "0|5", "-", "-|", 0},              // right after a leading zero
        {-6, 0, "-12|", "-", "-12|", 1},
        {-6, 0, "|-12", "5", "|-12", 1},           // nothing before the minus
        {-6, 0, "|-12", "<BS>", "|-12", 1},
        {0, 0, "12|", ".", "12|", 1},              // MaskZec 0: whole numbers only
        {4, 2, "12|", ".5", "12.5|", 0},
        {4, 2, "12.5|", "05", "12.50|", 1},        // two decimals at most
        {4, 2, "1234|", ".", "1234.|", 0},
        {4, 2, "1.|5", "0", "1.0|5", 0},           // zeros after the separator
        {4, 2, "1.5|", ".", "1.5|", 1},
        {4, 2, "12.5|", "<HOME><RIGHT>3", "13|2.5", 0},
        {2, 1, "1.|5", "<BS>", "1|5", 0},
        {2, 1, "12.|5", "<BS>", "12.|5", 1},       // would leave three whole digits
        {6, 0, "12|", "a<SPACE>,<PASTE>", "12|", 4},
        {6, 0, "1[23]", "a", "1[23]", 1},          // a refused character keeps the selection
        {6, 0, "[123]", "4", "4|", 0},             // the selection goes first
        {6, 0, "[123]", "<BS>", "|", 0},
        {6, 0, "[123]", "<DEL>", "[123]", 0},
        {0, 0, "1234567890|", "1", "1234567890|", 1},  // ten characters at most
        {0, 0, "|", "<KP7><KP0>", "70|", 0},
        {6, 0, "12|", "<ENTER>", "12|", 0},
    };
    for (const auto& c : cases) {
        TNumericF edit;
        edit.setMaskInt(c.maskInt);
        edit.setMaskZec(c.maskZec);
        setState(&edit, QString::fromLatin1(c.start));
        controls_test::BeepCounter beeps;
        typeKeys(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(state(&edit), QString::fromLatin1(c.end))
            << c.maskInt << "/" << c.maskZec << ": " << c.start << " + " << c.keys;
        EXPECT_EQ(beeps.count, c.beeps) << c.maskInt << "/" << c.maskZec << ": " << c.start << " + " << c.keys;
    }
}

TEST_F(EditKeys, NumericFConstructionFocusAndValue) {
    TNumericF edit;
    EXPECT_EQ(edit.text(), QLatin1String("0"));
    EXPECT_EQ(edit.maxLength(), 10);
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
    EXPECT_EQ(edit.MaskInt(), 0);
    EXPECT_EQ(edit.MaskZec(), 0);

    edit.setText(QStringLiteral("123"));
    edit.setCursorPosition(1);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &in);
    EXPECT_EQ(state(&edit), QStringLiteral("[123]"));  // entering selects everything
    typeKeys(&edit, QStringLiteral("4"));
    EXPECT_EQ(edit.text(), QLatin1String("4"));

    const struct {
        const char* text;
        double value;
    } values[] = {{"12", 12}, {".5", 0.5}, {"-.5", -0.5}, {"-7", -7}, {"-", 0}, {"", 0}, {"1-2", 0}, {"3.", 3}};
    for (const auto& v : values) {
        edit.setText(QString::fromLatin1(v.text));
        EXPECT_EQ(edit.Value(), v.value) << v.text;
    }
}

struct NumericCase {
    double mask;
    const char* start;
    const char* keys;
    const char* end;
    int beeps;
};

TEST_F(EditKeys, Numeric) {
    const NumericCase cases[] = {
        {0, "[123]", "<BS>", "0|", 1},          // the whole text selected: back to 0
        {0, "[5]", "<BS>", "0|", 1},
        {0, "1[23]", "4", "14|", 0},            // checked as typed at the caret, then replaces
        {0, "12|", ".5", "12.5|", 0},           // a separator without a fractional mask
        {0, "0|", "7", "7|", 0},
        {0, "|5", "0", "|5", 1},
        {0, "0|", "-", "-|", 0},
        {6.2, "123456|", "7", "123456|", 1},
        {6.2, "1.25|", "3", "1.25|", 1},
        {6.2, "0|", "-", "0|", 1},
        {-6, "0|", "-", "-|", 0},
        {6, "12|", ".", "12.|", 0},
        {6, "12.|", "5", "12.|", 1},            // no decimals with a whole mask
        {0, "12|3", "<DEL>", "12|3", 0},
        {0, "123456789012345|", "67", "1234567890123456|", 1},  // sixteen characters
    };
    for (const auto& c : cases) {
        TNumeric edit;
        edit.setMask(c.mask);
        setState(&edit, QString::fromLatin1(c.start));
        controls_test::BeepCounter beeps;
        typeKeys(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(state(&edit), QString::fromLatin1(c.end)) << c.mask << ": " << c.start << " + " << c.keys;
        EXPECT_EQ(beeps.count, c.beeps) << c.mask << ": " << c.start << " + " << c.keys;
    }
}

// The text of these edits changes only through their own key handling: a drop,
// an input-method commit and the context menu's paste never reach it. The text
// edit keeps its input method: that is how some desktops type Romanian letters.
TEST_F(EditKeys, DropsInputMethodAndMenuLeaveTheTextAlone) {
    TCNPEdit cnp;
    TNumericEdit numeric;
    TNumericF numericF;
    TNumeric numericM;
    TMemoryEdit memory;
    const std::initializer_list<QLineEdit*> edits{&cnp, &numeric, &numericF, &numericM, &memory};
    QClipboard* clipboard = QApplication::clipboard();
    for (QLineEdit* edit : edits) {
        const char* name = edit->metaObject()->className();
        edit->setText(QStringLiteral("12"));
        edit->setCursorPosition(1);

        QMimeData dragged;
        dragged.setText(QStringLiteral("ab"));
        const QPoint at = edit->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        EXPECT_EQ(edit->text(), QLatin1String("12")) << name << ": drop";

        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("x"));
        QApplication::sendEvent(edit, &commit);
        EXPECT_EQ(edit->text(), QLatin1String(edit == &memory ? "1x2" : "12")) << name << ": input method";
        edit->setText(QStringLiteral("12"));

        // The context menu the edit shows offers copying only.
        QStringList enabled;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    if (a->isEnabled() && !a->isSeparator()) enabled << a->text().remove(u'&').section(u'\t', 0, 0);
                menu->close();
            }
        });
        clipboard->setText(QStringLiteral("ab"));
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &menuEvent);
        EXPECT_EQ(enabled, QStringList({"Select All"})) << name;  // nothing selected to copy
    }
}

// The X11 selection exists only on a desktop that has one (run the program under
// Xvfb with QT_QPA_PLATFORM=xcb to try it).
TEST_F(EditKeys, MiddleClickPastesNothing) {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection()) GTEST_SKIP() << "no selection clipboard on this platform";
    TCNPEdit cnp;
    TNumericEdit numeric;
    TNumericF numericF;
    TNumeric numericM;
    TMemoryEdit memory;
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{&cnp, &numeric, &numericF, &numericM, &memory}) {
        edit->setText(QStringLiteral("12"));
        edit->setCursorPosition(1);
        clipboard->setText(QStringLiteral("ab"), QClipboard::Selection);
        QTest::mouseClick(edit, Qt::MiddleButton, Qt::NoModifier, edit->rect().center());
        EXPECT_EQ(edit->text(), QLatin1String("12")) << edit->metaObject()->className();
    }
}

}  // namespace
