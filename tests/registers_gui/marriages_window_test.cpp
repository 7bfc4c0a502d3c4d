// The marriage register window, its act editor and its papers, driven as a clerk
// would through the seam, over a small register.
#include "registers/register_support.h"

#include "registers/common/gui/period_dialog.h"
#include "registers/marriages/gui/add_casatorie.h"
#include "registers/marriages/gui/casatorie_window.h"
#include "registers/marriages/marriage_register.h"

#include "controls/cnp_edit.h"
#include "controls/date_edit.h"
#include "core/gui/scripted_ui.h"
#include "core/scans.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/template_store.h"

#include "core/qt_app_support.h"

#include <QApplication>
#include <QAction>
#include "documents/gui/listare.h"
#include "registers/common/gui/certificate_dialog.h"
#include "registers/common/gui/multilingual_extract_dialog.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::marriages;
using registers_test::MakeCnp;

namespace {

// An act that passes every check: two Romanian spouses with their codes.
ActRecord MarriageAct(qint64 number, const QDate& actDate) {
    // NRINREG is 7000 plus the act number, so acts 1 and 2 carry 7001 and 7002, the values the
    // extract test looks for. Each spouse code takes the number modulo 1000 as its serial, so act
    // 3 gets serial 3 in both codes.
    ActRecord a = NewMarriageAct("BRASOV", "BRASOV", actDate);
    a.set("VOLUM", 1).set("NR", number).set("NRINREG", 7000 + number);
    a.set("MNUME", "POPESCU").set("MPRENUME", "ION").set("MCNP", MakeCnp(1, QDate(1990, 5, 1), int(number % 1000)));
    a.set("FNUME", "IONESCU").set("FPRENUME", "MARIA").set("FCNP", MakeCnp(2, QDate(1992, 3, 4), int(number % 1000)));
    // The stored birth dates match the dates encoded in the two codes, so the act passes any check
    // that compares a code with its birth date.
    SetSpouseBirthDate(a, Spouse::Husband, QDate(1990, 5, 1));
    SetSpouseBirthDate(a, Spouse::Wife, QDate(1992, 3, 4));
    a.set("MCETAT", "ROMANA").set("FCETAT", "ROMANA").set("MNUMEF", "POPESCU").set("FNUMEF", "POPESCU");
    return a;
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing paper makes the
// later contains() checks fail instead of throwing.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ui_ is the seam for every test here: a test sets onDialog to act inside each dialog the window
// opens and mesajAnswers to answer its questions, then reads the problems, messages and opened or
// printed files that ui_ recorded.
class MarriageWindowTest : public registers_test::RegisterFixture {
protected:
    // Widgets cannot be built without a QApplication, so one is ensured once for the whole suite
    // before any test makes a window.
    static void SetUpTestSuite() { EnsureQtApplication(); }

    // Writes each (number, date) pair through MarriageWriter into this year's register and returns
    // the new crts in the order given. Tests then index the result, as in crts[1], to select a
    // particular act.
    std::vector<qint64> seed(std::initializer_list<std::pair<qint64, QDate>> acts) {
        std::vector<qint64> crts;
        for (const auto& [number, date] : acts) {
            // A failed save is reported with the writer's error text but the loop goes on, so one
            // bad act does not hide the others.
            const WriteResult r = MarriageWriter().add(MarriageAct(number, date), thisYear());
            EXPECT_TRUE(r.saved) << r.error.toStdString();
            crts.push_back(r.crt);
        }
        return crts;
    }

    // Runs `clerk` inside the editor when the window opens it.
    void whenEditorOpens(TCasatorieF& w, std::function<void(TAddCasatorie&)> clerk) {
        // The handler captures the window by reference, so it is valid only while that window
        // lives. Setting it replaces any earlier onDialog. A dialog other than the editor, such as
        // a nested one, is returned with its own result and is not touched.
        ui_.onDialog = [&w, clerk](QDialog* d) {
            if (d == w.editor()) clerk(*w.editor());
            return d->result();
        };
    }

    // The period dialog answers with `from` .. `to`; every other dialog is left.
    void whenPeriodAsked(TCasatorieF& w, const QDate& from, const QDate& to) {
        ui_.onDialog = [&w, from, to](QDialog* d) {
            // Any other dialog the window opens in the meantime is cancelled, so only the period
            // dialog can give a paper its dates.
            if (d != w.period()) return int(QDialog::Rejected);
            w.period()->DeLa->setDate(from);
            w.period()->PanaLa->setDate(to);
            // Pressing the choose button sets the dialog's result, and that result is returned as
            // if the dialog had been executed.
            w.period()->AlesBClick();
            return d->result();
        };
    }

    // Both spouses typed into the editor's empty form.
    static void typeSpouses(TAddCasatorie& e) {
        // setText does not emit editingFinished, so the surname edits send it by hand. The first
        // test shows DOBRE then reaching MemoryEdit8, MemoryEdit13 and MemoryEdit17. The husband's
        // code uses sex digit 1 with 15.06.1991 and the wife's uses 2 with 28.02.1993; the saved
        // act's birth dates are read from these codes.
        e.CNPEdit1->setText(MakeCnp(1, QDate(1991, 6, 15), 11));
        e.MemoryEdit2->setText(QStringLiteral("DOBRE"));
        emit e.MemoryEdit2->editingFinished();
        e.MemoryEdit4->setText(QStringLiteral("VLAD"));
        e.CNPEdit2->setText(MakeCnp(2, QDate(1993, 2, 28), 12));
        e.MemoryEdit3->setText(QStringLiteral("STAN"));
        e.MemoryEdit5->setText(QStringLiteral("ANA"));
        e.MemoryEdit16->setText(QStringLiteral("DOBRE"));
        emit e.MemoryEdit16->editingFinished();
    }

    // Each test's onDialog handler is set on this member and reads the window through it. Nothing
    // carries over from one test to the next.
    ScriptedUi ui_;
};

TEST_F(MarriageWindowTest, AnActAddedThroughTheEditorIsWrittenAndSelected) {
    seed({{1, QDate(thisYear(), 1, 5)}, {2, QDate(thisYear(), 1, 6)}});
    // With the counter at 3, the editor proposes 3 for the new act, and the save then moves the
    // counter to 4.
    SetIndex("NRCASAT", "3");
    TCasatorieF w;
    w.OpenTables();
    // The two seeded acts are the whole grid before the add.
    ASSERT_EQ(w.model()->rowCount(), 2);

    QString proposed, title, husbandBorn, wifeBorn, fatherSurname, motherSurname, wifeMarried, address;
    whenEditorOpens(w, [&](TAddCasatorie& e) {
        proposed = e.Nr->text();
        title = e.Titlu->text();
        husbandBorn = e.DataNastereSotD->text();
        wifeBorn = e.DataNastereSotieD->text();
        typeSpouses(e);
        e.MemoryEdit6->setText(QStringLiteral("Str. Lunga 5"));
        address = e.MemoryEdit6->text();
        fatherSurname = e.MemoryEdit8->text();
        motherSurname = e.MemoryEdit13->text();
        wifeMarried = e.MemoryEdit17->text();
        // Enter in the wife's surname after marriage, the form's last field, saves.
        e.show();
        e.MemoryEdit17->setFocus();
        QTest::keyClick(e.MemoryEdit17, Qt::Key_Return);
    });
    // The window opens the editor modally through ui_, so the clerk lambda runs, and the save
    // happens, before this call returns.
    w.AddActBClick();

    EXPECT_EQ(proposed, QStringLiteral("3"));
    EXPECT_EQ(title, QStringLiteral("ADAUGARE ACT DE CASATORIE"));
    // The previous act's dates do not carry over into a new act.
    EXPECT_EQ(husbandBorn, QString());
    EXPECT_EQ(wifeBorn, QString());
    EXPECT_EQ(fatherSurname, QStringLiteral("DOBRE"));
    EXPECT_EQ(motherSurname, QStringLiteral("DOBRE"));
    EXPECT_EQ(wifeMarried, QStringLiteral("DOBRE"));
    EXPECT_EQ(address, QStringLiteral("Str. Lunga 5"));  // letters as typed
    EXPECT_TRUE(ui_.problems.empty());
    // Two seeded acts plus the one typed in make three rows in the table.
    EXPECT_EQ(count("Casatorie"), 3);
    ASSERT_TRUE(w.currentAct());
    const ActRecord& a = *w.currentAct();
    EXPECT_EQ(a.number("NR"), 3);
    EXPECT_EQ(SpouseBirthDate(a, Spouse::Husband), QDate(1991, 6, 15));  // from the code
    EXPECT_EQ(SpouseBirthDate(a, Spouse::Wife), QDate(1993, 2, 28));
    EXPECT_EQ(a.text("MSEX"), QStringLiteral("MASCULIN"));
    EXPECT_EQ(a.text("FSEX"), QStringLiteral("FEMININ"));
    // Only the saved act consumes the proposed number, moving the counter from 3 to 4.
    EXPECT_EQ(PeekIndex("NRCASAT"), QStringLiteral("4"));
    EXPECT_EQ(w.TotalCasL->text(), QStringLiteral("Total inregistrari: 3"));

    // The next new act starts empty again, not with the dates just saved.
    whenEditorOpens(w, [&](TAddCasatorie& e) { husbandBorn = e.DataNastereSotD->text(); });
    // Called directly, the editor opens again through the same seam. The clerk only reads a field
    // and never saves, so the call reports false.
    EXPECT_FALSE(w.editor()->ActCasatorieNou());
    EXPECT_EQ(husbandBorn, QString());
}

TEST_F(MarriageWindowTest, ARefusedCheckShowsItsMessageOnItsControlAndKeepsTheInput) {
    seed({{7, QDate(thisYear(), 2, 1)}});
    struct Case {
        const char* name;
        std::function<void(TAddCasatorie&)> spoil;
        const char* message;
        std::function<QWidget*(TAddCasatorie&)> control;
    };
    // Each case breaks exactly one check on an otherwise valid form. It names the refusal text and
    // the control that must receive it.
    const Case cases[] = {
        {"no volume", [](TAddCasatorie& e) { e.Volumul->setText("0"); }, "Ati uitat sa specificati volumul!",
         [](TAddCasatorie& e) -> QWidget* { return e.Volumul; }},
        {"no husband surname", [](TAddCasatorie& e) { e.MemoryEdit2->clear(); }, "Ati uitat Numele Sotului!",
         [](TAddCasatorie& e) -> QWidget* { return e.MemoryEdit2; }},
        {"bad wife code",
         [](TAddCasatorie& e) {
             const QString good = MakeCnp(2, QDate(1993, 2, 28), 12);
             // Keeps the first twelve digits of a valid code and bumps only the last one modulo
             // 10, so a final 9 becomes 0. Only the check digit is wrong.
             e.CNPEdit2->setText(good.left(12) + QString::number((good.right(1).toInt() + 1) % 10));
         },
         "CNP Incorect!",
         [](TAddCasatorie& e) -> QWidget* { return e.CNPEdit2; }},
        {"husband without code nor birth date",
         [](TAddCasatorie& e) {
             // Both sources of the husband's birth date are emptied: the code the date is read
             // from, and the date field itself.
             e.CNPEdit1->clear();
             e.DataNastereSotD->setDate(QDate());
         },
         "Ati uitat Data nasterii Sotului!", [](TAddCasatorie& e) -> QWidget* { return e.DataNastereSotD; }},
        {"number used this year", [](TAddCasatorie& e) { e.Nr->setText("7"); },
         "Exista deja ACTUL cu Nr.7 in volumul 1 din acelasi an!", [](TAddCasatorie& e) -> QWidget* { return e.Nr; }},
    };
    // One window serves every case. ui_.problems is cleared at the start of each case so that each
    // case counts only its own refusal.
    TCasatorieF w;
    w.OpenTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.problems.clear();
        // closed starts as true, so a handler that never runs makes the EXPECT_FALSE fail.
        bool closed = true;
        QString firstNameAfter;
        whenEditorOpens(w, [&](TAddCasatorie& e) {
            typeSpouses(e);
            e.Volumul->setText("1");
            // Volume 1 with the free number 8 is valid. The seeded act 7 is what makes the "number
            // used" case collide.
            e.Nr->setText("8");
            c.spoil(e);
            // MemoButClick reports whether the editor accepted and closed. Every case here expects
            // it to stay open.
            closed = e.MemoButClick();
            firstNameAfter = e.MemoryEdit5->text();
        });
        w.AddActBClick();
        EXPECT_FALSE(closed);
        EXPECT_EQ(firstNameAfter, QStringLiteral("ANA"));
        ASSERT_EQ(ui_.problems.size(), 1u);
        EXPECT_EQ(ui_.problems[0].text, QString::fromUtf8(c.message));
        // The editor object outlives its modal run, so the control recorded with the problem can
        // be compared against the same editor's widget.
        EXPECT_EQ(ui_.problems[0].control, c.control(*w.editor()));
        // No refusal writes anything; only the seeded act remains.
        EXPECT_EQ(count("Casatorie"), 1);
    }
}

TEST_F(MarriageWindowTest, AHusbandsCodeOfAWomanIsAskedAndNuKeepsTheEditorOpen) {
    TCasatorieF w;
    w.OpenTables();
    int saves = 0;
    whenEditorOpens(w, [&](TAddCasatorie& e) {
        typeSpouses(e);
        e.Volumul->setText("1");
        // Sex digit 2 marks a woman's code, which is typed here as the husband's.
        e.CNPEdit1->setText(MakeCnp(2, QDate(1991, 6, 15), 13));
        // The first question is answered No, which must leave the editor open with nothing
        // written. The second is answered Yes, which saves.
        ui_.mesajAnswers = {mrNo};
        // The bool result is added as 0 or 1, so saves counts only the attempts that closed the
        // editor.
        saves += e.MemoButClick();
        EXPECT_EQ(count("Casatorie"), 0);
        ui_.mesajAnswers = {mrYes};
        saves += e.MemoButClick();
    });
    w.AddActBClick();
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0].title, QStringLiteral("Casatorie noua"));
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("Sotul are CNP de femeie!\rContinuam in halul asta?"));
    EXPECT_EQ(ui_.messages[0].kind, int(mkWarning));
    // The woman's-code question is a message with answers, not a refusal, so no problem is
    // recorded.
    EXPECT_TRUE(ui_.problems.empty());
    EXPECT_EQ(count("Casatorie"), 1);
}

