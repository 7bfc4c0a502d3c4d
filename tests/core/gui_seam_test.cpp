// The desktop side of the seam: the message window's buttons and answers, the
// problem balloon, the progress window, and the field and list helpers.
#include "core/gui/contor.h"
#include "core/gui/desktop_ui.h"
#include "core/gui/erori.h"
#include "core/gui/scan_window.h"
#include "core/services.h"
#include "core/tables.h"
#include "core/gui/scripted_ui.h"
#include "core/gui/widgets_helpers.h"
#include "core/workspace.h"
#include "dbase/disk_index.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "qt_app_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <stdexcept>

using namespace orvelin;

namespace {

// Exercises the desktop side of the UI. This covers placement and answers of the TErori message
// window, the problem balloon shown on a control, the TContor progress window, OpenWithOpener and
// ShowScan for files no program opens, and the helpers that clean required fields, fill and select
// combo boxes, and limit what edits accept. The tests drive real widgets through QTest and read
// back positions, texts, and the messages, problems and beeps that ScriptedUi records. GuiTest
// only ensures the Qt application exists for its suite. ComboFillTest adds a workspace with a
// six-row Siruta table.
class GuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureQtApplication();
    }
};

using Places = std::vector<MesajButtonPlace>;

// Each case lists, from left to right, the label, x position and result expected for the requested
// bits. Two buttons stand at 65 and 203, spaced 138 apart. Four stand at 10, 93, 176 and 259,
// spaced 83 apart. An empty bit set gives no places.
TEST(MesajLayout, ButtonsSpreadEvenlyInTheirOrder) {
    const struct {
        int buttons;
        Places places;
    } cases[] = {
        {mbDa | mbNu, {{"&Da", 65, mrYes}, {"&Nu", 203, mrNo}}},
        {mbOK, {{"&OK", 134, mrOk}}},
        {mbDa | mbNu | mbOK | mbRenunt,
         {{"&Da", 10, mrYes}, {"&Nu", 93, mrNo}, {"&Renunt", 176, mrCancel}, {"&OK", 259, mrOk}}},
        // Cancel goes before OK whatever the bits' values say.
        {mbOK | mbRenunt, {{"&Renunt", 65, mrCancel}, {"&OK", 203, mrOk}}},
        // Three buttons: gap (342 - 219) / 4 = 30.75, taken as 30.
        {mbDa | mbNu | mbRenunt, {{"&Da", 30, mrYes}, {"&Nu", 133, mrNo}, {"&Renunt", 236, mrCancel}}},
        {0, {}},
        {16, {}},  // no known bit
    };
    // Whole vectors are compared, so order, labels, x positions and results all count.
    for (const auto& c : cases) EXPECT_EQ(MesajButtonLayout(c.buttons), c.places) << c.buttons;
}

class MesajWindowTest : public GuiTest {
protected:
    // Shows the message and, once the window runs, does `act` to it.
    int run(TErori& window, int buttons, int kind, std::function<void(TErori&)> act) {
        bool seen = false;
        // The zero-delay timer fires only once Mesaj's own event loop runs, so act finds the
        // window shown. Mesaj returns the answer that act produced.
        QTimer::singleShot(0, &window, [&] {
            seen = window.isVisible();
            act(window);
        });
        // The \r in the text is the line break that the window shows as \n, as the caption test
        // checks.
        const int result = window.Mesaj("Titlu", "Prima linie\rA doua linie", buttons, kind);
        EXPECT_TRUE(seen);
        return result;
    }
};

