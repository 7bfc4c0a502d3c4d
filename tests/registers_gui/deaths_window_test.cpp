// The death register window, its act editor and the dialogs of its documents and
// lists, driven as a clerk would through the seam, over a small register.
#include "registers/register_support.h"

#include "registers/deaths/death_register.h"
#include "registers/deaths/gui/add_deces.h"
#include "registers/deaths/gui/death_dialogs.h"
#include "registers/deaths/gui/decese_window.h"

#include "controls/cnp_edit.h"
#include "controls/date_edit.h"
#include "core/gui/scripted_ui.h"
#include "core/scans.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/template_store.h"

#include "registers/common/gui/certificate_dialog.h"
#include "registers/common/gui/multilingual_extract_dialog.h"
#include "documents/gui/listare.h"
#include "core/qt_app_support.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::deaths;
using registers_test::MakeCnp;

namespace {

// A death act that passes every check: a Romanian man born in 1950.
ActRecord DeathAct(qint64 number, const QDate& actDate) {
    // On top of the shared test act, the registration number is 40 + number, so act 9 gets 49, and
    // an address is set.
    return registers_test::DeathAct(1, number, actDate).set("NRINREG", 40 + number).set("ADRESA", "Str. Lunga nr. 3");
}

// Each test opens a TDeceseF over the acts it seeds; dialogs the window opens are answered through
// ui_, whose problems, messages and opened files are what the tests check.
class DeathWindowTest : public registers_test::RegisterFixture {
protected:
    // The scan register is open while the window is, as its opening does.
    void SetUp() override {
        RegisterFixture::SetUp();
        OpenScanRegister(kScanDeces);
    }
    void TearDown() override {
        // The scan register is closed before the base fixture tears down, the reverse of SetUp.
        CloseScanRegister();
        RegisterFixture::TearDown();
    }

    static void SetUpTestSuite() { EnsureQtApplication(); }

    // Returns the CRT of each act in the order given, for selectCrt and certificate rows; a
    // refused save is reported but its CRT is still pushed, so positions stay matched.
    std::vector<qint64> seed(std::initializer_list<ActRecord> acts) {
        std::vector<qint64> crts;
        for (const ActRecord& act : acts) {
            const WriteResult r = DeathWriter().add(act, thisYear());
            EXPECT_TRUE(r.saved) << r.error.toStdString();
            crts.push_back(r.crt);
        }
        return crts;
    }

    // Runs `clerk` inside dialog `which` when the window opens it; any other
    // dialog is cancelled.
    template <class D>
    void whenOpens(D* which, std::function<void(D&)> clerk) {
        // which and clerk are captured by value, so the handler stays usable after whenOpens
        // returns.
        ui_.onDialog = [which, clerk](QDialog* d) {
            if (d == which) clerk(*which);
            return d->result();
        };
    }

    // The deceased typed into the editor's empty form.
    static void typeDeceased(TAddDecesF& e) {
        // The code carries sex digit 2 and birth date 30 August 1961; the editor derives FEMININ
        // and 30.08.1961 from it, as the first test checks.
        e.CNPD->setText(MakeCnp(2, QDate(1961, 8, 30), 55));
        e.MemoryEdit2->setText(QStringLiteral("DOBRE"));
        e.MemoryEdit4->setText(QStringLiteral("MARIA"));
        e.MemoryEdit8->setText(QStringLiteral("DOBRE"));
        // setText does not emit editingFinished, so it is emitted by hand to run what the editor
        // does when the clerk leaves MemoryEdit8.
        emit e.MemoryEdit8->editingFinished();
        e.MemoryEdit12->setText(QStringLiteral("ELENA"));
    }