TEST_F(MarriageWindowTest, ModifyLoadsTheActAsStoredAndKeepsTheProposal) {
    const auto crts = seed({{1, QDate(thisYear(), 1, 5)}, {2, QDate(thisYear(), 1, 6)}, {3, QDate(thisYear(), 1, 7)}});
    // The counter is set far from the seeded numbers to show that modifying does not propose or
    // consume it.
    SetIndex("NRCASAT", "40");
    TCasatorieF w;
    w.OpenTables();
    // Selects the second seeded act, so the editor loads act 2 with the wife's birth date
    // 04.03.1992.
    ASSERT_TRUE(w.selectCrt(crts[1]));
    QString title, number, born;
    whenEditorOpens(w, [&](TAddCasatorie& e) {
        title = e.Titlu->text();
        number = e.Nr->text();
        born = e.DataNastereSotieD->text();
        e.Volumul->setText("4");
        e.MemoryEdit5->setText(QStringLiteral("ELENA"));
        // Clicking the save button rather than calling MemoButClick goes through the button's
        // connected slot.
        e.MemoBut->click();
    });
    w.EditActBClick();
    EXPECT_EQ(title, QStringLiteral("MODIFICARE ACT DE CASATORIE"));
    EXPECT_EQ(number, QStringLiteral("2"));  // its own number passes the check
    EXPECT_EQ(born, QStringLiteral("04.03.1992"));
    EXPECT_TRUE(ui_.problems.empty());
    EXPECT_EQ(w.currentCrt(), crts[1]);
    EXPECT_EQ(w.currentAct()->text("FPRENUME"), QStringLiteral("ELENA"));
    // Column 8 of the grid row for the modified act shows the new wife's first name, so the grid
    // is refreshed after the save.
    EXPECT_EQ(w.SMDBGrid1->currentIndex().siblingAtColumn(8).data().toString(), QStringLiteral("ELENA"));
    EXPECT_EQ(PeekIndex("NRCASAT"), QStringLiteral("40"));
    // The volume typed in the editor is remembered in the settings under VARCAS, VOLUM.
    EXPECT_EQ(ReadIni("VARCAS", "VOLUM"), QStringLiteral("4"));
}

