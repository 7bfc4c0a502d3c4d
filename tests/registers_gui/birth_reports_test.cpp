// The birth window's reports as a clerk runs them from "Rapoarte / Listari": the two
// extracts from small templates, the births-abroad report, the two period lists, and
// what a missing template does.
#include "registers/register_support.h"

#include "registers/births/birth_register.h"
#include "registers/births/birth_reports.h"
#include "registers/births/gui/extras_nastere.h"
#include "registers/births/gui/nasteri_window.h"
#include "registers/births/gui/rap_strain.h"
#include "registers/common/gui/multilingual_extract_dialog.h"
#include "registers/common/gui/period_dialog.h"

#include "controls/date_edit.h"
#include "core/gui/scripted_ui.h"
#include "core/settings.h"
#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/template_store.h"

#include "core/qt_app_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::births;
using registers_test::BirthAct;

namespace {

// Dates are typed into the dialogs and looked for in the reports as day.month.year.
QString dmy(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

class BirthReportsTest : public registers_test::RegisterFixture {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }

    // SetUp puts the report templates in the data folder; the missing-template test relies on this
    // when it removes them one at a time.
    void SetUp() override {
        RegisterFixture::SetUp();
        // A pause of zero keeps the export from waiting when it hands a file over.
        ExportXLSModel().shellPauseMs = 0;
        ExportTemplates();
    }

    // A failed write is reported but the test goes on with whatever CRT came back.
    qint64 seed(const ActRecord& act) {
        const WriteResult r = BirthWriter().add(act, thisYear());
        EXPECT_TRUE(r.saved) << r.error.toStdString();
        return r.crt;
    }

    // The window opened on the current year, as the clerk leaves it.
    void open(TFNasteri& w) {
        // Every dialog that opens while the window shows is rejected, so each test starts from the
        // window alone.
        ui_.onDialog = [](QDialog*) { return int(QDialog::Rejected); };
        w.NasteriShow();
    }

    // The clerk's answer to the period dialog.
    std::function<int(QDialog*)> choosePeriod(TFNasteri& w, const QDate& from, const QDate& to) {
        // The window is captured by reference, so the answer must not outlive it; any dialog other
        // than the period dialog keeps its own result.
        return [&w, from, to](QDialog* d) {
            if (d == w.periodDialog()) {
                w.periodDialog()->DeLa->setText(dmy(from));
                w.periodDialog()->PanaLa->setText(dmy(to));
                w.periodDialog()->AlesB->click();
            }
            return d->result();
        };
    }

    // Names are taken relative to the data folder and any earlier file is truncated; the ASSERT
    // leaves only this helper early, not the test.
    static void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(QDir(workspace().dataDir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QString readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // Column `column` of the sheet from row `first` down to the first empty cell.
    static QStringList sheetColumn(const QString& path, int first, int column) {
        XlsxSheet sheet;
        sheet.open(path);
        QStringList values;
        for (int r = first; !sheet.cellText(r, column).isEmpty(); ++r) values << sheet.cellText(r, column);
        return values;
    }

    ScriptedUi ui_;
};

TEST_F(BirthReportsTest, ExtractsFillTheirTemplatesWithTheActAndTheClerksValues) {
    const int y = thisYear();
    // NRDET "A" on act 657 is expected to print as "657A" in the extract.
    ActRecord abroad = BirthAct(1, 657, QDate(y, 1, 9)).set("NRDET", "A").set("CSEX", "FEMININ");
    abroad.set("CLOC", "ROMA").set("CJUD", "ITALIA").set("CTARA", "ITALIA");
    const qint64 crt = seed(abroad);
    MentionStore(BirthRegister().current, 2).add(crt, QDate(y, 1, 20), QStringLiteral("CASATORIT"));
    const QString code = abroad.text("CCNP");
    // The template's placeholders are expected to give the act, the typed number without its
    // leading zeros, the addressee and, from the backquoted ones, the code's first two characters
    // and its last.
    writeFile(QStringLiteral("ExtrasN.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\r\n"
                                             "\\pard [NUMEP] nr [NROUT] catre [CATRE] act [NRACT]\\par\r\n"
                                             "cnp `A`B`M\\par\r\n"
                                             "[MENTIUNE]\\par\r\n"
                                             "}\r\n");
    // A data folder copied from Windows may spell the file in capitals.
    QFile::remove(dataPath(QStringLiteral("ExtrasNM.rtf")));
    // With the lower-case file removed only this capitalised copy exists, so the print below shows
    // the template is found whatever the case of its name.
    writeFile(QStringLiteral("EXTRASNM.RTF"), "{\\rtf1\\ansi\r\n"
                                              "\\pard [SERVICIU] [CSEX] [MENTIUNE] .1..2..3..4..5..6..7..8.\\par\r\n"
                                              "}\r\n");
    TFNasteri w;
    open(w);
    ASSERT_TRUE(w.selectCrt(crt));

    // One answer serves both extracts, told apart by dialog: the extract gets number 0012 and an
    // addressee, the multilingual one a service and no preview.
    ui_.onDialog = [&w](QDialog* d) {
        if (d == w.extractDialog()) {
            w.extractDialog()->NrOut->setText(QStringLiteral("0012"));
            w.extractDialog()->Catre->setText(QStringLiteral("POLITIA SIBIU"));
            w.extractDialog()->ListeazaB->click();
        } else if (d == w.multilingualDialog()) {
            w.multilingualDialog()->Serviciu->setText(QStringLiteral("PRIMARIA SIBIU"));
            w.multilingualDialog()->PreviewCheck->setChecked(false);
            w.multilingualDialog()->ListeazaB->click();
        }
        return d->result();
    };
    w.ExtrasClick();
    // The extract is opened once, from the temporary folder, under a name beginning with ExtNas.
    ASSERT_EQ(ui_.opened.size(), 1) << ui_.shown.join('\n').toStdString();
    EXPECT_TRUE(ui_.opened[0].startsWith(workspace().tempDir + QStringLiteral("/ExtNas")));
    // The file is read as raw RTF, so the checks compare the RTF source, line ends and "\par"
    // included.
    const QString extract = readFile(ui_.opened[0]);
    EXPECT_TRUE(extract.contains(QStringLiteral("POPESCU ANDREI nr 12 catre POLITIA SIBIU act 657A"))) << extract.toStdString();
    EXPECT_TRUE(extract.contains(QStringLiteral("cnp ") + code.left(2) + code.right(1)));
    // Born abroad: the transcription is the first numbered line, the mention the second.
    const QString transcribed = QStringLiteral("1) %1: ACT TRANSCRIS;").arg(dmy(QDate(y, 1, 9)));
    const QString married = QStringLiteral("2) %1: CASATORIT;").arg(dmy(QDate(y, 1, 20)));
    // The transcription line carries the act's date and the mention its own date, with the
    // paragraph break between them.
    EXPECT_TRUE(extract.contains(transcribed + QStringLiteral("\\par\r\n") + married)) << extract.toStdString();
    // The addressee typed in the dialog is remembered under VARIABILE/CATREN for the next extract.
    EXPECT_EQ(ReadIni(QStringLiteral("VARIABILE"), QStringLiteral("CATREN")), QStringLiteral("POLITIA SIBIU"));

    w.ExtrasMultilingvClick();
    ASSERT_EQ(ui_.printed.size(), 1);  // no preview: straight to the printer
    EXPECT_EQ(ui_.printed[0], workspace().appDir + QStringLiteral("/ExtrNM0.rtf"));
    // FEMININ appears as F, and the mentions are joined into one sentence ending with today's
    // date.
    EXPECT_TRUE(readFile(ui_.printed[0])
                    .contains(QStringLiteral("PRIMARIA SIBIU F ACT TRANSCRIS; CASATORIT. ") +
                              QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))));

    // The next multilingual extract, of any register, proposes the same service and choice.
    QString proposed;
    bool preview = true;
    // This answer only reads what the dialog proposes and returns without clicking, so nothing
    // more is printed.
    ui_.onDialog = [&](QDialog* d) {
        proposed = w.multilingualDialog()->Serviciu->text();
        preview = w.multilingualDialog()->PreviewCheck->isChecked();
        return d->result();
    };
    w.ExtrasMultilingvClick();
    EXPECT_EQ(proposed, QStringLiteral("PRIMARIA SIBIU"));
    EXPECT_FALSE(preview);
    EXPECT_EQ(ui_.printed.size(), 1u);
}

TEST_F(BirthReportsTest, ExtractDialogRefusesWithoutAddresseeOrNumberAndRemembersNothing) {
    // A stored address is set first so the end of the test can show the refused dialog did not
    // overwrite it.
    WriteIni(QStringLiteral("VARIABILE"), QStringLiteral("ADRESA"), QStringLiteral("STR. UNIRII 1"));
    TExtrasNF dialog;
    const struct {
        const char* nrOut;
        const char* catre;
        QWidget* control;
        const char* message;
    } cases[] = {
        {"12", "  ", dialog.Catre, "Lipseste Destinatarul!"},
        {"000", "POLITIA", dialog.NrOut, "Lipseste numarul de iesire!"},
    };
    for (const auto& c : cases) {
        ui_.problems.clear();
        ui_.onDialog = [&](QDialog*) {
            // A new address is typed every time, yet the stored ADRESA stays as it was after both
            // refusals.
            dialog.Edit3->setText(QStringLiteral("STR. NOUA 2"));
            dialog.NrOut->setText(QLatin1String(c.nrOut));
            dialog.Catre->setText(QLatin1String(c.catre));
            dialog.ListeazaB->click();
            return dialog.result();
        };
        EXPECT_FALSE(dialog.VreaListareExtrasNastere()) << c.message;
        ASSERT_EQ(ui_.problems.size(), 1u) << c.message;
        EXPECT_EQ(ui_.problems[0].text, QLatin1String(c.message));
        EXPECT_EQ(ui_.problems[0].control, c.control) << c.message;
    }
    EXPECT_EQ(ReadIni(QStringLiteral("VARIABILE"), QStringLiteral("ADRESA")), QStringLiteral("STR. UNIRII 1"));
    EXPECT_EQ(ReadIni(QStringLiteral("VARIABILE"), QStringLiteral("CATREN")), QString());
}

TEST_F(BirthReportsTest, MissingTemplateIsNamedAndNothingIsWrittenOrRemembered) {
    const int y = thisYear();
    // The act is abroad and has a maternity certificate inside the period, so every report would
    // have something to list and the only message can be the missing template.
    seed(BirthAct(1, 1, QDate(y, 1, 3)).set("CTARA", "ITALIA").set("CCNR", "77").set("CCDATA", QDate(y, 1, 2)));
    WriteIni(QStringLiteral("VARIABILE"), QStringLiteral("CATREN"), QStringLiteral("PRIMARIA"));
    TFNasteri w;
    open(w);
    const QDate from(y - 1, 12, 1), to(y, 1, 31);
    const struct {
        const char* file;
        const char* title;
        std::function<void()> run;
    } cases[] = {
        {"ExtrasN.rtf", "Extras de nastere", [&] { w.ExtrasClick(); }},
        {"ExtrasNM.rtf", "Extras Nastere", [&] { w.ExtrasMultilingvClick(); }},
        {"CenNasPS.xlsx", "Parinti straini", [&] { w.ParintiStrainiClick(); }},
        {"BordConst.xlsx", "Borderou", [&] { w.BorderouClick(); }},
        {"ModelNS.xlsx", "Nasteri in strainatate", [&] { w.StrainatateClick(); }},
    };
    for (const auto& c : cases) {
        // The remove must succeed, confirming SetUp had put this template in place before the
        // report is run.
        ASSERT_TRUE(QFile::remove(dataPath(QLatin1String(c.file)))) << c.file;
        ui_.messages.clear();
        QStringList dialogs;
        const auto period = choosePeriod(w, from, to);
        ui_.onDialog = [&](QDialog* d) {
            dialogs << d->objectName();
            if (d == w.abroadReport()) {
                w.abroadReport()->dela->setText(dmy(from));
                w.abroadReport()->panala->setText(dmy(to));
                w.abroadReport()->ExportB->click();
                // The abroad report is rejected after its export attempt so the run ends; the
                // period dialogs are answered by choosePeriod instead.
                return int(QDialog::Rejected);
            }
            return period(d);
        };
        c.run();
        ASSERT_EQ(ui_.messages.size(), 1u) << c.file;
        EXPECT_EQ(ui_.messages[0].title, QLatin1String(c.title));
        // The message names the missing file under the "Date" folder and uses "\r" as its line
        // breaks.
        EXPECT_EQ(ui_.messages[0].text,
                  QStringLiteral("\rNu exista fisierul model Date\\") + QLatin1String(c.file) + QStringLiteral("!\rActualizati programul !"));
        // The extract dialogs do not open for a document that cannot be made.
        EXPECT_FALSE(dialogs.contains(QStringLiteral("TExtrasNF")) || dialogs.contains(QStringLiteral("TExtrasM"))) << c.file;
    }
    // No report reached a viewer or the printer, no temporary file was left, and the remembered
    // addressee is unchanged.
    EXPECT_TRUE(ui_.opened.isEmpty());
    EXPECT_TRUE(ui_.printed.isEmpty());
    EXPECT_TRUE(QDir(workspace().tempDir).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ReadIni(QStringLiteral("VARIABILE"), QStringLiteral("CATREN")), QStringLiteral("PRIMARIA"));
}

TEST_F(BirthReportsTest, BirthsAbroadAcrossNewYearByNumberByDateAndExported) {
    const int y = thisYear();
    const qint64 ten = seed(BirthAct(1, 10, QDate(y, 1, 3)).set("CTARA", "ITALIA"));
    // Act 9's birth date of 2 January 1900 is expected to show as "-".
    seed(BirthAct(1, 9, QDate(y, 1, 4)).set("CTARA", "SPANIA").set("CANUL", 1900).set("CLUNA", 1).set("CZIUA", 2));
    seed(BirthAct(1, 400, QDate(y - 1, 12, 28)).set("CTARA", "FRANTA"));
    // Act 11 has no foreign country and act 12 falls before the period, so neither may be listed.
    seed(BirthAct(1, 11, QDate(y, 1, 5)));                              // born in Romania
    seed(BirthAct(1, 12, QDate(y - 1, 11, 1)).set("CTARA", "GRECIA"));  // before the period
    const CertificateStore certificates(BirthRegister().current);
    certificates.add(ten, QStringLiteral("N"), 5, QDate(y, 1, 10));
    certificates.add(ten, QStringLiteral("N"), 6, QDate(y, 1, 11));

    TFNasteri w;
    open(w);
    TRapNStrain& r = *w.abroadReport();
    auto column = [&r](int c) {
        QStringList values;
        for (int row = 0; row < r.Grid->rowCount(); ++row) values << r.Grid->item(row, c)->text();
        return values;
    };
    // Everything is read inside the dialog's answer, while the report is open, and checked after
    // it closes.
    QStringList byNumber, byDate, numberAgain, certificateDates, birthDates, oneDay;
    QString count, selected;
    ui_.onDialog = [&](QDialog*) {
        r.dela->setText(dmy(QDate(y - 1, 12, 15)));
        r.panala->setText(dmy(QDate(y, 1, 31)));
        byNumber = column(1);
        count = r.TotRec->text();
        certificateDates = column(12);
        birthDates = column(6);
        // Row 0 is act 9 before the sort, so the selected act checked after sorting shows the
        // selection follows the act, not the row.
        r.Grid->setCurrentCell(0, 0);  // act 9
        r.SortByColumn(6);             // "Data nasterii" orders by the act date
        byDate = column(1);
        selected = r.Grid->item(r.Grid->currentRow(), 1)->text();
        r.SortByColumn(1);
        numberAgain = column(1);
        // The export is taken after sorting back by number, so the sheet below must match
        // byNumber.
        r.ExportB->click();
        // Changing the dates after the export refilters the grid at once, to act 10's two rows of
        // 3 January.
        r.dela->setText(dmy(QDate(y, 1, 3)));
        r.panala->setText(dmy(QDate(y, 1, 3)));
        oneDay = column(1);
        return int(QDialog::Accepted);
    };
    w.StrainatateClick();

    // Act 10 appears once per certificate; numeric order puts 9 before 10 and 400 last, where text
    // order would put "9" last.
    EXPECT_EQ(byNumber, (QStringList{"9", "10", "10", "400"}));  // by number, not as text
    EXPECT_EQ(count, QStringLiteral("Numar nasteri: 4"));
    EXPECT_EQ(certificateDates, (QStringList{"-", dmy(QDate(y, 1, 10)), dmy(QDate(y, 1, 11)), "-"}));
    EXPECT_EQ(birthDates[0], QStringLiteral("-"));  // a date of early 1900 is no date
    // Act 10's birth date is expected three days before its act date of 3 January.
    EXPECT_EQ(birthDates[1], dmy(QDate(y, 1, 3).addDays(-3)));
    // By act date: 400 of 28 December, then act 10 of 3 January, then act 9 of 4 January.
    EXPECT_EQ(byDate, (QStringList{"400", "10", "10", "9"}));
    EXPECT_EQ(selected, QStringLiteral("9"));
    EXPECT_EQ(numberAgain, byNumber);
    EXPECT_EQ(oneDay, (QStringList{"10", "10"}));

    ASSERT_EQ(ui_.opened.size(), 1);
    EXPECT_EQ(sheetColumn(ui_.opened[0], 6, 3), byNumber);
    XlsxSheet sheet;
    sheet.open(ui_.opened[0]);
    // The sheet's heading names the period as it was at the moment of the export, not the later
    // single day.
    EXPECT_EQ(sheet.cellText(2, 1),
              QStringLiteral("transcrise in perioada %1 - %2").arg(dmy(QDate(y - 1, 12, 15)), dmy(QDate(y, 1, 31))));
}

// A damaged workbook template is told to the clerk; the report stays usable.
TEST_F(BirthReportsTest, ADamagedWorkbookTemplateIsToldAndTheExportButtonComesBack) {
    seed(BirthAct(1, 10, QDate(thisYear(), 1, 3)).set("CTARA", "ITALIA"));
    // The template holds a few bytes that are not a workbook, so the export fails while reading
    // it.
    writeFile(QLatin1String(kAbroadTemplate), "PK\x03\x04 not a workbook");
    TFNasteri w;
    open(w);
    TRapNStrain& r = *w.abroadReport();
    bool enabledAfter = false;
    ui_.onDialog = [&](QDialog*) {
        r.dela->setText(dmy(QDate(thisYear(), 1, 1)));
        r.panala->setText(dmy(QDate(thisYear(), 1, 31)));
        r.ExportB->click();
        // The button's state is read right after the failed click, while the report is still open.
        enabledAfter = r.ExportB->isEnabled();
        return int(QDialog::Accepted);
    };
    w.StrainatateClick();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, QStringLiteral("Nasteri in strainatate"));
    // The failure comes as one error message titled with the report's name, and nothing is opened.
    EXPECT_EQ(ui_.messages[0].kind, int(mkError));
    EXPECT_TRUE(enabledAfter);
    EXPECT_TRUE(ui_.opened.isEmpty());
}

TEST_F(BirthReportsTest, PeriodListsReadBothTableSets) {
    const int y = thisYear();
    WriteIni(QStringLiteral("SETARI"), QStringLiteral("CONSILIUL"), QStringLiteral("SIBIU"));
    seed(BirthAct(1, 1, QDate(y, 1, 3)).set("TCETAT", "MOLDOVENEASCA"));
    // Act 2 has both citizenships blank and must not count as having foreign parents.
    seed(BirthAct(1, 2, QDate(y, 1, 4)).set("TCETAT", "").set("MCETAT", ""));  // not given: not foreign
    // Acts 3 and 5 are dated last year and acts 1 and 4 this year, so each list must read both
    // years' acts.
    seed(BirthAct(1, 3, QDate(y - 1, 12, 20)).set("MCETAT", "ITALIANA").set("TCETAT", " romana "));
    seed(BirthAct(1, 4, QDate(y, 1, 5)).set("CCNR", "77").set("CCDATA", QDate(y, 1, 2)));
    seed(BirthAct(1, 5, QDate(y - 1, 12, 30)).set("CCNR", "66").set("CCDATA", QDate(y - 1, 12, 29)));
    TFNasteri w;
    open(w);
    const QDate from(y - 1, 12, 1), to(y, 1, 31);
    const QString period = dmy(from) + QStringLiteral(" - ") + dmy(to);

    ui_.onDialog = choosePeriod(w, from, to);
    w.ParintiStrainiClick();
    ASSERT_EQ(ui_.opened.size(), 1);
    // Acts 3 and 1 are listed, oldest first.
    EXPECT_EQ(sheetColumn(ui_.opened[0], 9, 2), (QStringList{"3", "1"}));
    EXPECT_EQ(sheetColumn(ui_.opened[0], 9, 9), (QStringList{"ITALIANA", "ROMÂNA"}));
    XlsxSheet sheet;
    sheet.open(ui_.opened[0]);
    // The heading is built from SETARI/CONSILIUL set at the start of the test.
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("CONSILIUL LOCAL SIBIU - Serviciul de Orvelin"));
    EXPECT_EQ(sheet.cellText(5, 1), QStringLiteral("din perioada ") + period);
    sheet.close();

    w.BorderouClick();
    ASSERT_EQ(ui_.opened.size(), 2);
    // Certificate 66 of 29 December comes before 77 of 2 January, even though act 4 comes before
    // act 5 by number.
    EXPECT_EQ(sheetColumn(ui_.opened[1], 9, 2), (QStringList{"66", "77"}));  // by certificate date
    sheet.open(ui_.opened[1]);
    EXPECT_EQ(sheet.cellText(6, 1), QStringLiteral("din perioada ") + period);
    sheet.close();

    // A period without maternity certificates says so and opens nothing.
    ui_.onDialog = choosePeriod(w, QDate(y - 1, 6, 1), QDate(y - 1, 6, 30));
    w.BorderouClick();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, QStringLiteral("Borderou"));
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("Nu exista niciun Act constatator in perioada aleasa!"));
    // The count of opened files is still two: the empty period produced nothing.
    EXPECT_EQ(ui_.opened.size(), 2);
}

}  // namespace