TEST_F(MesajWindowTest, AnswersWithThePressedButtonAndEscCancels) {
    const int all = mbDa | mbNu | mbRenunt | mbOK;
    // Each factory returns an act that clicks the button of the bit or sends the key to the
    // window.
    auto click = [](MesajButton bit) { return [bit](TErori& w) { QTest::mouseClick(w.button(bit), Qt::LeftButton); }; };
    auto key = [](Qt::Key k) { return [k](TErori& w) { QTest::keyClick(&w, k); }; };
    // Letters typed where the keyboard focus is (a button of the window).
    auto letters = [](std::vector<Qt::Key> keys, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [keys, mods](TErori& w) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&w));  // Alt and a letter needs the active window
            for (Qt::Key k : keys) {
                // Keys go to the focused widget, normally one of the buttons. The loop stops once
                // a key has closed the window, so later letters are not sent to it.
                QWidget* target = w.focusWidget() ? w.focusWidget() : &w;
                if (!w.isVisible()) return;
                QTest::keyClick(target, k, mods);
            }
            // Alt and a letter clicks the button after a short animation.
            if (!QTest::qWaitFor([&w] { return !w.isVisible(); }, 1000))
                w.done(mrNone);  // not answered: close it, so the test goes on
        };
    };
    // With only OK shown, D and N do nothing and O answers OK. With Da and Nu shown, X is ignored
    // and N answers No.
    const struct {
        const char* what;
        int buttons;
        std::function<void(TErori&)> act;
        int result;
    } cases[] = {
        {"click Nu", all, click(mbNu), mrNo},
        {"click Renunt", all, click(mbRenunt), mrCancel},
        {"click OK", mbOK, click(mbOK), mrOk},
        {"Esc", mbDa | mbNu, key(Qt::Key_Escape), mrCancel},
        {"Esc with only OK", mbOK, key(Qt::Key_Escape), mrCancel},
        {"Enter presses the first button", mbDa | mbNu, key(Qt::Key_Return), mrYes},
        {"Enter presses Nu when it is the default", mbDa | mbNu | mbImplicitNu, key(Qt::Key_Return), mrNo},
        // A bare letter answers as Alt and the letter does.
        {"D", all, letters({Qt::Key_D}), mrYes},
        {"N", all, letters({Qt::Key_N}), mrNo},
        {"R", all, letters({Qt::Key_R}), mrCancel},
        {"O", all, letters({Qt::Key_O}), mrOk},
        {"Alt+N", mbDa | mbNu, letters({Qt::Key_N}, Qt::AltModifier), mrNo},
        {"a hidden button's letter does nothing", mbOK, letters({Qt::Key_D, Qt::Key_N, Qt::Key_O}), mrOk},
        {"other letters do nothing", mbDa | mbNu, letters({Qt::Key_X, Qt::Key_N}), mrNo},
    };
    TErori window;
    // One TErori serves all cases, so each Mesaj call must set its buttons and default from its
    // own arguments.
    for (const auto& c : cases) EXPECT_EQ(run(window, c.buttons, mkConfirmation, c.act), c.result) << c.what;

    // The buttons stand where the layout puts them; the others are hidden.
    window.prepare("Titlu", "Text", mbNu | mbOK, mkInformation);
    // prepare lays the window out without showing it. isVisibleTo tells whether a button would
    // show with the window. Nu and OK take the two-button places, 65 and 203.
    EXPECT_FALSE(window.button(mbDa)->isVisibleTo(&window));
    EXPECT_FALSE(window.button(mbRenunt)->isVisibleTo(&window));
    EXPECT_EQ(window.button(mbNu)->x(), 65);
    EXPECT_EQ(window.button(mbOK)->x(), 203);
    // The body is shown in the QLabel named "Text".
    EXPECT_EQ(window.findChild<QLabel*>("Text")->text(), "Text");
}

TEST_F(MesajWindowTest, KindSetsCaptionAndErrorsBeep) {
    const struct {
        int kind;
        const char* caption;
        int beeps;
    } cases[] = {
        {mkWarning, "Atentie !", 0},
        {mkError, "Eroare", 1},
        {mkInformation, "Informatie", 0},
        {mkConfirmation, "Confirmare", 0},
        {7, "Eroare", 1},  // any other kind is an error
    };
    for (const auto& c : cases) {
        // A new ScriptedUi for each case starts the beep count at 0.
        ScriptedUi scripted;  // counts the beeps
        TErori window;
        QString caption, body;
        run(window, mbOK, c.kind, [&](TErori& w) {
            caption = w.windowTitle();
            body = w.findChild<QLabel*>("Text")->text();
            // reject closes the window without choosing a button.
            w.reject();
        });
        EXPECT_EQ(caption, c.caption) << c.kind;
        EXPECT_EQ(scripted.beeps, c.beeps) << c.kind;
        EXPECT_EQ(body, "Prima linie\nA doua linie");
    }
}