TEST_F(MarriageWindowTest, ACertificateIsRecordedAndPrintedOnTheMarriageForm) {
    const auto crts = seed({{1, QDate(thisYear(), 1, 5)}});
    TCasatorieF w;
    w.OpenTables();
    // With a single act, that act is current right after OpenTables, so the certificate and the
    // print refer to it.
    ASSERT_EQ(w.currentCrt(), crts[0]);
    const QString pdf = QString::fromStdString((tmp_.path() / "casatorie.pdf").string());
    // The print job is written to this PDF under the test's temporary folder, so the test can
    // check that the file exists.
    w.listare().printFile = pdf;
    // Only the certificate dialog is filled and saved with series CS, number 778899. Any other
    // dialog goes back with its own result.
    ui_.onDialog = [&w](QDialog* d) {
        if (auto* c = qobject_cast<TAddCertifCasF*>(d)) {
            c->Edit1->setText(QStringLiteral("CS"));
            c->Edit2->setText(QStringLiteral("778899"));
            c->MemoBut->click();
        }
        return d->result();
    };
    w.AddCertifB->click();
    ASSERT_EQ(w.certificates().size(), 1u);
    EXPECT_EQ(w.certificates()[0].series, QStringLiteral("CS"));
    // Printing the original fills the marriage form from the current act and records the pages as
    // the last job.
    w.Original1->trigger();
    EXPECT_TRUE(QFile::exists(pdf));
    ASSERT_FALSE(w.listare().lastJob().pages.empty());
    // The label QRLabel383 on the first page carries the wife's surname, FNUME, from the current
    // act.
    EXPECT_EQ(w.listare().lastJob().pages[0].text(QStringLiteral("QRLabel383")), w.currentAct()->text("FNUME"));
    EXPECT_TRUE(ui_.problems.empty());
}

