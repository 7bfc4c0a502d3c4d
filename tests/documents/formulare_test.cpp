/*
 * Checks the register index listing against a small register that is built fresh for each test in
 * a temporary workspace. It covers the query OpisList::Query builds for a period, register kind
 * and volume, the spreadsheet Run fills from an extracted template, the error when that template
 * is absent, and the TFormulareF dialog that picks the period. The suite makes one QApplication,
 * and each test gets new birth, old birth, marriage and death tables. Tests play the user through
 * ui_: they answer dialogs with its onDialog callback and read back the messages, problems and
 * opened files it collects.
 */
#include "documents/gui/formulare.h"

#include "core/services.h"
#include "core/tables.h"
#include "core/gui/scripted_ui.h"
#include "core/workspace.h"
#include "documents/template_store.h"

#include "core/labels_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvelin;

// When gtest prints a failed expectation it looks for a PrintTo for the value's type, so QString
// values show as quoted text.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class FormulareTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Widgets need an application object, and one is made only if no earlier suite has made
        // it.
        if (!QCoreApplication::instance()) {
            // argc and argv are static because QApplication keeps references to them for its whole
            // life; locals would dangle once this function returns.
            static int argc = 1;
            static char name[] = "documents_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }

    // A small register: this year's births, two older ones (one of them, wrongly
    // left in the old table, dated this year), a marriage and a death.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        setupWorkspace(dir_.path() + "/app");
        xls_.shellPauseMs = 0;
        // Both birth tables share one schema, and NastereOld takes the acts of earlier years.
        for (const char* t : {"Nastere", "NastereOld"}) CreateBirthTable(toPath(dataPath(QString(t) + ".dbf")));
        CreateMarriageTable(toPath(dataPath("Casatorie.dbf")));
        CreateDeathTable(toPath(dataPath("Decese.dbf")));
        // The volumes matter to the cases below: POP, ALBU and ZAHARIA are in volume 1, BARBU in
        // volume 2.
        birth("Nastere", "POP", "ANA", 1, "2010-02-01", 1);
        birth("Nastere", "BARBU", "ION", 2, "2010-03-01", 2);
        birth("NastereOld", "ALBU", "DAN", 7, "2009-12-20", 1);
        birth("NastereOld", "ZAHARIA", "EMIL", 9, "2010-01-05", 1);
        db().exec("INSERT INTO Casatorie (MNUME, MPRENUME, FNUME, FPRENUME, NR, DINDATA, VOLUM) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                  {std::string("IONESCU"), std::string("VLAD"), std::string("POPA"), std::string("IOANA"), 3,
                   std::string("2010-04-04"), 1});
        db().exec("INSERT INTO Decese (NUME, PRENUME, NR, DINDATA, VOLUM) VALUES (?1, ?2, ?3, ?4, ?5)",
                  {std::string("MARIN"), std::string("GHEORGHE"), 4, std::string("2010-05-05"), 2});
    }
    // TearDown runs before the members are destroyed, so the database is closed before dir_
    // removes its files.
    void TearDown() override { closeDatabase(); }

    // Only the table name is spliced into the SQL, and in this file it comes from the fixture's
    // own literals; every value is bound as a parameter.
    static void birth(const char* table, const char* nume, const char* prenume, int nr, const char* date, int volum) {
        db().exec("INSERT INTO " + std::string(table) + " (CNUME, CPRENUME, NR, DINDATA, VOLUM) VALUES (?1, ?2, ?3, ?4, ?5)",
                  {std::string(nume), std::string(prenume), nr, std::string(date), volum});
    }

    QTemporaryDir dir_;
    ScriptedUi ui_;
    TExportXLSModel xls_;
    // A fixed today in 2010 makes "this year" mean 2010 whatever the clock says, and both Query
    // and Run are given it.
    const QDate today_{2010, 6, 1};
};