TEST_F(MesajWindowTest, NoButtonsGivesCancelWithoutShowing) {
    ScriptedUi scripted;
    TErori window;
    bool shown = false;
    QTimer::singleShot(0, &window, [&] {
        shown = window.isVisible();
        window.reject();
    });
    // With no buttons, Mesaj answers mrCancel at once, and mkError gives no beep.
    EXPECT_EQ(window.Mesaj("Titlu", "Text", 0, mkError), mrCancel);
    // Runs the queued timer after Mesaj has returned. shown stays false, proving the window never
    // opened.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(scripted.beeps, 0);

    DesktopUi desktop;
    // DesktopUi's mesaj gives the same answer when no buttons are asked for.
    EXPECT_EQ(desktop.mesaj("Titlu", "Text", 0, mkInformation), mrCancel);
}

TEST_F(GuiTest, ProblemBalloonPointsIntoTheControlAndReplacesTheLastOne) {
    QWidget form;
    form.setGeometry(100, 120, 300, 200);
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(40, 50, 120, 24);
    form.show();

    DesktopUi desktop;
    desktop.showProblem("Prima problema", edit);
    // QPointer becomes null when the balloon is deleted, which is how its replacement is checked.
    QPointer<ProblemBalloon> first = desktop.balloon();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->title(), "Problema !");
    EXPECT_EQ(first->text(), "Prima problema");
    EXPECT_EQ(first->width(), ProblemBalloon::kPreferredWidth);
    // The tip points 10 pixels right of and below the control's top-left corner, in global
    // coordinates.
    EXPECT_EQ(first->tip(), edit->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(first->geometry().contains(first->tip()));

    desktop.showProblem("<b>A doua</b>", edit);
    QApplication::processEvents();
    // The old balloon goes through a deferred delete, so those events are delivered before the
    // pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);  // gone
    ASSERT_TRUE(desktop.balloon());
    // The text comes back as given, markup included.
    EXPECT_EQ(desktop.balloon()->text(), "<b>A doua</b>");
}