TEST_F(MarriageWindowTest, SearchFiltersAndCancellingOrShowAllBringsEveryActBack) {
    seed({{1, QDate(thisYear(), 1, 5)}, {2, QDate(thisYear(), 1, 6)}});
    // Act 3's husband is POP_A, the only surname that "POP_" matches once the underscore counts as
    // a letter.
    MarriageWriter().add(MarriageAct(3, QDate(thisYear(), 1, 7)).set("MNUME", "POP_A"), thisYear());
    TCasatorieF w;
    w.OpenTables();
    // The handler ignores which dialog it gets. It types the husband's surname into the search
    // dialog and then accepts or cancels.
    auto search = [&](const QString& husband, bool confirm) {
        ui_.onDialog = [&, husband, confirm](QDialog*) {
            w.search()->Edit2->setText(husband);
            return int(confirm ? QDialog::Accepted : QDialog::Rejected);
        };
        w.FindActBClick();
    };
    search(QStringLiteral("pop_"), true);  // capitals; the clerk's "_" is a letter
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.currentAct()->number("NR"), 3);
    EXPECT_EQ(w.TotalCasL->text(), QStringLiteral("Total inregistrari: 1"));
    // A search with no match empties the grid, and with no current act the modify button is
    // disabled.
    search(QStringLiteral("NOBODY"), true);
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_FALSE(w.EditActB->isEnabled());
    search(QStringLiteral("POP_"), false);  // cancelled: every act, the criteria kept
    EXPECT_EQ(w.model()->rowCount(), 3);
    EXPECT_EQ(w.search()->Edit2->text(), QStringLiteral("POP_"));
    // Show all clears the kept criteria, unlike cancelling.
    w.AllActBClick();
    EXPECT_EQ(w.model()->rowCount(), 3);
    EXPECT_TRUE(w.search()->Edit2->text().isEmpty());
}