    void writeFile(const QString& path, const QByteArray& bytes) {
        // Parent folders are made first, so a path in a folder not yet made, such as Anexe, can be
        // written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        // An unreadable path gives an empty array, so a contains() check on it simply fails.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ScriptedUi ui_;
};

TEST_F(DeathWindowTest, AnActAddedThroughTheEditorWithTheCodeFillingSexAndBirthDate) {
    seed({DeathAct(1, QDate(thisYear(), 1, 5))});
    // The registration counter starts at 70, which the editor proposes.
    SetIndex("DecNrInreg", "70");
    TDeceseF w;
    w.OpenTables();
    ASSERT_EQ(w.model()->rowCount(), 1);

    QString heading, proposed, registration, sexBefore, sex, born, motherSurname, birthActDate;
    // Values are read before and after typing, so the test sees what the editor proposes on an
    // empty form and what the code fills in.
    whenOpens<TAddDecesF>(w.editor(), [&](TAddDecesF& e) {
        heading = e.Label10->text();
        proposed = e.Nr->text();
        registration = e.NrInreg->text();
        sexBefore = e.Sex->currentText();
        birthActDate = e.ActData->text();
        typeDeceased(e);
        sex = e.Sex->currentText();
        born = e.DataN->text();
        motherSurname = e.MemoryEdit13->text();
        e.NrInreg->setText(QStringLiteral("500"));  // typed: the proposal still moves by one
        // Enter in the mother's first name saves.
        e.show();
        e.MemoryEdit12->setFocus();
        QTest::keyClick(e.MemoryEdit12, Qt::Key_Return);
    });
    // AddActBClick opens the editor; the handler types, saves with Return, and the window then
    // shows the saved act.
    w.AddActBClick();

    EXPECT_EQ(heading, QStringLiteral("ADAUGARE ACT DE DECES"));
    // One act exists, so the next number proposed is 2.
    EXPECT_EQ(proposed, QStringLiteral("2"));
    EXPECT_EQ(registration, QStringLiteral("70"));
    EXPECT_EQ(sexBefore, QString());
    EXPECT_EQ(birthActDate, QString());
    EXPECT_EQ(sex, QStringLiteral("FEMININ"));
    EXPECT_EQ(born, QStringLiteral("30.08.1961"));
    EXPECT_EQ(motherSurname, QStringLiteral("DOBRE"));
    EXPECT_TRUE(ui_.problems.empty());
    EXPECT_EQ(count("Decese"), 2);
    ASSERT_TRUE(w.currentAct());
    EXPECT_EQ(w.currentAct()->text("NUME"), QStringLiteral("DOBRE"));
    // The typed 500 is what is saved, not the proposal.
    EXPECT_EQ(w.currentAct()->number("NRINREG"), 500);
    EXPECT_EQ(DeathBirthDate(*w.currentAct()), QDate(1961, 8, 30));
    // An empty birth act date is stored as no date at all.
    EXPECT_FALSE(w.currentAct()->date("ACTDATA").isValid());
    EXPECT_EQ(w.value("ACTDATAS")->text(), QStringLiteral(" - "));
    EXPECT_EQ(w.TotalL->text(), QStringLiteral("Total inregistrari: 2"));
    // After act 2 the number counter stands at 3, and the registration counter moved one past the
    // 70 it proposed.
    EXPECT_EQ(PeekIndex("NRDECES"), QStringLiteral("3"));
    EXPECT_EQ(PeekIndex("DecNrInreg"), QStringLiteral("71"));
}

TEST_F(DeathWindowTest, ARefusedCheckShowsItsMessageOnItsControlAndKeepsTheEditorOpen) {
    const int y = thisYear();
    // This code is given to act 12, so a later act typing it is refused.
    const QString taken = MakeCnp(1, QDate(1940, 1, 2), 777);
    ActRecord first = DeathAct(12, QDate(y, 2, 1));
    first.set("CNP", taken);
    seed({first});
    // Each case starts from a form typeDeceased fills, then spoils one field; the expected message
    // and the control it is shown on follow.
    struct Case {
        const char* name;
        std::function<void(TAddDecesF&)> spoil;
        QString message;
        std::function<QWidget*(TAddDecesF&)> control;
    };
    const Case cases[] = {
        {"volume 0", [](TAddDecesF& e) { e.VolumE->setText("0"); }, "Volum incorect!",
         [](TAddDecesF& e) -> QWidget* { return e.VolumE; }},
        {"number 0", [](TAddDecesF& e) { e.Nr->setText("0"); }, "Numar Act incorect!",
         [](TAddDecesF& e) -> QWidget* { return e.Nr; }},
        {"invalid code", [](TAddDecesF& e) { e.CNPD->setText("1234567890123"); }, "CNP incorect!",
         [](TAddDecesF& e) -> QWidget* { return e.CNPD; }},
        {"two-letter surname", [](TAddDecesF& e) { e.MemoryEdit2->setText("IO"); }, "Lipseste Numele!",
         [](TAddDecesF& e) -> QWidget* { return e.MemoryEdit2; }},
        {"two-letter first name", [](TAddDecesF& e) { e.MemoryEdit4->setText("AL"); }, "Lipseste Prenumele!",
         [](TAddDecesF& e) -> QWidget* { return e.MemoryEdit4; }},
        {"number used this year", [](TAddDecesF& e) { e.Nr->setText("12"); },
         "Exista deja ACTUL cu Nr.12 in volumul 1 din acelasi an!", [](TAddDecesF& e) -> QWidget* { return e.Nr; }},
        {"code of another act", [&](TAddDecesF& e) { e.CNPD->setText(taken); },
         QString("Exista deja acest CNP in ACTUL Nr.12 din volumul 1 din 01.02.%1!").arg(y),
         [](TAddDecesF& e) -> QWidget* { return e.CNPD; }},
    };
    TDeceseF w;
    w.OpenTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.problems.clear();
        // Starts true so the check fails if the editor never reached the save.
        bool closed = true;
        QString firstNameAfter;
        whenOpens<TAddDecesF>(w.editor(), [&](TAddDecesF& e) {
            typeDeceased(e);
            e.VolumE->setText("1");
            // A March date of this year puts the act in the same year as act 12, which the
            // duplicate-number case needs.
            e.DinData->setDate(QDate(y, 3, 1));
            c.spoil(e);
            // MemoButClick returns whether the editor closed; a refusal must keep it open.
            closed = e.MemoButClick();
            // The form keeps what was typed after a refusal.
            firstNameAfter = e.MemoryEdit12->text();
        });
        EXPECT_FALSE(w.editor()->Adaugare());
        EXPECT_FALSE(closed);
        EXPECT_EQ(firstNameAfter, QStringLiteral("ELENA"));
        ASSERT_EQ(ui_.problems.size(), 1u);
        EXPECT_EQ(ui_.problems[0].text, c.message);
        EXPECT_EQ(ui_.problems[0].control, c.control(*w.editor()));
        // No refused case adds a row.
        EXPECT_EQ(count("Decese"), 1);
    }
    // Seven refusals leave the number counter at 13, one past the seeded act 12.
    EXPECT_EQ(PeekIndex("NRDECES"), QStringLiteral("13"));
}

TEST_F(DeathWindowTest, ACodeSavedElsewhereMeanwhileIsRefusedInsideTheWriteAndTheEditorStaysOpen) {
    seed({DeathAct(1, QDate(thisYear(), 1, 5))});
    TDeceseF w;
    w.OpenTables();
    int tries = 0;
    QString surnameAfterRefusal;
    whenOpens<TAddDecesF>(w.editor(), [&](TAddDecesF& e) {
        typeDeceased(e);
        // Another workstation saves the same deceased after the editor's checks passed.
        const auto save = e.save;
        // The editor's own save is kept and wrapped: the first attempt first writes act 7 with the
        // same code, then runs the real save, which must refuse it.
        e.save = [&, save](const ActRecord& act) {
            if (tries++ == 0) {
                ActRecord other = DeathAct(7, QDate(thisYear(), 1, 6));
                other.set("CNP", act.text("CNP"));
                DeathWriter().add(other, thisYear());
            }
            return save(act);
        };
        // The first save is refused inside the write, after the editor's checks passed.
        EXPECT_FALSE(e.MemoButClick());
        surnameAfterRefusal = e.MemoryEdit2->text();
        // With the code cleared the second save goes through.
        e.CNPD->clear();
        EXPECT_TRUE(e.MemoButClick());
    });
    w.AddActBClick();
    EXPECT_EQ(surnameAfterRefusal, QStringLiteral("DOBRE"));
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_TRUE(ui_.problems[0].text.startsWith("Exista deja acest CNP in ACTUL Nr.7 din volumul 1"))
        << ui_.problems[0].text.toStdString();
    EXPECT_EQ(ui_.problems[0].control, w.editor()->CNPD);
    // Three rows: the seeded act, act 7 and the editor's act.
    EXPECT_EQ(count("Decese"), 3);
    EXPECT_EQ(w.currentAct()->text("NUME"), QStringLiteral("DOBRE"));
}

TEST_F(DeathWindowTest, ModifyKeepsAnEmptyBirthActDateAndProposesTheNextNumber) {
    // Act 12 lies three years back and act 40 in this year; the first is modified.
    const auto crts = seed({DeathAct(12, QDate(thisYear() - 3, 5, 5)), DeathAct(40, QDate(thisYear(), 1, 5))});
    TDeceseF w;
    w.OpenTables();
    // selectCrt makes act 12 current, whose empty birth act date shows as " - ".
    ASSERT_TRUE(w.selectCrt(crts[0]));
    EXPECT_EQ(w.value("ACTDATAS")->text(), QStringLiteral(" - "));
    QString heading, birthActDate, sex, born;
    whenOpens<TAddDecesF>(w.editor(), [&](TAddDecesF& e) {
        heading = e.Label10->text();
        birthActDate = e.ActData->text();
        sex = e.Sex->currentText();
        born = e.DataN->text();
        e.MemoryEdit4->setText(QStringLiteral("GHEORGHE"));
        // MemoBut saves the changed first name and closes the editor.
        e.MemoBut->click();
    });
    w.EditActBClick();
    EXPECT_EQ(heading, QStringLiteral("MODIFICARE ACT DE DECES"));
    EXPECT_EQ(birthActDate, QString());
    // Sex and birth date come from the code of the seeded man born 12 April 1950.
    EXPECT_EQ(sex, QStringLiteral("MASCULIN"));
    EXPECT_EQ(born, QStringLiteral("12.04.1950"));
    EXPECT_TRUE(ui_.problems.empty());
    EXPECT_EQ(w.currentCrt(), crts[0]);
    EXPECT_EQ(w.currentAct()->text("PRENUME"), QStringLiteral("GHEORGHE"));
    EXPECT_EQ(w.value("PRENUME")->text(), QStringLiteral("GHEORGHE"));
    // No row with that CRT gained a birth act date on saving.
    EXPECT_EQ(count("Decese", "ACTDATA IS NOT NULL AND CRT = ?1", crts[0]), 0);
    EXPECT_EQ(PeekIndex("NRDECES"), QStringLiteral("13"));  // the act just saved, plus one
}

TEST_F(DeathWindowTest, TheDocumentsOfAnEmptyRegisterAskForAnAct) {
    TDeceseF w;
    w.OpenTables();
    // With no acts both documents are refused, each with its own problem, and no act is shown.
    w.ExtrasClick();
    w.InhumareClick();
    ASSERT_EQ(ui_.problems.size(), 2u);
    EXPECT_EQ(ui_.problems[0].text, QStringLiteral("Nu aveti nici un Act de deces!"));
    EXPECT_EQ(ui_.problems[1].text, QStringLiteral("Alegeti mai intai un Act!"));
    EXPECT_EQ(w.value("NUME")->text(), QString());
}

TEST_F(DeathWindowTest, SearchFiltersWhileCancelAndEmptyCriteriaKeepTheFilter) {
    const int y = thisYear();
    ActRecord odd = DeathAct(3, QDate(y, 1, 7));
    // A surname holding % and an act without a code.
    odd.set("NUME", "POP%ESCU").set("CNP", "");
    seed({DeathAct(1, QDate(y, 1, 5)), DeathAct(2, QDate(y - 1, 1, 6)), odd});
    TDeceseF w;
    w.OpenTables();
    auto search = [&](const QString& name, const QString& year, bool confirm) {
        // The handler ignores which dialog opened: it clears the search form, types name and year,
        // and returns Accepted or Rejected without pressing a button.
        ui_.onDialog = [&, name, year, confirm](QDialog*) {
            w.search()->ClearSearch();
            w.search()->Edit1->setText(name);
            w.search()->AnulAct->setText(year);
            return int(confirm ? QDialog::Accepted : QDialog::Rejected);
        };
        w.FindActBClick();
    };
    search(QStringLiteral("POP%"), QString(), true);  // "%" is a letter, not a wildcard
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.currentAct()->number("NR"), 3);
    // A cancelled search keeps the current filter.
    search(QStringLiteral("X"), QString(), false);
    EXPECT_EQ(w.model()->rowCount(), 1);
    search(QString(), QString(), true);  // nothing asked for: the filter stays
    EXPECT_EQ(w.model()->rowCount(), 1);
    // Last year's act 2 is the only POP match dated in year y - 1.
    search(QStringLiteral("POP"), QString::number(y - 1), true);
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.currentAct()->number("NR"), 2);
    EXPECT_EQ(w.TotalL->text(), QStringLiteral("Total inregistrari: 1"));
    // AllActBClick shows all three acts again and empties the search name.
    w.AllActBClick();
    EXPECT_EQ(w.model()->rowCount(), 3);
    EXPECT_TRUE(w.search()->Edit1->text().isEmpty());

    // Enter in the year searches at once.
    bool accepted = false;
    // Return in the year field accepts the search dialog; the dialog is shown so AnulAct can take
    // focus.
    ui_.onDialog = [&](QDialog* d) {
        auto* s = w.search();
        s->show();
        s->AnulAct->setFocus();
        QTest::keyClick(s->AnulAct, Qt::Key_Return);
        accepted = d->result() == QDialog::Accepted;
        return d->result();
    };
    w.FindActBClick();
    EXPECT_TRUE(accepted);
}