// Drawn as a shaped window: without a compositor a translucent background shows
// black where the rounded body and the tail leave the rectangle.
TEST_F(GuiTest, ProblemBalloonIsShapedNotTranslucent) {
    QWidget form;
    form.setGeometry(100, 120, 300, 200);
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(40, 50, 120, 24);
    form.show();
    ProblemBalloon balloon("Problema de test", edit);
    balloon.show();
    EXPECT_FALSE(balloon.testAttribute(Qt::WA_TranslucentBackground));
    // The mask must cover the centre and a point just inside the tail, and must leave out all four
    // corners, which the rounded body cuts off.
    const QRegion shape = balloon.mask();
    const QRect r = balloon.rect();
    EXPECT_TRUE(shape.contains(r.center()));
    EXPECT_TRUE(shape.contains(balloon.mapFromGlobal(balloon.tip()) + QPoint(3, 7)));  // the tail
    for (const QPoint& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
}

// Each description|pattern pair becomes "description (patterns)", with ";" between patterns turned
// into spaces and pairs joined by ";;". Text without "|" passes through unchanged.
TEST(FileFilters, PairsBecomeQtFilters) {
    EXPECT_EQ(QtFileFilter("Salvare Orvelin|*.orv"), "Salvare Orvelin (*.orv)");
    EXPECT_EQ(QtFileFilter("Imagini|*.jpg;*.bmp|Toate|*.*"), "Imagini (*.jpg *.bmp);;Toate (*.*)");
    EXPECT_EQ(QtFileFilter("Documente (*.rtf)"), "Documente (*.rtf)");
}

// The desktop's opener answers whether a program took the file: an opener that
// exists but ends with another code than 0 (no program for the kind of file)
// leaves the clerk told, as when there is no opener at all.
TEST_F(GuiTest, AFileNothingOpensIsToldEvenWhenTheOpenerExists) {
    QTemporaryDir dir;
    // The space and the semicolon in the name check that the path reaches the opener as a single
    // argument.
    const QString doc = dir.filePath("Act scanat; 12.jpg");
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // The owner may run the file, so each script can serve as an opener.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    write(doc, "jpeg");
    const QString args = dir.filePath("args"), later = dir.filePath("later");
    struct Case {
        const char* what;
        QByteArray script;  // empty: no opener at that path
        bool opened;
    };
    // Exit 3 and a kill count as not opened, and exit 0 counts as opened. A script still running
    // when the wait ends counts as opened too. An empty script means no file is written at that
    // path.
    const Case cases[] = {
        {"no program for the kind of file", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toUtf8() + "'\nexit 3\n", false},
        {"the opener fails otherwise", "#!/bin/sh\nkill -9 $$\n", false},
        {"a program took the file", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toUtf8() + "'\nexit 0\n", true},
        {"the program runs in the foreground", "#!/bin/sh\nsleep 1\ntouch '" + later.toUtf8() + "'\n", true},
        {"the opener is missing", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(args);
        // Each opener is a file named after its case, with spaces turned into dashes.
        const QString opener = dir.filePath(QString::fromLatin1(c.what).replace(' ', '-'));
        if (!c.script.isEmpty()) write(opener, c.script);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(OpenWithOpener(doc, opener, 400), c.opened);
        // No case may hold the test for 3 s, so OpenWithOpener does not wait for a slow opener to
        // end.
        EXPECT_LT(clock.elapsed(), 3000);
        // Only the printf scripts write args, which is removed before each case.
        if (QFile::exists(args)) {
            QFile f(args);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(f.readAll()), doc + "\n");  // the path as one argument
        }
    }
    // The opener still running when the wait ended was left to run its program.
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(later) && !deadline.hasExpired()) QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(later));

    // Through the seam: the clerk is told which file nothing opened.
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    // This xdg-open always exits with 4. PATH holds only bin, so DesktopUi finds this script until
    // PATH is put back after ShowScan.
    write(bin + "/xdg-open", "#!/bin/sh\nexit 4\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8());
    // Records the call as ScriptedUi does, then answers with the real DesktopUi, so ShowScan
    // reacts to a real failed open.
    struct DesktopOpener : ScriptedUi {
        bool openDocument(const QString& p) override {
            ScriptedUi::openDocument(p);
            return DesktopUi().openDocument(p);
        }
    } seam;
    ShowScan(doc);
    qputenv("PATH", path);
    // Exactly one message follows, an error naming the file.
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_TRUE(seam.messages[0].text.contains(doc)) << seam.messages[0].text.toStdString();
    EXPECT_EQ(seam.messages[0].kind, mkError);
}

