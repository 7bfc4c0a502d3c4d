// The period dialog of the lists: the clerk's dates, a refused period, the
// dates kept for the next use.
#include "registers/common/gui/period_dialog.h"

#include "controls/date_edit.h"
#include "core/gui/scripted_ui.h"

#include "core/qt_app_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvelin;
using namespace orvelin::registers;

namespace {

TEST(PeriodDialogTest, AStartAfterTheEndIsRefusedAndEqualDaysAreAPeriod) {
    EnsureQtApplication();
    ScriptedUi seam;
    // One dialog object serves every case, so each case starts from the dates and result the
    // previous one left behind.
    TPerComF dialog;
    struct Case {
        QString from, to;
        bool accepted;
    };
    const Case cases[] = {
        {"02.03.2026", "01.03.2026", false},
        {"01.03.2026", "01.03.2026", true},
        {"31.12.2025", "15.01.2026", true},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that a refusal reported in an earlier case is not counted again
        // here.
        seam.problems.clear();
        // The callback plays the clerk's part while the dialog runs, and its return is taken as
        // the dialog's result.
        seam.onDialog = [&](QDialog*) {
            dialog.DeLa->setText(c.from);
            dialog.PanaLa->setText(c.to);
            dialog.AlesB->click();
            // A refused period leaves the dialog open; the clerk then gives up.
            return dialog.result();
        };
        // The title passed in must appear in TitluL, and the call returns whether the period was
        // accepted.
        EXPECT_EQ(dialog.AlegePerioada(QStringLiteral("Parinti straini")), c.accepted) << c.from.toStdString();
        EXPECT_EQ(dialog.TitluL->text(), QStringLiteral("Parinti straini"));
        if (c.accepted) {
            EXPECT_TRUE(seam.problems.empty());
            EXPECT_EQ(dialog.from(), QDate::fromString(c.from, QStringLiteral("dd.MM.yyyy")));
            EXPECT_EQ(dialog.to(), QDate::fromString(c.to, QStringLiteral("dd.MM.yyyy")));
        } else {
            ASSERT_EQ(seam.problems.size(), 1u);
            EXPECT_EQ(seam.problems[0].text, QStringLiteral("Perioada aleasa este incorecta!"));
            // The refusal points the clerk at the start date, not at the end date.
            EXPECT_EQ(seam.problems[0].control, dialog.DeLa);
        }
    }
    // The next use starts from the period chosen last.
    seam.onDialog = [](QDialog*) { return int(QDialog::Rejected); };
    // Rejecting without touching the edits leaves the last case's accepted dates, 31.12.2025 to
    // 15.01.2026, in place.
    EXPECT_FALSE(dialog.AlegePerioada(QStringLiteral("Casatorii")));
    EXPECT_EQ(dialog.from(), QDate(2025, 12, 31));
    EXPECT_EQ(dialog.to(), QDate(2026, 1, 15));
}

TEST(PeriodDialogTest, EnterMovesToTheEndDateThenChooses) {
    EnsureQtApplication();
    ScriptedUi seam;
    TPerComF dialog;
    // Shown so that the edits can take focus and receive the key clicks below.
    dialog.show();
    dialog.DeLa->setText(QStringLiteral("01.02.2026"));
    dialog.PanaLa->setText(QStringLiteral("28.02.2026"));
    dialog.DeLa->setFocus();
    // Return in the start date moves focus on rather than closing; Return in the end date accepts.
    QTest::keyClick(dialog.DeLa, Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), dialog.PanaLa);
    QTest::keyClick(dialog.PanaLa, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

}  // namespace
