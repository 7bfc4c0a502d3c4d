// The program's date edit: what a typed text means, and how the edit shows,
// keeps and refuses it.
#include "keys_support.h"

#include "controls/date_edit.h"
#include "core/gui/scripted_ui.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace orvelin;

TEST(DateText, TypedFormsAndRefusals) {
    const QString bad = QStringLiteral("Data incorecta!");
    const QString shortYear = QStringLiteral("Scrieti anul cu patru cifre!");
    const QString range = QStringLiteral("Anul trebuie sa fie intre 1800 si 2999!");
    const struct {
        const char* text;
        QDate date;
        QString problem;
    } cases[] = {
        {"01.06.2025", {2025, 6, 1}, {}},
        {"1.6.2025", {2025, 6, 1}, {}},
        {"01062025", {2025, 6, 1}, {}},
        {" 1/6/2025 ", {2025, 6, 1}, {}},
        {"1-6-2025", {2025, 6, 1}, {}},
        {"29.02.2024", {2024, 2, 29}, {}},
        {"01.01.1800", {1800, 1, 1}, {}},
        {"31.12.2999", {2999, 12, 31}, {}},
        {"29.02.2025", {}, bad},  // not a leap year
        {"31.04.2025", {}, bad},
        {"00.06.2025", {}, bad},
        {"01.13.2025", {}, bad},
        {"1.6", {}, bad},
        {"0106", {}, bad},
        {"1.6.2025.", {}, bad},
        {"1.6.25", {}, shortYear},  // never guessed into a century
        {"010625", {}, shortYear},
        {"1.6.202", {}, shortYear},
        {"30.12.1799", {}, range},
        {"01.01.3000", {}, range},
        {"01.01.0000", {}, range},
    };
    for (const auto& c : cases) {
        const DateText parsed = ParseDateText(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.date, c.date) << c.text;
        EXPECT_EQ(parsed.problem, c.problem) << c.text;
        EXPECT_FALSE(parsed.empty) << c.text;
    }
    for (const char* blank : {"", "   "}) {
        const DateText parsed = ParseDateText(QString::fromLatin1(blank));
        EXPECT_TRUE(parsed.empty);
        EXPECT_TRUE(parsed.date.isNull());
        EXPECT_TRUE(parsed.problem.isEmpty());
    }
}

class DateEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { controls_test::ensureApp(); }
    static void leave(TDateEdit& edit) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &out);
    }
    ScriptedUi ui_;
};

TEST_F(DateEditTest, ShowsKeepsAndRefusesDates) {
    TDateEdit edit;
    edit.setDate(QDate(2025, 6, 1));
    EXPECT_EQ(edit.text(), QLatin1String("01.06.2025"));

    // Only digits and separators can be typed or pasted.
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("1a.6x.2025"));
    EXPECT_EQ(edit.text(), QLatin1String("1.6.2025"));
    leave(edit);  // shown in full once the clerk leaves it
    EXPECT_EQ(edit.text(), QLatin1String("01.06.2025"));
    EXPECT_EQ(edit.date(), QDate(2025, 6, 1));
    EXPECT_TRUE(ui_.problems.empty());

    // An impossible date is said at once and on confirmation; it never reads as a date.
    edit.setText(QStringLiteral("31.02.2025"));
    leave(edit);
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_EQ(ui_.problems[0].text, QLatin1String("Data incorecta!"));
    EXPECT_EQ(ui_.problems[0].control, &edit);
    EXPECT_EQ(edit.text(), QLatin1String("31.02.2025"));  // left for the clerk to mend
    EXPECT_TRUE(edit.date().isNull());
    EXPECT_FALSE(edit.Corect());
    EXPECT_FALSE(edit.Verifica());
    ASSERT_EQ(ui_.problems.size(), 2u);

    edit.setText(QStringLiteral("1.6.2025"));
    EXPECT_TRUE(edit.Verifica());
    EXPECT_EQ(edit.text(), QLatin1String("01.06.2025"));
    EXPECT_EQ(ui_.problems.size(), 2u);
}

// An optional date left empty is the empty date; a required one is asked for.
TEST_F(DateEditTest, EmptyIsNoDate) {
    TDateEdit edit;
    EXPECT_FALSE(edit.AcceptGol());
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_TRUE(edit.date().isNull());
    leave(edit);
    EXPECT_TRUE(ui_.problems.empty());  // passing through an empty edit is no problem yet
    EXPECT_FALSE(edit.Verifica());
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_EQ(ui_.problems[0].text, QLatin1String("Scrieti data!"));

    edit.setAcceptGol(true);
    EXPECT_TRUE(edit.Verifica());
    EXPECT_TRUE(edit.date().isNull());
    edit.setDate(QDate(2025, 6, 1));
    edit.setDate(QDate());
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(ui_.problems.size(), 1u);
}

}  // namespace
