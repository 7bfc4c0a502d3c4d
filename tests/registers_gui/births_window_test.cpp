// The birth register window and its act editor, driven as a clerk would through
// the seam, over a small register.
#include "registers/register_support.h"

#include "registers/births/birth_register.h"
#include "registers/births/gui/add_nastere.h"
#include "registers/births/gui/nasteri_window.h"

#include "controls/cnp_edit.h"
#include "controls/date_edit.h"
#include "core/gui/scripted_ui.h"
#include "core/scans.h"
#include "core/services.h"
#include "core/settings.h"

#include "core/qt_app_support.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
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
using namespace orvelin::registers::births;
using registers_test::BirthAct;
using registers_test::MakeCnp;

namespace {

// Each test drives the window and its dialogs through ui_, which records the problems, messages
// and opened files checked afterwards.
class BirthWindowTest : public registers_test::RegisterFixture {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }

    // Acts written as the register writes them; their CRTs in order.
    std::vector<qint64> seed(std::initializer_list<std::pair<qint64, QDate>> acts) {
        // Each act is written for the current year under volume 1 with the given number and date,
        // and its CRT is kept in the order given.
        std::vector<qint64> crts;
        for (const auto& [number, date] : acts) {
            const WriteResult r = BirthWriter().add(BirthAct(1, number, date), thisYear());
            EXPECT_TRUE(r.saved) << r.error.toStdString();
            crts.push_back(r.crt);
        }
        return crts;
    }

    // Runs `clerk` inside the editor when the window opens it; the editor's own
    // result is what the seam returns.
    void whenEditorOpens(TFNasteri& w, std::function<void(TAddNastere&)> clerk) {
        // Only the editor runs the clerk's steps; any other dialog keeps its own result.
        ui_.onDialog = [&w, clerk](QDialog* d) {
            if (d == w.editor()) clerk(*w.editor());
            return d->result();
        };
    }

    // A live birth typed into the editor's empty form.
    static void typeLiveBirth(TAddNastere& e, const QString& surname, const QDate& born) {
        // The code is made from the birth date, so the editor can fill the child's details from
        // it.
        e.Edit3->setText(MakeCnp(6, born, 77));
        e.Edit4->setText(surname);
        // setText does not emit editingFinished, so the signal is sent by hand for the editor to
        // react to the surname, as a clerk leaving the field would.
        emit e.Edit4->editingFinished();
        e.Edit5->setText(QStringLiteral("ELENA"));
        e.Edit6->setText(QStringLiteral("SIBIU"));
        e.Edit7->setText(QStringLiteral("SIBIU"));
    }

    static QString gridText(const TFNasteri& w, int column) {
        return w.SMDBGrid1->currentIndex().siblingAtColumn(column).data().toString();
    }

    ScriptedUi ui_;
};

TEST_F(BirthWindowTest, AddedActIsWrittenFromTheEditorAndSelectedInTheGrid) {
    seed({{1, QDate(thisYear(), 1, 5)}, {2, QDate(thisYear(), 1, 6)}});
    TFNasteri w;
    // The dialogs that opening the window may show are rejected, so the test starts from the grid
    // alone.
    ui_.onDialog = [](QDialog*) { return int(QDialog::Rejected); };
    w.NasteriShow();
    ASSERT_EQ(w.model()->rowCount(), 2);

    const QDate born(thisYear(), 1, 2);
    QString proposed;
    QString sexShown;
    QString fatherSurname;
    whenEditorOpens(w, [&](TAddNastere& e) {
        proposed = e.Nr->text();
        typeLiveBirth(e, QStringLiteral("IONESCU"), born);
        sexShown = e.ComboBox11->currentText();
        fatherSurname = e.Edit9->text();
        // Enter in the mother's street number, the form's last control, saves.
        e.show();
        e.Edit29->setFocus();
        QTest::keyClick(e.Edit29, Qt::Key_Return);
    });
    w.AddActBClick();

    // Acts 1 and 2 exist, so the editor proposes 3.
    EXPECT_EQ(proposed, QStringLiteral("3"));  // the number after the last act
    EXPECT_EQ(sexShown, QStringLiteral("FEMININ"));   // from the code
    EXPECT_EQ(fatherSurname, QStringLiteral("IONESCU"));  // the child's surname
    EXPECT_EQ(count("Nastere"), 3);
    ASSERT_TRUE(w.currentAct());
    EXPECT_EQ(w.currentAct()->text("CNUME"), QStringLiteral("IONESCU"));
    EXPECT_EQ(ChildBirthDate(*w.currentAct()), born);
    // The new act is selected as the third row of the grid.
    EXPECT_EQ(w.SMDBGrid1->currentIndex().row(), 2);
    EXPECT_EQ(gridText(w, 2), QStringLiteral("3"));
    EXPECT_EQ(gridText(w, 1), QString::number(thisYear()));  // "Anul": the act's year
    EXPECT_EQ(w.TotalL->text(), QStringLiteral("Total inregistrari: 3"));
    EXPECT_TRUE(ui_.problems.empty());
}