// Each paper test starts with the templates exported, so dataPath finds the files that later tests
// rename or remove.
class MarriagePapersTest : public MarriageWindowTest {
protected:
    void SetUp() override {
        MarriageWindowTest::SetUp();
        ExportTemplates();
        // The pause is set to zero for these tests.
        ExportXLSModel().shellPauseMs = 0;
    }
};

TEST_F(MarriagePapersTest, ExtractsUseTheTypedNumberForOneActAndEachActsOwnForAPeriod) {
    const int y = thisYear();
    seed({{1, QDate(y, 1, 5)}, {2, QDate(y, 1, 6)}});
    // The template's name as an older data folder spells it.
    ASSERT_TRUE(QFile::rename(dataPath("ExtrasC.rtf"), QFileInfo(dataPath("ExtrasC.rtf")).path() + "/Extrasc.rtf"));
    TCasatorieF w;
    w.OpenTables();
    auto list = [&](bool period, const QString& number) {
        ui_.onDialog = [&, period, number](QDialog* d) {
            if (d != w.extract()) return int(QDialog::Rejected);
            // Seeing 7002 here means act 2, the current act after OpenTables, supplies the
            // proposed registration number.
            EXPECT_EQ(w.extract()->Edit2->text(), QStringLiteral("7002"));  // the act's NRINREG proposed
            w.extract()->Edit2->setText(number);
            w.extract()->Edit5->setText(QStringLiteral("PRIMARIA SIBIU"));
            (period ? w.extract()->RadioButton2 : w.extract()->UnAct)->setChecked(true);
            w.extract()->Data0->setDate(QDate(y, 1, 1));
            w.extract()->Data1->setDate(QDate(y, 1, 31));
            w.extract()->ListeazaBClick();
            return d->result();
        };
        w.ListareExtraseClick();
    };
    list(false, QStringLiteral("9191"));
    ASSERT_EQ(ui_.opened.size(), 1);
    QByteArray one = contents(ui_.opened[0]);
    EXPECT_TRUE(one.contains("9191"));
    EXPECT_TRUE(one.contains("PRIMARIA SIBIU"));
    // For the January period both acts are listed with 7001 and 7002, and the typed 9191 is not
    // used.
    list(true, QStringLiteral("9191"));
    ASSERT_EQ(ui_.opened.size(), 2);
    QByteArray both = contents(ui_.opened[1]);
    EXPECT_FALSE(both.contains("9191"));
    EXPECT_TRUE(both.contains("7001"));
    EXPECT_TRUE(both.contains("7002"));

    // The recipient is required; the dialog stays.
    ui_.onDialog = [&](QDialog* d) {
        w.extract()->ListeazaBClick();
        return d->result();
    };
    w.ListareExtraseClick();
    ASSERT_FALSE(ui_.problems.empty());
    EXPECT_EQ(ui_.problems.back().text, QStringLiteral("Lipseste Catre!"));
    EXPECT_EQ(ui_.opened.size(), 2);
}