// Adds one act, number 9 of 1 March, with registration number 321 replacing the 49 DeathAct gives
// it; crt_ keeps its CRT.
class DeathDocumentsTest : public DeathWindowTest {
protected:
    void SetUp() override {
        DeathWindowTest::SetUp();
        ActRecord act = DeathAct(9, QDate(thisYear(), 3, 1));
        act.set("NRINREG", 321);
        crt_ = seed({act})[0];
    }
    // The burial template path under the program folder, written only by tests that need it.
    QString burialTemplate() const { return workspace().appDir + "/Anexe/inhumare.rtf"; }
    qint64 crt_ = 0;
};

TEST_F(DeathDocumentsTest, TheBurialCertificateNumberMovesOnlyWithADocument) {
    // The burial counter starts at 50 and the AutoNum setting is DA.
    SetIndex("DecAutoNr", "50");
    WriteIni("CONST", "AutoNum", "DA");
    TDeceseF w;
    w.OpenTables();

    // No template: told by name before the number is asked for.
    bool asked = false;
    // The number dialog must not open while the template is missing.
    whenOpens<TAdevNr>(w.number(), [&](TAdevNr&) { asked = true; });
    w.InhumareClick();
    EXPECT_FALSE(asked);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, QStringLiteral("Adeverinta de inhumare"));
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("Nu exista fisierul Anexe\\inhumare.rtf!\rActualizati programul !"));
    // No document, so the counter keeps 50.
    EXPECT_EQ(PeekIndex("DecAutoNr"), QStringLiteral("50"));

    // A minimal RTF whose placeholders are replaced in the opened document.
    writeFile(burialTemplate(), "{\\rtf1\\ansi\n\\pard Nr. [NR] din [DATA]: [NUMEP], [JUDET]\\par\n}\n");
    struct Case {
        const char* name;
        bool tickAuto;
        QString shown, printed, counterAfter;
    };
    // With Auto ticked the dialog shows the counter's 50 and the counter moves to 51; unticked, it
    // shows the act's 321 and the counter stays at 51.
    const Case cases[] = {
        {"Auto: the counter's number, then the next one", true, "50", "Nr. 50", "51"},
        {"without Auto: the act's registration number, no counter moves", false, "321", "Nr. 321", "51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.opened.clear();
        QString shown;
        whenOpens<TAdevNr>(w.number(), [&](TAdevNr& d) {
            d.AutoNum->setChecked(c.tickAuto);
            shown = d.Numar->text();
            d.ListBClick();
        });
        w.InhumareClick();
        EXPECT_EQ(shown, c.shown);
        ASSERT_EQ(ui_.opened.size(), 1);
        const QByteArray document = read(ui_.opened[0]);
        EXPECT_TRUE(document.contains(c.printed.toLatin1())) << document.toStdString();
        // A placeholder in capitals prints its value in capitals.
        EXPECT_TRUE(document.contains("POPESCU ION, BRASOV, STR. LUNGA NR. 3")) << document.toStdString();
        EXPECT_EQ(PeekIndex("DecAutoNr"), c.counterAfter);
    }
    // The last case left AutoNum unticked, and that state was written back as NU.
    EXPECT_EQ(ReadIni("CONST", "AutoNum"), QStringLiteral("NU"));

    // A number of 0 is refused in the dialog.
    ui_.problems.clear();
    whenOpens<TAdevNr>(w.number(), [&](TAdevNr& d) {
        d.Numar->setText("0");
        d.ListBClick();
    });
    w.InhumareClick();
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_EQ(ui_.problems[0].text, QStringLiteral("Nu ati ales Numarul !"));
    EXPECT_EQ(ui_.problems[0].control, w.number()->Numar);
}

