// The births' communications driven from the birth window as a clerk would: the
// period, the list, the print dialog's range, order and act-number filter, and the
// summary sheet with and without its template.
#include "registers/register_support.h"

#include "registers/births/birth_register.h"
#include "registers/births/gui/comunicari.h"
#include "registers/births/gui/nasteri_window.h"
#include "registers/common/gui/period_dialog.h"

#include "controls/date_edit.h"
#include "core/gui/scripted_ui.h"
#include "core/office_settings.h"
#include "core/services.h"
#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/gui/listare.h"
#include "documents/template_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::births;

namespace {

// Each test runs over a register holding act 300 dated 28 December last year, acts 11 to 14 dated
// 2 to 5 January and act 15 dated 1 February; ui_ stands in for the clerk, answering each dialog
// through onDialog and keeping the problems, messages and opened files the code reports.
class CommunicationsTest : public registers_test::RegisterFixture {
protected:
    // Widgets need a QApplication and Qt allows one per process, so one is made only when none
    // exists; argc and argv are static because QApplication keeps referring to them for its whole
    // life.
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "registers_gui_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }

    void SetUp() override {
        RegisterFixture::SetUp();
        const int y = thisYear();
        // Nr. crt. 1 is last year's act 300, read from the archive; 2..5 are acts 11..14.
        seed(300, QDate(y - 1, 12, 28));
        // The day is nr - 9, so act 11 falls on 2 January and act 14 on 5 January, all inside the
        // period the dialog picks.
        for (int nr = 11; nr <= 14; ++nr) seed(nr, QDate(y, 1, nr - 9));
        seed(15, QDate(y, 2, 1));  // after the period
        // The office values are read, changed and stored back, so the fields set nowhere here keep
        // their values; the summary sheet test expects these three in its cells.
        OfficeValues office = OfficeSettings::Read();
        office.judet = "BRASOV";
        office.consiliul = "MUNICIPIUL BRASOV";
        office.ofiter = "POPA ELENA";
        OfficeSettings::Store(office);
        ExportXLSModel().shellPauseMs = 0;
    }

    // Every act is added through BirthWriter for this year's register, whatever its date; a
    // refused save is reported with the writer's error text.
    static void seed(qint64 number, const QDate& date) {
        const WriteResult r = BirthWriter().add(registers_test::BirthAct(1, number, date), thisYear());
        ASSERT_TRUE(r.saved) << r.error.toStdString();
    }

    // Opens the communications of the period from the window's menu; `inList` runs
    // while the list window is open, `inPrintDialog` each time the print dialog opens.
    void openCommunications(TFNasteri& w, std::function<void(TForm25&)> inList,
                            std::function<void(TForm35&)> inPrintDialog = {}) {
        const int y = thisYear();
        w.listare().printerInstalled = [] { return true; };  // the preview shows what would print
        // The handler tells the dialogs apart by identity: the period dialog is given 20 December
        // last year to 10 January and accepted, the list and the print dialog hand over to the
        // callbacks, and every print preview appends the act number of the job it shows to
        // printed.
        ui_.onDialog = [&, inList, inPrintDialog](QDialog* d) {
            if (d == w.periodDialog()) {
                w.periodDialog()->DeLa->setDate(QDate(y - 1, 12, 20));
                w.periodDialog()->PanaLa->setDate(QDate(y, 1, 10));
                w.periodDialog()->AlesB->click();
            } else if (d == w.Comunicari) {
                inList(*w.Comunicari);
            } else if (d == w.Comunicari->Form35 && inPrintDialog) {
                inPrintDialog(*w.Comunicari->Form35);
            } else if (qobject_cast<QPrintPreviewDialog*>(d)) {
                printed << actNumber(w.listare().lastJob());
            }
            return d->result();
        };
        // The whole chain runs before the trigger returns: the period dialog, then the list, and
        // the print dialog from inside the list.
        w.ComunicariItem->trigger();
    }

    // The act number of a previewed communication: its five digit cells.
    static QString actNumber(const PrintJob& job) {
        // The five cells n11 to n15 of the first page are joined and passed through toInt, which
        // drops leading zeros: cells 0, 0, 0, 1, 3 give "00013" and then "13". Empty or
        // non-numeric cells make the result "0".
        QString digits;
        for (int i = 1; i <= 5; ++i) digits += job.pages.at(0).text(QStringLiteral("n1%1").arg(i));
        return QString::number(digits.toInt());
    }

    // setCurrentText on a combo box that is not editable only selects an item whose text matches
    // exactly, so a misspelt order or parity leaves the previous choice in place.
    static void choose(TForm35& d, int first, int last, const char* order, const char* parity) {
        d.Pag1->setText(QString::number(first));
        d.Pag2->setText(QString::number(last));
        d.Ordine->setCurrentText(QString::fromLatin1(order));
        d.NrAct->setCurrentText(QString::fromLatin1(parity));
    }