TEST_F(MarriagePapersTest, PeriodPapersSayWhenThePeriodIsEmptyOrTheTemplateIsMissing) {
    const int y = thisYear();
    seed({{1, QDate(y, 1, 5)}});
    TCasatorieF w;
    w.OpenTables();
    // The period is the whole previous year, which holds no act, so both Anexa 55 papers only
    // report that the period is empty.
    whenPeriodAsked(w, QDate(y - 1, 1, 1), QDate(y - 1, 12, 31));
    w.Anexa55IndividualaClick();
    w.Anexa55CentralizatorClick();
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0].title, QStringLiteral("Listare Anexa 55"));
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("Nu exista nici o casatorie in perioada aleasa!"));
    EXPECT_EQ(ui_.messages[1].title, QStringLiteral("Centralizator Anexa 55"));

    // A missing template is named before anything is written.
    ASSERT_TRUE(QFile::remove(dataPath("Anexa55.rtf")));
    whenPeriodAsked(w, QDate(y, 1, 1), QDate(y, 12, 31));
    w.Anexa55IndividualaClick();
    ASSERT_EQ(ui_.messages.size(), 3u);
    EXPECT_TRUE(ui_.messages[2].text.contains(QStringLiteral("Anexa55.rtf"))) << ui_.messages[2].text.toStdString();
    EXPECT_TRUE(ui_.opened.isEmpty());
}