TEST_F(DeathDocumentsTest, TheExtractNumberMovesOnlyWithADocument) {
    SetIndex("NREXTRAS", "500");
    // DECESCATRE starts empty; after a printed extract it holds the recipient used.
    WriteIni("CONST", "DECESCATRE", "");
    TDeceseF w;
    w.OpenTables();
    bool asked = false;
    // The extract dialog must not open while ExtrasD.rtf is missing.
    whenOpens<TExtrasDecesF>(w.extract(), [&](TExtrasDecesF&) { asked = true; });
    w.ExtrasClick();
    EXPECT_FALSE(asked);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("\rNu exista fisierul model Date\\ExtrasD.rtf!\rActualizati programul !"));

    // A template the engine cannot use: no document, so the number is not used.
    writeFile(dataPath("ExtrasD.rtf"), "{\\rtf1 damaged}");
    ui_.messages.clear();
    whenOpens<TExtrasDecesF>(w.extract(), [&](TExtrasDecesF& d) {
        d.Edit5->setText(QStringLiteral("PRIMARIA"));
        d.ListBClick();
    });
    w.ExtrasClick();
    EXPECT_TRUE(ui_.opened.isEmpty());
    // The damaged template gives one message and no document, and the counter stays at 500.
    EXPECT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(PeekIndex("NREXTRAS"), QStringLiteral("500"));

    writeFile(dataPath("ExtrasD.rtf"), "{\\rtf1\\ansi\n\\pard Extras [NR] catre [CATRE] pentru [NUMEP]([DATAIN])\\par\n}\n");
    QString proposed;
    // The first ListBClick has an empty recipient and is refused on Edit5; the second, with
    // padding around the name, prints.
    whenOpens<TExtrasDecesF>(w.extract(), [&](TExtrasDecesF& d) {
        proposed = d.NrExtras->text();
        d.ListBClick();  // no recipient yet
        d.Edit5->setText(QStringLiteral("  PRIMARIA SIBIU "));
        d.ListBClick();
    });
    w.ExtrasClick();
    EXPECT_EQ(proposed, QStringLiteral("500"));
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_EQ(ui_.problems[0].text, QStringLiteral("Lipseste Catre cine!"));
    EXPECT_EQ(ui_.problems[0].control, w.extract()->Edit5);
    ASSERT_EQ(ui_.opened.size(), 1);
    const QByteArray document = read(ui_.opened[0]);
    // The recipient is printed trimmed, and the number is the proposed 500.
    EXPECT_TRUE(document.contains("Extras 500 catre PRIMARIA SIBIU pentru POPESCU ION(")) << document.toStdString();
    EXPECT_FALSE(document.contains("[DATAIN]")) << document.toStdString();  // left for the clerk's pen
    EXPECT_EQ(PeekIndex("NREXTRAS"), QStringLiteral("501"));
    // The trimmed recipient is stored for the next extract.
    EXPECT_EQ(ReadIni("CONST", "DECESCATRE"), QStringLiteral("PRIMARIA SIBIU"));

    // Cancelled: the number stays.
    ui_.onDialog = [](QDialog*) { return int(QDialog::Rejected); };
    w.ExtrasClick();
    EXPECT_EQ(PeekIndex("NREXTRAS"), QStringLiteral("501"));
}