TEST_F(FormulareTest, QueriesListTheActsOfThePeriodByName) {
    struct Case {
        const char* name;
        OpisChoice choice;
        std::vector<std::string> columns;
        std::vector<std::string> names;  // the name columns of each row, joined by "/"
    };
    // dec1 starts in 2009, before today_'s year, which brings in NastereOld; jan1 stays in 2010
    // and reads Nastere only.
    const QDate dec1(2009, 12, 1), dec31(2010, 12, 31), jan1(2010, 1, 1);
    const std::vector<std::string> births = {"CNUME", "CPRENUME", "NUMEX", "NR", "DINDATA"};
    const std::vector<std::string> deaths = {"NUME", "PRENUME", "NUMEX", "NR", "DINDATA"};
    // The fourth and fifth members of a choice are the volume and an all-volumes flag: with 1 and
    // false, BARBU (volume 2) drops out, and with true the volume is ignored. Rows come sorted by
    // name across both tables. ZAHARIA is dated 2010 but sits in NastereOld, so the jan1 case
    // leaves him out. ALBU, dated 2009-12-20, falls one day before the period that starts
    // 2009-12-21.
    const std::vector<Case> cases = {
        {"a period from last year adds the old births", {OpisKind::Nasteri, dec1, dec31, 1, true}, births,
         {"ALBU DAN", "BARBU ION", "POP ANA", "ZAHARIA EMIL"}},
        {"a period of this year reads this year's table only", {OpisKind::Nasteri, jan1, dec31, 1, true}, births,
         {"BARBU ION", "POP ANA"}},
        {"one volume", {OpisKind::Nasteri, dec1, dec31, 1, false}, births, {"ALBU DAN", "POP ANA", "ZAHARIA EMIL"}},
        {"both ends of the period count", {OpisKind::Nasteri, QDate(2009, 12, 21), QDate(2010, 2, 1), 0, true}, births,
         {"POP ANA", "ZAHARIA EMIL"}},
        {"marriages", {OpisKind::Casatorii, dec1, dec31, 1, false}, {"MNUME", "MPRENUME", "NUME1", "NUME2", "NR"},
         {"IONESCU VLAD/POPA IOANA"}},
        {"deaths of another volume", {OpisKind::Decese, dec1, dec31, 1, false}, deaths, {}},
        {"deaths", {OpisKind::Decese, dec1, dec31, 2, false}, deaths, {"MARIN GHEORGHE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the SQL text and its parameters come from the code under test; the rows come from
        // running them on the fixture's database.
        const OpisQuery q = OpisList::Query(c.choice, today_);
        const dbase::Rows rows = db().select(q.sql, q.params);
        EXPECT_EQ(rows.columns, c.columns);
        std::vector<std::string> names;
        for (const auto& r : rows.rows) {
            // Column 2 holds the joined name (NUMEX or NUME1), such as "POP ANA". For marriages,
            // column 3 holds the second name, giving "IONESCU VLAD/POPA IOANA".
            std::string n = std::get<std::string>(r[2]);
            if (c.choice.kind == OpisKind::Casatorii) n += "/" + std::get<std::string>(r[3]);
            names.push_back(n);
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(FormulareTest, RunFillsTheBirthIndexTemplate) {
    // The template must be in the data directory before Run, which fails without it, as the next
    // test shows.
    ASSERT_TRUE(ExtractTemplate("OpisNas", "MODEL", dataPath("OpisNas.xlsx")));
    OpisList list(xls_);
    list.today = today_;
    ASSERT_TRUE(list.Run({OpisKind::Nasteri, QDate(2009, 12, 1), QDate(2010, 12, 31), 1, false}, "SIBIU"));
    // Run writes Rap0.xlsx in the workspace's temp directory and asks to open it, and ui_ lists
    // that path.
    ASSERT_EQ(ui_.opened, QStringList{workspace().tempDir + "/Rap0.xlsx"});

    XlsxSheet sheet;
    sheet.open(ui_.opened[0]);
    EXPECT_EQ(sheet.cellText(1, 1), "CONSILIUL LOCAL SIBIU - Serviciul de Orvelin");
    EXPECT_EQ(sheet.cellText(5, 1), "in perioada 01.12.2009 - 31.12.2010");
    EXPECT_EQ(sheet.cellText(6, 1), "VOLUMUL: 1");
    // Data rows start at row 9 and hold a running number, the joined name, the act number and the
    // date as a spreadsheet day serial. 40179 is 2010-01-01, so 2009-12-20 gives 40167 and
    // 2010-02-01 gives 40210. BARBU, in volume 2, is absent.
    const QStringList expected[] = {{"1", "ALBU DAN", "7", "40167"}, {"2", "POP ANA", "1", "40210"}, {"3", "ZAHARIA EMIL", "9", "40183"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QStringList row;
        for (int c = 1; c <= 4; ++c) row << sheet.cellText(9 + i, c);
        EXPECT_EQ(row, expected[i]);
    }
    // Row 12 follows the last act and stays empty, and the signature line comes in row 13.
    EXPECT_EQ(sheet.cellText(12, 2), "");
    EXPECT_EQ(sheet.cellText(13, 2), QString::fromUtf8("Întocmit,"));
}

TEST_F(FormulareTest, MissingTemplateIsReported) {
    OpisList list(xls_);
    // No OpisCas.xlsx was extracted, so the marriage listing returns false with exactly one error
    // naming the file and opens nothing.
    EXPECT_FALSE(list.Run({OpisKind::Casatorii, QDate(2010, 1, 1), QDate(2010, 12, 31), 1, true}, "X"));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Nu exista fisierul model OpisCas.xlsx!");
    EXPECT_EQ(ui_.messages[0].kind, mkError);
    EXPECT_TRUE(ui_.opened.isEmpty());
}

TEST_F(FormulareTest, DialogRefusesAPeriodThatEndsBeforeItStarts) {
    TFormulareF f;
    // The dialog starts on births, from the first of January of the current year to today, with
    // volume 1.
    EXPECT_EQ(f.OpisTipAct->currentText(), "Acte de nastere");
    EXPECT_EQ(f.Data0->date(), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(f.Data1->date(), QDate::currentDate());
    EXPECT_EQ(f.Volum->text(), "1");

    struct Case {
        QDate from, to;
        bool accepted;
    };
    // A period that ends the day before it starts is refused; one that starts and ends on the same
    // day is accepted.
    for (const Case& c : {Case{{2009, 5, 10}, {2009, 5, 9}, false}, Case{{2009, 5, 10}, {2009, 5, 10}, true}}) {
        SCOPED_TRACE(c.to.toString().toStdString());
        ui_.problems.clear();
        // The callback runs in place of the modal dialog. It fills the dates and presses the
        // button, and its return value is the dialog's answer that ListFormular's result follows.
        ui_.onDialog = [&](QDialog* d) {
            f.Data0->setDate(c.from);
            f.Data1->setDate(c.to);
            // The result is reset first, so an Accepted left from the previous case cannot make
            // the refused case pass.
            d->setResult(QDialog::Rejected);
            f.show();
            QTest::keyClick(f.Volum, Qt::Key_Return);  // Enter in the volume presses "Listeaza"
            return d->result();
        };
        EXPECT_EQ(f.ListFormular(), c.accepted);
        ASSERT_EQ(ui_.problems.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_EQ(ui_.problems[0].text, "Interval incorect!");
            // The problem points at the end-date control Data1, not at the start date.
            EXPECT_EQ(ui_.problems[0].control, f.Data1);
        }
    }
}

TEST_F(FormulareTest, FormulareClickListsTheChosenRegister) {
    ASSERT_TRUE(ExtractTemplate("OpisDec", "MODEL", dataPath("OpisDec.xlsx")));
    TFormulareF f;
    // A rejected dialog lists nothing and opens no file.
    ui_.onDialog = [](QDialog*) { return int(QDialog::Rejected); };
    FormulareClick(f, "SIBIU", xls_);
    EXPECT_TRUE(ui_.opened.isEmpty());

    ui_.onDialog = [&](QDialog* d) {
        // Index 2 is the deaths register, which matches the extracted OpisDec template. Volum
        // keeps its default "1" while MARIN is in volume 2, so checking CheckBox1 is what lets his
        // act be listed.
        f.OpisTipAct->setCurrentIndex(2);
        f.Data0->setDate({2010, 1, 1});
        f.Data1->setDate({2010, 12, 31});
        f.CheckBox1->setChecked(true);
        f.MemoButClick();
        return d->result();
    };
    FormulareClick(f, "SIBIU", xls_);
    ASSERT_EQ(ui_.opened.size(), 1);
    XlsxSheet sheet;
    sheet.open(ui_.opened[0]);
    // With every volume listed, row 6 holds a single space instead of "VOLUMUL: n", and the only
    // death fills row 9.
    EXPECT_EQ(sheet.cellText(6, 1), " ");
    EXPECT_EQ(sheet.cellText(9, 2), "MARIN GHEORGHE");
    EXPECT_EQ(sheet.cellText(10, 2), "");
}

// The period is taken as the clerk types it: with dots, short, or without
// separators; an impossible date is refused on its own control.
TEST_F(FormulareTest, TypedPeriodIsThePeriodListed) {
    TFormulareF f;
    f.show();
    // Ctrl+A selects what the edit already holds, so the typed text replaces it instead of being
    // inserted into it.
    auto type = [](QWidget* edit, const char* text) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    };
    const struct {
        const char* from;
        const char* to;
        QDate fromDate, toDate;
    } cases[] = {
        {"01.06.2025", "30.06.2025", {2025, 6, 1}, {2025, 6, 30}},
        {"1.6.2025", "3.7.2025", {2025, 6, 1}, {2025, 7, 3}},
        {"01062025", "31122025", {2025, 6, 1}, {2025, 12, 31}},
    };
    for (const auto& c : cases) {
        type(f.Data0, c.from);
        type(f.Data1, c.to);
        // The result is reset so that only this MemoButClick can make it Accepted.
        f.setResult(QDialog::Rejected);
        f.MemoButClick();
        EXPECT_EQ(f.result(), QDialog::Accepted) << c.from;
        EXPECT_EQ(f.choice().from, c.fromDate) << c.from;
        EXPECT_EQ(f.choice().to, c.toDate) << c.to;
        // Accepting hides the dialog, so it is shown again before the next case types into it.
        f.show();
    }
    EXPECT_TRUE(ui_.problems.empty());

    // February has no 31st day: the result stays Rejected and the problem names Data0 as its
    // control.
    type(f.Data0, "31.02.2025");
    f.setResult(QDialog::Rejected);
    f.MemoButClick();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    ASSERT_FALSE(ui_.problems.empty());
    EXPECT_EQ(ui_.problems.back().control, f.Data0);
    EXPECT_EQ(ui_.problems.back().text, "Data incorecta!");
}

TEST_F(FormulareTest, EveryInputIsNamedByItsLabel) {
    TFormulareF f;
    f.show();
    // Four inputs are expected, each named by the label beside it.
    labels_test::ExpectInputsNamedByLabels(&f, 4);
}

}  // namespace