    ScriptedUi ui_;
    // Act numbers in the order their previews opened; each case clears it before printing.
    QStringList printed;
};

TEST_F(CommunicationsTest, TheRangeOrderAndActNumberFilterChooseWhichCommunicationsPrint) {
    TFNasteri w;
    // Counts the openings of the print dialog; the list callback opens it twice, once per click of
    // SBut2.
    int opened = 0;
    openCommunications(
        w,
        [&](TForm25& list) {
            // Five communications: act 300 from last year and acts 11 to 14; act 15 lies after 10
            // January.
            EXPECT_EQ(list.TotalNr->text(), "5");
            EXPECT_EQ(list.DBGrid1->item(0, 3)->text(), "300");
            EXPECT_TRUE(list.SBut2->isEnabled());
            list.SBut2->click();
            list.DBGrid1->selectRow(1);
            list.SBut2->click();
            EXPECT_EQ(list.DBGrid1->currentRow(), 1);  // back on the row it stood on
        },
        [&](TForm35& d) {
            // The first opening tries the print choices; the second checks they were put back.
            if (opened++ == 0) {
                // Each opening starts from the whole list, page 1, ascending, every number.
                EXPECT_EQ(d.TotalCom->text(), "5");
                EXPECT_EQ(d.Pag1->text(), "1");
                EXPECT_EQ(d.Pag2->text(), "5");
                EXPECT_EQ(d.ComboBox1->currentText(), "1");
                // With ArataPag checked each print goes to a preview, which is what fills printed.
                d.ArataPag->setChecked(true);
                // Nr. crt. 3 to 5 are acts 12, 13 and 14, so descending prints 14, 13, 12 and the
                // even filter keeps 14 and 12; nr. crt. 1 and 2 are acts 300 and 11.
                const struct {
                    int first, last;
                    const char* order;
                    const char* parity;
                    QStringList acts;
                } cases[] = {
                    {3, 5, "descrescatoare", "indiferent", {"14", "13", "12"}},
                    {3, 5, "descrescatoare", "par", {"14", "12"}},
                    {1, 2, "crescatoare", "impar", {"11"}},        // 300 is even
                    {1, 2, "crescatoare", "indiferent", {"300", "11"}},  // 300 from the archive
                };
                for (const auto& c : cases) {
                    printed.clear();
                    choose(d, c.first, c.last, c.order, c.parity);
                    d.ListB->click();
                    EXPECT_EQ(printed, c.acts) << c.first << ".." << c.last << " " << c.order << " " << c.parity;
                }
                // Moving all three combo boxes off their first item lets the second opening show
                // that each is reset to index 0.
                d.ComboBox1->setCurrentIndex(2);
                d.Ordine->setCurrentIndex(1);
                d.NrAct->setCurrentIndex(2);
                return;
            }
            EXPECT_EQ(d.ComboBox1->currentIndex(), 0);
            EXPECT_EQ(d.Ordine->currentIndex(), 0);
            EXPECT_EQ(d.NrAct->currentIndex(), 0);

            // A range outside the list is refused on Pag1 and prints nothing.
            printed.clear();
            // Only five communications exist, so the range 4 to 6 ends past the list.
            choose(d, 4, 6, "crescatoare", "indiferent");
            d.ListB->click();
            ASSERT_EQ(ui_.problems.size(), 1u);
            EXPECT_EQ(ui_.problems[0].text, "Ati ales gresit intervalul pagini de listat!");
            EXPECT_EQ(ui_.problems[0].control, d.Pag1);
            EXPECT_TRUE(printed.isEmpty());

            // Straight to the printer: both pages of act 13, duplex.
            const QString pdf = QString::fromStdString((tmp_.path() / "comunicare.pdf").string());
            // With printFile set, a print without preview is written to this PDF, which the test
            // then finds on disk.
            w.listare().printFile = pdf;
            d.ArataPag->setChecked(false);
            choose(d, 4, 4, "crescatoare", "indiferent");
            // Nr. crt. 4 is act 13; the third ComboBox1 item gives the two-page duplex job checked
            // below.
            d.ComboBox1->setCurrentIndex(2);
            d.ListB->click();
            EXPECT_TRUE(QFile::exists(pdf));
            EXPECT_EQ(w.listare().lastJob().pages.size(), 2u);
            EXPECT_TRUE(w.listare().lastJob().duplex);
            EXPECT_EQ(actNumber(w.listare().lastJob()), "13");
        });
    EXPECT_EQ(opened, 2);
}

TEST_F(CommunicationsTest, TheSummarySheetNamesAMissingTemplateAndOtherwiseListsThePeriod) {
    TFNasteri w;
    openCommunications(w, [&](TForm25& list) {
        ASSERT_TRUE(list.SBut1->isEnabled());
        // With no ListCom.xlsx in the data folder, SBut1 only shows a message naming the file and
        // opens nothing.
        list.SBut1->click();
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].title, "Centralizator Comunicari");
        EXPECT_TRUE(ui_.messages[0].text.contains("ListCom.xlsx")) << ui_.messages[0].text.toStdString();
        EXPECT_TRUE(ui_.opened.isEmpty());

        // Once the template is extracted to the path the message named, the same click writes and
        // opens the summary.
        ExtractTemplate("ListCom", "MODEL", QDir(workspace().dataDir).filePath("ListCom.xlsx"));
        list.SBut1->click();
        ASSERT_EQ(ui_.opened.size(), 1u);
    });
    // The second click added no message of its own.
    EXPECT_EQ(ui_.messages.size(), 1u);

    XlsxSheet sheet;
    sheet.open(ui_.opened.at(0));
    const int y = thisYear();
    EXPECT_EQ(sheet.cellText(1, 1), QString::fromUtf8("Județul BRASOV"));
    EXPECT_EQ(sheet.cellText(2, 1), QString::fromUtf8("Primăria MUNICIPIUL BRASOV"));
    EXPECT_EQ(sheet.cellText(4, 1), "Data: " + QDate::currentDate().toString("dd.MM.yyyy"));
    // Row 8 states the period chosen in the period dialog, with both years.
    EXPECT_EQ(sheet.cellText(8, 1), QStringLiteral("din perioada 20.12.%1 - 10.01.%2").arg(y - 1).arg(y));
    EXPECT_EQ(sheet.cellText(10, 2), QString::fromUtf8("Comunicări întocmite: 5"));
    QStringList numbers;
    // Rows 13 to 17 hold the five communications; column 1 is the nr. crt. and column 4 the act
    // number, so act 300 comes first as nr. crt. 1.
    for (int r = 13; r < 18; ++r) numbers << sheet.cellText(r, 1) + ":" + sheet.cellText(r, 4);
    EXPECT_EQ(numbers, QStringList({"1:300", "2:11", "3:12", "4:13", "5:14"}));
    EXPECT_EQ(sheet.cellText(13, 2), "POPESCU ANDREI");
    // Column 5 of act 300's row holds DayNumber of its date, 28 December last year, not a
    // formatted date.
    EXPECT_EQ(sheet.cellText(13, 5), QString::number(DayNumber(QDate(y - 1, 12, 28))));
    EXPECT_EQ(sheet.cellText(18, 1), "");  // the model row is gone
    // Row 20 carries the officer stored in SetUp.
    EXPECT_EQ(sheet.cellText(20, 2), "POPA ELENA");
}