TEST_F(BirthWindowTest, ARefusedCheckShowsItsMessageOnItsControlAndKeepsTheEditorOpen) {
    seed({{7, QDate(thisYear(), 2, 1)}});
    struct Case {
        const char* name;
        std::function<void(TAddNastere&)> spoil;
        const char* message;
        std::function<QWidget*(TAddNastere&)> control;
    };
    // Each case spoils one field of an otherwise valid form with number 8, since 7 is taken by the
    // seeded act; for the two impossible dates only the control is checked, not the wording.
    const Case cases[] = {
        {"no surname", [](TAddNastere& e) { e.Edit4->clear(); }, "Lipseste Numele copilului!",
         [](TAddNastere& e) -> QWidget* { return e.Edit4; }},
        {"bad code", [](TAddNastere& e) { e.Edit3->setText(QStringLiteral("1234567890123")); }, "CNP Copil incorect!",
         [](TAddNastere& e) -> QWidget* { return e.Edit3; }},
        {"number used this year", [](TAddNastere& e) { e.Nr->setText(QStringLiteral("7")); },
         "Exista deja ACTUL cu Nr.7 in volumul 1 din acelasi an!", [](TAddNastere& e) -> QWidget* { return e.Nr; }},
        {"guardian without surname", [](TAddNastere& e) { e.ComboBox10->setCurrentIndex(kCazTutore); },
         "Lipseste Numele tutore!", [](TAddNastere& e) -> QWidget* { return e.Edit34; }},
        {"born abroad, not transcribed", [](TAddNastere& e) { e.ComboBox3->setEditText(QStringLiteral("ITALIA")); },
         "Nu ati scris la Mentiuni: ACT TRANSCRIS !", [](TAddNastere& e) -> QWidget* { return e.Mentiuni; }},
        {"impossible act date", [](TAddNastere& e) { e.ActData->setText(QStringLiteral("31.02.2020")); }, nullptr,
         [](TAddNastere& e) -> QWidget* { return e.ActData; }},
        {"impossible birth date", [](TAddNastere& e) { e.DateTimePicker1->setText(QStringLiteral("30.02.2020")); },
         nullptr, [](TAddNastere& e) -> QWidget* { return e.DateTimePicker1; }},
    };
    TFNasteri w;
    // OpenTables loads the grid without the dialogs that showing the window brings.
    w.OpenTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.problems.clear();
        bool closed = true;
        QString firstNameAfter;
        whenEditorOpens(w, [&](TAddNastere& e) {
            typeLiveBirth(e, QStringLiteral("POPA"), QDate(thisYear(), 1, 20));
            e.Nr->setText(QStringLiteral("8"));
            c.spoil(e);
            // MemoButClick reports whether the editor closed; a refused check keeps it open with
            // the typed first name still there.
            closed = e.MemoButClick();
            firstNameAfter = e.Edit5->text();
        });
        EXPECT_FALSE(w.editor()->Adaugare());
        EXPECT_FALSE(closed);
        EXPECT_EQ(firstNameAfter, QStringLiteral("ELENA"));
        ASSERT_EQ(ui_.problems.size(), 1u);
        if (c.message) {
            EXPECT_EQ(ui_.problems[0].text, QString::fromUtf8(c.message));
        }
        EXPECT_EQ(ui_.problems[0].control, c.control(*w.editor()));
        // No refused case wrote anything: only the seeded act is in the table.
        EXPECT_EQ(count("Nastere"), 1);
    }
}