TEST_F(DeathDocumentsTest, TheListsThroughTheirDialogs) {
    // The stock templates are written to the data folder for the lists below.
    ExportTemplates(workspace().dataDir);
    const int y = thisYear();
    // A domicile longer than the old list's 114 characters.
    ActRecord far = DeathAct(10, QDate(y, 3, 2));
    // The domicile joins address, locality and county with spaces: 50 + 1 + 32 + 1 + 32 = 116
    // characters, which must reach a single cell whole.
    far.set("ADRESA", QString(50, u'S')).set("DOMLOC", QString(32, u'L')).set("DOMJUD", QString(32, u'J'));
    const qint64 farCrt = seed({far})[0];
    // Two certificates on that act, each expected as series and number in one cell.
    CertificateStore(DeathRegister().current).add(farCrt, "DX", 1001, QDate(y, 3, 5));
    CertificateStore(DeathRegister().current).add(farCrt, "DX", 1002, QDate(y, 3, 6));
    TDeceseF w;
    w.OpenTables();

    whenOpens<TBorderouF>(w.borderou(), [&](TBorderouF& d) {
        d.DataA1->setDate(QDate(y, 3, 1));
        d.DataA2->setDate(QDate(y, 3, 31));
        d.ListBClick();
    });
    w.BorderouBuletineClick();
    ASSERT_EQ(ui_.opened.size(), 1);
    XlsxSheet sheet;
    sheet.open(ui_.opened[0]);
    QStringList cells;
    // Every cell of the sheet is scanned, so the check does not hang on where the list puts them.
    for (int r = 1; r <= sheet.lastRow(); ++r)
        for (int c = 1; c <= sheet.lastColumn(); ++c) cells << sheet.cellText(r, c);
    EXPECT_TRUE(cells.contains(QString(50, u'S') + " " + QString(32, u'L') + " " + QString(32, u'J')));
    EXPECT_TRUE(cells.contains("DX 1001"));
    EXPECT_TRUE(cells.contains("DX 1002"));

    // Military booklets: the men of the period from row 16 on; an act without a
    // birth date is left out and the clerk told so.
    ActRecord undated = DeathAct(11, QDate(y, 3, 3));
    // With no code and year 0 the act has no birth date.
    undated.set("CNP", "").set("ANUL", 0);
    ActRecord young = DeathAct(12, QDate(y, 3, 4));
    // STAN is born 30 years ago.
    young.set("NUME", "STAN").set("ANUL", y - 30).set("LIVRET", "NU A PREZENTAT");
    seed({undated, young});
    ui_.opened.clear();
    ui_.messages.clear();
    SetIndex("NRTAB", "14");
    whenOpens<TLivSelect>(w.livrete(), [&](TLivSelect& d) {
        d.DeLa->setDate(QDate(y, 3, 1));
        d.PanaLa->setDate(QDate(y, 3, 31));
        d.ListBClick();
    });
    w.BorderouLivreteClick();
    ASSERT_EQ(ui_.opened.size(), 1);
    XlsxSheet booklets;
    booklets.open(ui_.opened[0]);
    // Of the March acts only STAN fills a row; row 16 holds his nr. crt. 1, his name, and act
    // number 12 with its date.
    EXPECT_EQ(booklets.cellText(16, 1), "1");
    EXPECT_EQ(booklets.cellText(16, 2), "STAN VASILE ION");
    EXPECT_EQ(booklets.cellText(16, 5), QString("12/04.03.%1").arg(y));
    EXPECT_EQ(booklets.cellText(16, 6), "NU A PREZENTAT");
    EXPECT_EQ(booklets.cellText(17, 2), "");  // the model row is gone
    EXPECT_EQ(booklets.cellText(18, 2), "Întocmit,");
    ASSERT_EQ(ui_.messages.size(), 1u);
    // The message starts with the count of acts left out, here one.
    EXPECT_TRUE(ui_.messages[0].text.startsWith("1 ")) << ui_.messages[0].text.toStdString();
    EXPECT_EQ(PeekIndex("NRTAB"), "14");  // proposed again unchanged

    // Succession annex 0/0: every act of the period, one page each.
    ui_.opened.clear();
    whenOpens<TSelPerAnx>(w.annex(), [&](TSelPerAnx& d) {
        d.DeLa->setDate(QDate(y, 3, 1));
        d.PanaLa->setDate(QDate(y, 3, 31));
        d.Nr0->clear();
        d.Nr1->clear();
        d.AlesBClick();
    });
    w.AnexaClick(QStringLiteral("Anexa23"));
    ASSERT_EQ(ui_.opened.size(), 1);
    EXPECT_EQ(read(ui_.opened[0]).count("\\page"), 3);  // four acts of March

    // An empty period is told.
    ui_.opened.clear();
    // Five years back no act exists, so no file opens and a message titled after the annex is
    // shown.
    whenOpens<TSelPerAnx>(w.annex(), [&](TSelPerAnx& d) {
        d.DeLa->setDate(QDate(y - 5, 3, 1));
        d.PanaLa->setDate(QDate(y - 5, 3, 31));
        d.AlesBClick();
    });
    w.AnexaClick(QStringLiteral("Anexa24"));
    EXPECT_TRUE(ui_.opened.isEmpty());
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_EQ(ui_.messages.back().title, QStringLiteral("Listare Anexa24"));
    EXPECT_EQ(ui_.messages.back().text, QStringLiteral("\rNu exista nici un act in perioada specificata!"));
}

}  // namespace