TEST_F(MarriagePapersTest, TheWindowsPapersAreWrittenAndOpened) {
    const int y = thisYear();
    const auto crts = seed({{1, QDate(y, 1, 5)}, {2, QDate(y, 1, 6)}});
    // Act 3 has an Italian wife, the only mixed marriage, and the third paper is expected to
    // contain its "3T".
    MarriageWriter().add(MarriageAct(3, QDate(y, 1, 7)).set("FCETAT", "ITALIANA"), y);
    // A certificate with number 4711 is stored for act 2, which is then selected, so the second
    // paper must show 4711.
    CertificateStore(MarriageRegister().current).add(crts[1], "CS", 4711, QDate(y, 2, 1));
    TCasatorieF w;
    w.OpenTables();
    ASSERT_TRUE(w.selectCrt(crts[1]));

    w.ListarePublicatieClick();
    w.ListCertifBClick();
    whenPeriodAsked(w, QDate(y, 1, 1), QDate(y, 12, 31));
    w.Anexa55IndividualaClick();
    w.Anexa55CentralizatorClick();
    // On failure, the first recorded message is printed to show why a paper was not opened.
    ASSERT_EQ(ui_.opened.size(), 4) << (ui_.messages.empty() ? "" : ui_.messages[0].text.toStdString());
    EXPECT_TRUE(QFileInfo(ui_.opened[0]).fileName().startsWith("Public"));
    EXPECT_TRUE(contents(ui_.opened[0]).contains("POPESCU ION"));
    EXPECT_TRUE(QFileInfo(ui_.opened[1]).fileName().startsWith("Anexa55_"));
    EXPECT_TRUE(contents(ui_.opened[1]).contains("4711"));  // the selected certificate
    EXPECT_TRUE(contents(ui_.opened[2]).contains("3T"));    // the foreign wife's act

    // The summary: husband and wife of every act from row 13, what follows moved below.
    XlsxSheet summary;
    summary.open(ui_.opened[3]);
    // The three acts give six names in rows 13 through 18, numbered 1 to 6. Row 18, number 6, is
    // act 3's wife, with her act number and date. The text that followed the table lands in row
    // 20.
    EXPECT_EQ(summary.cellText(13, 1), QStringLiteral("1"));
    EXPECT_EQ(summary.cellText(13, 2), QStringLiteral("POPESCU ION"));
    EXPECT_EQ(summary.cellText(18, 1), QStringLiteral("6"));
    EXPECT_EQ(summary.cellText(18, 2), QStringLiteral("IONESCU MARIA"));
    EXPECT_EQ(summary.cellText(18, 3), QStringLiteral("3"));
    EXPECT_EQ(summary.cellText(18, 4), QDate(y, 1, 7).toString("dd.MM.yyyy"));
    EXPECT_EQ(summary.cellText(20, 2), QString::fromUtf8("Ofițer de stare civilă,"));
    summary.close();

    // The CNP list and the mixed-marriage list are both written as .xlsx files, opened fifth and
    // sixth.
    w.ListaCnpClick();
    w.CasatoriiMixteClick();
    EXPECT_TRUE(ui_.messages.empty()) << ui_.messages[0].text.toStdString();
    ASSERT_EQ(ui_.opened.size(), 6);
    for (int i = 4; i < 6; ++i) EXPECT_TRUE(ui_.opened[i].endsWith(".xlsx")) << ui_.opened[i].toStdString();

    // The mixed marriages hold only the act with the foreign wife.
    XlsxSheet sheet;
    sheet.open(ui_.opened[5]);
    QStringList numbers;
    // Every row whose column 6 reads ROMANA adds its column 2 joined to column 9. The single
    // result, "3ITALIANA", means only act 3 is listed, with its wife's citizenship.
    for (int r = 1; r <= sheet.lastRow(); ++r)
        if (sheet.cellText(r, 6) == QLatin1String("ROMANA")) numbers << sheet.cellText(r, 2) + sheet.cellText(r, 9);
    EXPECT_EQ(numbers, QStringList{QStringLiteral("3ITALIANA")});

    // The multilingual extract of the selected act, printed without preview; the
    // birth communications come later.
    ui_.messages.clear();
    ui_.onDialog = [&w](QDialog* d) {
        if (d == w.multilingualDialog()) {
            w.multilingualDialog()->Serviciu->setText(QStringLiteral("PRIMARIA BRASOV"));
            // With preview off, the extract goes to ui_.printed and not to the screen. On failure,
            // the shown texts are printed to explain why.
            w.multilingualDialog()->PreviewCheck->setChecked(false);
            w.multilingualDialog()->ListeazaB->click();
        }
        return d->result();
    };
    w.ExtrasMultilingvClick();
    ASSERT_EQ(ui_.printed.size(), 1) << ui_.shown.join('\n').toStdString();
    QFile multilingual(ui_.printed[0]);
    ASSERT_TRUE(multilingual.open(QIODevice::ReadOnly));
    EXPECT_TRUE(multilingual.readAll().contains("PRIMARIA BRASOV"));
    // onDialog still holds the multilingual handler, so the period dialog returns its own result
    // without dates being chosen, and no file is opened.
    w.Peperioade1->trigger();  // the period is not chosen: nothing is written
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(ui_.opened.size(), 6);
}

}  // namespace