TEST_F(BirthWindowTest, AWriteRefusedInsideTheSaveKeepsTheClerksInput) {
    TFNasteri w;
    w.OpenTables();
    int tries = 0;
    QString surnameAfterRefusal;
    whenEditorOpens(w, [&](TAddNastere& e) {
        typeLiveBirth(e, QStringLiteral("DUMITRU"), QDate(thisYear(), 1, 10));
        e.Nr->setText(QStringLiteral("131"));
        // Another workstation saves number 131 after the editor's checks passed.
        const auto save = e.save;
        e.save = [&, save](const ActRecord& act) {
            // The first call writes number 131 from outside after the editor's checks passed, so
            // the save itself must refuse the clerk's act; tries keeps this to one time.
            if (tries++ == 0) BirthWriter().add(BirthAct(1, 131, QDate(thisYear(), 1, 11)), thisYear());
            return save(act);
        };
        EXPECT_FALSE(e.MemoButClick());
        surnameAfterRefusal = e.Edit4->text();
        e.Nr->setText(QStringLiteral("132"));
        EXPECT_TRUE(e.MemoButClick());
    });
    w.AddActBClick();
    EXPECT_EQ(surnameAfterRefusal, QStringLiteral("DUMITRU"));
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_EQ(ui_.problems[0].text, QStringLiteral("Exista deja ACTUL cu Nr.131 in volumul 1 din acelasi an!"));
    EXPECT_EQ(ui_.problems[0].control, w.editor()->Nr);
    // Two acts: the one written from outside as 131, and the clerk's saved as 132.
    EXPECT_EQ(count("Nastere"), 2);
    ASSERT_TRUE(w.currentAct());
    EXPECT_EQ(w.currentAct()->number("NR"), 132);
    EXPECT_EQ(w.currentAct()->text("CNUME"), QStringLiteral("DUMITRU"));
}

TEST_F(BirthWindowTest, ModifyLoadsTheActAsStoredAndStaysOnIt) {
    const auto crts = seed({{1, QDate(thisYear(), 1, 5)}, {2, QDate(thisYear(), 1, 6)}, {3, QDate(thisYear(), 1, 7)}});
    TFNasteri w;
    w.OpenTables();
    ASSERT_TRUE(w.selectCrt(crts[1]));
    QString maternityDate, sex, number;
    whenEditorOpens(w, [&](TAddNastere& e) {
        // The maternity date was never given, so the editor must show it empty rather than fill in
        // today.
        maternityDate = e.CCDATA->text();  // never given: stays empty, not today
        sex = e.ComboBox11->currentText();
        number = e.Nr->text();
        e.Edit5->setText(QStringLiteral("MIHAI"));
        e.MemoBut->click();
    });
    w.EditActBClick();
    EXPECT_EQ(maternityDate, QString());
    EXPECT_EQ(sex, QStringLiteral("MASCULIN"));
    // The act keeps number 2 and saves, so its own number does not count as already used.
    EXPECT_EQ(number, QStringLiteral("2"));  // saved unchanged, its own number passes
    EXPECT_EQ(w.currentCrt(), crts[1]);
    EXPECT_EQ(w.currentAct()->text("CPRENUME"), QStringLiteral("MIHAI"));
    EXPECT_EQ(gridText(w, 6), QStringLiteral("MIHAI"));
    // No act has a maternity date after the save: the empty date stayed empty.
    EXPECT_EQ(count("Nastere", "CCDATA IS NOT NULL AND CRT > ?1", 0), 0);
    EXPECT_TRUE(ui_.problems.empty());
}