TEST_F(GuiTest, ProgressStepsToItsMaximumAndFreesTheWindowUnderIt) {
    QWidget owner;
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

    // The value 3 set before showing is reset to 0 by ShowProgress.
    TContor contor;
    contor.Bar->setMaximum(4);
    contor.Bar->setValue(3);
    // Showing disables the active window beneath and gives it the wait cursor.
    contor.ShowProgress();
    EXPECT_TRUE(contor.isVisible());
    EXPECT_EQ(contor.Bar->value(), 0);
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_EQ(owner.cursor().shape(), Qt::WaitCursor);

    const struct {
        int steps;
        const char* shown;
    } steps[] = {{1, "25%"}, {2, "75%"}, {1, "100%"}, {3, "100%"}};
    for (const auto& s : steps) {
        for (int i = 0; i < s.steps; ++i) contor.StepProgress();
        EXPECT_EQ(contor.Bar->text(), s.shown);
    }
    EXPECT_EQ(contor.Bar->value(), 4);

    contor.ShowProgress();  // shown again: only the bar starts over
    EXPECT_EQ(contor.Bar->value(), 0);
    EXPECT_FALSE(owner.isEnabled());

    // Hiding enables the owner again and restores the arrow cursor.
    contor.HideProgress();
    EXPECT_FALSE(contor.isVisible());
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(owner.cursor().shape(), Qt::ArrowCursor);
    contor.HideProgress();  // hidden already: nothing happens
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(GuiTest, RequiredFieldsAreCleanedAndReportedOnTheirControl) {
    ScriptedUi scripted;
    QLineEdit edit;
    // Text is trimmed and double quotes become single quotes. Empty or whitespace-only text makes
    // RequireEdit return true and report one problem on the edit.
    const struct {
        const char *typed, *after;
        bool empty;
    } cases[] = {
        {"  Ion \"Vodă\"  ", "Ion 'Vodă'", false},
        {" \t ", "", true},
        {"", "", true},
        {"\"", "'", false},
    };
    for (const auto& c : cases) {
        scripted.problems.clear();
        edit.setText(QString::fromUtf8(c.typed));
        // RequireEdit returns true when the field is empty.
        EXPECT_EQ(RequireEdit(&edit, "Nu ati scris numele!"), c.empty) << c.typed;
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.after)) << c.typed;
        ASSERT_EQ(scripted.problems.size(), c.empty ? 1u : 0u) << c.typed;
        if (c.empty) {
            EXPECT_EQ(scripted.problems[0].text, "Nu ati scris numele!");
            EXPECT_EQ(scripted.problems[0].control, &edit);
        }
    }

    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText("  ARAD ");
    // RequireCombo trims the edit text in the same way, and reports on the combo box when it is
    // blank.
    EXPECT_FALSE(RequireCombo(&combo, "Alegeti judetul!"));
    EXPECT_EQ(combo.currentText(), "ARAD");
    combo.setEditText("   ");
    EXPECT_TRUE(RequireCombo(&combo, "Alegeti judetul!"));
    ASSERT_FALSE(scripted.problems.empty());
    EXPECT_EQ(scripted.problems.back().control, &combo);

    // RequireText reports on the control without touching it.
    scripted.problems.clear();
    edit.setText("  scris  ");
    // Only the given string is checked: blank gives true and one problem, while the edit's own
    // text stays as it was.
    EXPECT_TRUE(RequireText("  ", &edit, "Lipseste data!"));
    EXPECT_FALSE(RequireText("x", &edit, "Lipseste data!"));
    EXPECT_EQ(edit.text(), "  scris  ");
    ASSERT_EQ(scripted.problems.size(), 1u);
    EXPECT_EQ(scripted.problems[0].text, "Lipseste data!");
}

class ComboFillTest : public GuiTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        setupWorkspace(dir_.path());
        // The Siruta table is created in the workspace's data folder before rows are added.
        CreateSirutaTable(toPath(dataPath("Siruta.dbf")));
        int id = 1;
        // Rows with TIP 3 are SIBIU twice, BACĂU, a blank and ALBA. The single TIP 1 row is
        // BRAILA.
        for (const auto& [tip, jud] : std::initializer_list<std::pair<int, const char*>>{
                 {3, "SIBIU"}, {3, "BACĂU"}, {3, ""}, {3, "SIBIU"}, {3, "ALBA"}, {1, "BRAILA"}})
            db().exec("INSERT INTO Siruta (IDSIR, TIP, JUD) VALUES (?1, ?2, ?3)",
                      {std::int64_t(id++), std::int64_t(tip), TextValue(QString::fromUtf8(jud))});
    }
    void TearDown() override { closeDatabase(); }

    // Reads every item's text, in order.
    static QStringList items(const QComboBox& c) {
        QStringList l;
        for (int i = 0; i < c.count(); ++i) l << c.itemText(i);
        return l;
    }

    QTemporaryDir dir_;
};