TEST_F(CommunicationsTest, AnEmptyPeriodLeavesNothingToPrintOrSum) {
    TFNasteri w;
    // LoadList is called directly, with no dialogs, over a January of 2001 that no seeded act
    // falls in; with the list empty both buttons stay disabled.
    w.Comunicari->LoadList(QDate(2001, 1, 1), QDate(2001, 1, 31));
    EXPECT_EQ(w.Comunicari->TotalNr->text(), "0");
    EXPECT_FALSE(w.Comunicari->SBut1->isEnabled());
    EXPECT_FALSE(w.Comunicari->SBut2->isEnabled());
}

TEST_F(CommunicationsTest, EnterMovesThroughThePrintDialogAndPrintsFromThePageChoice) {
    TForm35 d;
    std::vector<int> asked;
    // The print callback replaces the real printing and keeps only the positions asked for.
    d.print = [&](const std::vector<int>& order, int, ActParity, bool) { asked = order; };
    // A count of 3 makes pages 2 to 3 a valid range.
    d.setCount(3);
    // The dialog is shown so focus and key presses reach its widgets.
    d.show();
    d.Pag1->setText("2");
    d.Pag2->setText("3");
    d.Pag1->setFocus();
    // Return in Pag1 only moves focus to Pag2; nothing prints yet.
    QTest::keyClick(d.Pag1, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.Pag2);
    EXPECT_TRUE(asked.empty());
    d.ComboBox1->setFocus();
    // Return in ComboBox1 prints, asking for positions 2 and 3 from the range typed.
    QTest::keyClick(d.ComboBox1, Qt::Key_Return);
    EXPECT_EQ(asked, std::vector<int>({2, 3}));
}

}  // namespace