TEST_F(BirthWindowTest, DomicileViewShowsTheActsDomicileOrAsksForAnAct) {
    TFNasteri w;
    w.OpenTables();
    // With no act in the grid, the domicile view is refused and the problem points at the grid.
    w.DomButClick();
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_EQ(ui_.problems[0].text, QStringLiteral("Alegeti mai intai un act de nastere!"));
    EXPECT_EQ(ui_.problems[0].control, w.SMDBGrid1);

    BirthWriter().add(BirthAct(1, 1, QDate(thisYear(), 1, 5)).set("CAZ", kCazTutore).set("DLOC", "AGNITA").set("DNUME", "VASILE"),
                      thisYear());
    // The tables are opened again so the window sees the act written after it first opened.
    w.OpenTables();
    QString shown;
    ui_.onDialog = [&](QDialog* d) {
        if (d == w.domicile())
            shown = w.domicile()->NumeL->text() + "|" + w.domicile()->DLoc->text() + "|" + w.domicile()->DNume->text() +
                    "|" + w.domicile()->CazC->currentText();
        return int(QDialog::Accepted);
    };
    w.DomButClick();
    EXPECT_EQ(shown, QStringLiteral("POPESCU ANDREI|AGNITA|VASILE|TUTORELUI"));
}

TEST_F(BirthWindowTest, TheScanButtonFollowsTheSelectedAct) {
    const auto crts = seed({{1, QDate(thisYear(), 1, 5)}, {2, QDate(thisYear(), 1, 6)}});
    OpenScanRegister(BirthRegister().scanWord);
    const QString file = QString::fromStdString((tmp_.path() / "act.jpg").string());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("JPEG");
    }
    // Only the first act gets a scan, stored under its CRT.
    ASSERT_TRUE(StoreScan(QString::number(crts[0]), file, QDate(thisYear(), 1, 5)));
    TFNasteri w;
    w.OpenTables();
    // OpenTables stands on the last act, which has no scan, so the button is hidden until the
    // first act is selected.
    EXPECT_TRUE(w.NastereArh->isHidden());
    ASSERT_TRUE(w.selectCrt(crts[0]));
    EXPECT_FALSE(w.NastereArh->isHidden());
    w.NastereArh->click();
    ASSERT_EQ(ui_.opened.size(), 1);
    // The button opens the scan at the path the window keeps for the selected act.
    EXPECT_EQ(ui_.opened[0], w.ScanPath);
    ASSERT_TRUE(w.selectCrt(crts[1]));
    EXPECT_TRUE(w.NastereArh->isHidden());
    CloseScanRegister();
}

TEST_F(BirthWindowTest, AnActOfLastYearGoesToTheArchiveAndTheViewStays) {
    seed({{1, QDate(thisYear(), 1, 5)}});
    TFNasteri w;
    w.OpenTables();
    whenEditorOpens(w, [&](TAddNastere& e) {
        typeLiveBirth(e, QStringLiteral("STAN"), QDate(thisYear() - 1, 12, 1));
        e.ActData->setDate(QDate(thisYear() - 1, 12, 3));
        e.Nr->setText(QStringLiteral("900"));
        e.MemoBut->click();
    });
    w.AddActBClick();
    // An act dated last year is saved with a message saying it is in the archive, and the current
    // view keeps its single act.
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, QStringLiteral("Memorare Act"));
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("Actul a fost memorat cu succes!\rIl gasiti in ARHIVA!"));
    EXPECT_EQ(w.model()->rowCount(), 1);

    // Switching to the archive shows the new act, which the window selects.
    w.ArhivaR->setChecked(true);
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.currentAct()->text("CNUME"), QStringLiteral("STAN"));
    EXPECT_TRUE(w.ArhivaR->isEnabled());
}