TEST_F(ComboFillTest, DistinctNonBlankValuesSortedAfterTheExistingItems) {
    QComboBox combo;
    combo.addItem("(toate)");
    // Blanks are dropped, SIBIU is kept once, and the rest is sorted (ALBA, BACĂU, SIBIU) and
    // appended after the existing item. The current index stays at 0.
    FillComboDistinct(&combo, "Siruta", Filter().add("(TIP = ?)", {std::int64_t(3)}), "JUD");
    EXPECT_EQ(items(combo), (QStringList{"(toate)", "ALBA", QString::fromUtf8("BACĂU"), "SIBIU"}));
    EXPECT_EQ(combo.currentIndex(), 0);

    // A condition no row meets leaves the list as it was.
    QComboBox none;
    none.addItems({"UNU", "DOI"});
    none.setCurrentIndex(1);
    FillComboDistinct(&none, "Siruta", Filter().add("(TIP = ?)", {std::int64_t(9)}), "JUD");
    EXPECT_EQ(items(none), (QStringList{"UNU", "DOI"}));
    // The list is unchanged, but the current index ends at 0 rather than the 1 set before.
    EXPECT_EQ(none.currentIndex(), 0);

    QComboBox all;
    FillComboDistinct(&all, "Siruta", Filter(), "JUD");
    // Without a filter the list is ALBA, BACĂU, BRAILA and SIBIU.
    EXPECT_EQ(all.count(), 4);

    // Several lists from one read of the table, each as it would be on its own.
    QComboBox counties, kinds, again;
    // tableRead counts bytes read from tables. A total under twice the file's size shows a single
    // pass served all three lists.
    const auto before = dbase::ioCounts().tableRead;
    FillCombosDistinct("Siruta", Filter(), {{&counties, "JUD"}, {&kinds, "TIP"}, {&again, "JUD"}});
    const auto read = dbase::ioCounts().tableRead - before;
    EXPECT_EQ(items(counties), items(all));
    EXPECT_EQ(items(again), items(all));
    // TIP values come back as text, distinct and sorted.
    EXPECT_EQ(items(kinds), (QStringList{"1", "3"}));
    EXPECT_LT(read, 2 * QFileInfo(dataPath("Siruta.dbf")).size()) << "the table was read more than once";

    // An empty table name, or one containing a space or a semicolon, is refused with
    // std::invalid_argument, and so is a column name that carries more SQL.
    for (const char* bad : {"Siruta; DROP", "Siruta s", ""})
        EXPECT_THROW(FillComboDistinct(&all, bad, Filter(), "JUD"), std::invalid_argument) << bad;
    EXPECT_THROW(FillComboDistinct(&all, "Siruta", Filter(), "JUD FROM Siruta --"), std::invalid_argument);
}

TEST_F(GuiTest, SelectComboItemMatchesCaseOrClears) {
    // Both editable and fixed combo boxes must act the same way.
    for (bool editable : {true, false}) {
        QComboBox combo;
        combo.setEditable(editable);
        combo.addItems({"Alba", "ALBA", "Arad"});
        // Only an exact-case match counts, so "ALBA" picks index 1, not "Alba" at 0.
        SelectComboItem(&combo, "ALBA");
        EXPECT_EQ(combo.currentIndex(), 1);
        EXPECT_EQ(combo.currentText(), "ALBA");
        // "arad" matches no item in its case, so the selection is cleared to -1 with empty text.
        SelectComboItem(&combo, "arad");
        EXPECT_EQ(combo.currentIndex(), -1);
        EXPECT_EQ(combo.currentText(), "");
    }
}

TEST_F(GuiTest, NumericAndCapitalEditsTakeWhatTheyShould) {
    QLineEdit number;
    SetNumericStyle(&number);
    // Only digits are kept from what is typed, and the text is aligned right.
    QTest::keyClicks(&number, "12a-3 4");
    EXPECT_EQ(number.text(), "1234");
    EXPECT_TRUE(number.alignment() & Qt::AlignRight);

    QLineEdit name;
    SetUpperCase(&name, 5);
    QTest::keyClicks(&name, "ion ");
    name.insert(QString::fromUtf8("ștefan"));  // pasted
    // Typed and pasted text are both upper-cased and cut at the length of 5: "ION " plus "Ș".
    EXPECT_EQ(name.text(), QString::fromUtf8("ION Ș"));
}

}  // namespace