namespace {

TEST_F(DeathDocumentsTest, ACertificateIsPrintedOnTheDeathFormAndTheMultilingualExtractIsMade) {
    ExportTemplates(workspace().dataDir);
    TDeceseF w;
    w.OpenTables();
    ASSERT_TRUE(w.selectCrt(crt_));
    const QString pdf = QString::fromStdString((tmp_.path() / "deces.pdf").string());
    w.listare().printFile = pdf;
    // The certificate dialog is found by type and given series DD and number 4455; the
    // multilingual dialog gets the service name and is listed with preview.
    ui_.onDialog = [&w](QDialog* d) {
        if (auto* c = qobject_cast<TAddCertDec*>(d)) {
            c->Edit1->setText(QStringLiteral("DD"));
            c->NumberEdit->setText(QStringLiteral("4455"));
            c->AdaugaB->click();
        } else if (d == w.multilingualDialog()) {
            w.multilingualDialog()->Serviciu->setText(QStringLiteral("PRIMARIA AGNITA"));
            w.multilingualDialog()->PreviewCheck->setChecked(true);
            w.multilingualDialog()->ListeazaB->click();
        }
        return d->result();
    };
    w.AddCertifB->click();
    // One certificate, with the number typed.
    ASSERT_EQ(w.certificates().size(), 1u);
    EXPECT_EQ(w.certificates()[0].number, 4455);
    // Original1 prints to the PDF; the first page's QRLabel565 carries the act's surname.
    w.Original1->trigger();
    EXPECT_TRUE(QFile::exists(pdf));
    ASSERT_FALSE(w.listare().lastJob().pages.empty());
    EXPECT_EQ(w.listare().lastJob().pages[0].text(QStringLiteral("QRLabel565")), w.currentAct()->text("NUME"));

    w.ExtrasMultilingvClick();
    ASSERT_EQ(ui_.opened.size(), 1) << ui_.shown.join('\n').toStdString();
    // The extract is written in the program folder under a name starting with ExtrDM.
    EXPECT_TRUE(ui_.opened[0].startsWith(workspace().appDir + QStringLiteral("/ExtrDM")));
    EXPECT_TRUE(read(ui_.opened[0]).contains("PRIMARIA AGNITA"));
    EXPECT_TRUE(ui_.problems.empty());
}

}  // namespace