TEST_F(BirthWindowTest, SearchFiltersCancelKeepsAndShowAllForgets) {
    seed({{1, QDate(thisYear(), 1, 5)}, {2, QDate(thisYear(), 1, 6)}});
    BirthWriter().add(BirthAct(1, 3, QDate(thisYear(), 1, 7)).set("CNUME", "POP%ESCU"), thisYear());
    TFNasteri w;
    w.OpenTables();
    auto search = [&](const QString& name, bool confirm) {
        // The search dialog's name field is filled, then accepted or cancelled without clicking
        // anything.
        ui_.onDialog = [&, name, confirm](QDialog*) {
            w.search()->CNume->setText(name);
            return int(confirm ? QDialog::Accepted : QDialog::Rejected);
        };
        w.FindActBClick();
    };
    // Only "POP%ESCU" starts with "POP%", so the "%" is taken as a letter and one act is found.
    search(QStringLiteral("POP%"), true);  // the clerk's "%" is a letter, not a wildcard
    EXPECT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.currentAct()->number("NR"), 3);
    // A cancelled search keeps the previous filter.
    search(QStringLiteral("X"), false);
    EXPECT_EQ(w.model()->rowCount(), 1);
    search(QString(), true);  // no criterion: every act
    EXPECT_EQ(w.model()->rowCount(), 3);
    search(QStringLiteral("NOBODY"), true);
    // With no act shown, the edit button is disabled.
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_FALSE(w.EditActB->isEnabled());
    // Showing all clears the filter and the name typed in the search dialog.
    w.AllActBClick();
    EXPECT_EQ(w.model()->rowCount(), 3);
    EXPECT_TRUE(w.search()->CNume->text().isEmpty());

    // Enter in "Prenume mama", the last name of the form, searches at once.
    BirthWriter().add(BirthAct(1, 4, QDate(thisYear(), 1, 8)).set("MPRENUME", "ELISABETA"), thisYear());
    ui_.onDialog = [&](QDialog* d) {
        d->show();
        w.search()->Edit4->setFocus();
        // Typed in lower case, "eli" still finds ELISABETA.
        QTest::keyClicks(w.search()->Edit4, QStringLiteral("eli"));
        QTest::keyClick(w.search()->Edit4, Qt::Key_Return);
        return d->result();
    };
    w.FindActBClick();
    EXPECT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.currentAct()->number("NR"), 4);
}

TEST_F(BirthWindowTest, TheGridReadsOnlyThePagesItShows) {
    {
        Transaction tx;
        const ActStore store(BirthRegister(), BirthRegister().current);
        for (int n = 1; n <= 300; ++n) store.insert(1000 + n, BirthAct(1, n, QDate(thisYear(), 1, 1).addDays(n % 200)));
        tx.commit();
    }
    ActListModel model(BirthRegister());
    model.reload(BirthRegister().current, Filter());
    ASSERT_EQ(model.rowCount(), 300);
    // Reloading reads no page; rows are read only when their data is asked for.
    EXPECT_EQ(model.pagesFetched(), 0);
    // Row 250 in the grid's order (date, then number), and its number column.
    const QString nr = model.index(250, 2).data().toString();
    // Asking for row 250 reads one page, which also holds row 251, and rowOf finds the act there
    // without another read.
    EXPECT_EQ(model.pagesFetched(), 1);
    const qint64 crt = model.crtAt(250);
    EXPECT_EQ(ActStore(BirthRegister(), BirthRegister().current).find(crt)->number("NR"), nr.toLongLong());
    model.index(251, 0).data();
    EXPECT_EQ(model.pagesFetched(), 1);
    EXPECT_EQ(model.rowOf(crt), 250);
    model.index(0, 0).data();
    // Row 0 lies on another page, which is read as a second one.
    EXPECT_EQ(model.pagesFetched(), 2);
}

TEST_F(BirthWindowTest, TheSelectedActIsTheRowOnScreen) {
    {
        Transaction tx;
        const ActStore store(BirthRegister(), BirthRegister().current);
        for (int n = 1; n <= 200; ++n) store.insert(2000 + n, BirthAct(1, n, QDate(thisYear(), 1, 1).addDays(n % 150)));
        tx.commit();
    }
    TFNasteri w;
    w.show();
    auto onScreen = [&w] {
        const QRect cell = w.SMDBGrid1->visualRect(w.SMDBGrid1->currentIndex());
        // The current cell counts as on screen when its centre lies inside the grid's visible
        // area.
        return cell.isValid() && w.SMDBGrid1->viewport()->rect().contains(cell.center());
    };
    // Opening stands on the last act, and the grid shows it.
    w.OpenTables();
    // With 200 acts, opening stands on the last row, 199, and scrolls the grid to show it.
    ASSERT_EQ(w.SMDBGrid1->currentIndex().row(), 199);
    EXPECT_TRUE(onScreen());
    // So does a move to an act far from the one on screen.
    ASSERT_TRUE(w.selectCrt(w.model()->crtAt(3)));
    EXPECT_TRUE(onScreen());
}

}  // namespace
