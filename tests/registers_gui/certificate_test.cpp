// The certificates of an act, driven through the birth register window as a clerk
// would: recording one through the dialog, deleting the selected row, printing
// the certificate form; and the dialog's checks in the three registers.
#include "registers/register_support.h"

#include "registers/births/birth_register.h"
#include "registers/births/gui/nasteri_window.h"
#include "registers/common/gui/certificate_dialog.h"

#include "controls/date_edit.h"
#include "controls/numeric_edit.h"
#include "core/gui/scripted_ui.h"
#include "core/services.h"
#include "documents/gui/listare.h"

#include "core/qt_app_support.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::births;

namespace {

class CertificateTest : public registers_test::RegisterFixture {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }

    // A birth act written as the register writes it: into this year's tables or,
    // for an earlier date, into the archive.
    static qint64 seedAct(qint64 number, const QDate& date) {
        const WriteResult r = BirthWriter().add(registers_test::BirthAct(1, number, date), thisYear());
        EXPECT_TRUE(r.saved) << r.error.toStdString();
        return r.crt;
    }

    // Runs `clerk` inside the certificate dialog when the window opens it.
    void whenDialogOpens(TFNasteri& w, std::function<void(CertificateDialog&)> clerk) {
        ui_.onDialog = [&w, clerk](QDialog* d) {
            if (d == w.certificateDialog()) clerk(*w.certificateDialog());
            return d->result();
        };
    }

    static void open(TFNasteri& w, ScriptedUi& ui) {
        ui.onDialog = [](QDialog*) { return int(QDialog::Rejected); };
        w.NasteriShow();
    }

    ScriptedUi ui_;
};

// What the certificate lists of the selected act show: "series number date" per row.
QStringList shownCertificates(const TFNasteri& w) {
    QStringList rows;
    for (int i = 0; i < w.SMDBGrid3->rowCount(); ++i)
        rows << w.SMDBGrid3->item(i, 1)->text() + " " + w.SMDBGrid3->item(i, 2)->text() + " " +
                    w.SMDBGrid3->item(i, 0)->text();
    return rows;
}

TEST_F(CertificateTest, TheDialogRefusesAMissingSeriesOrNumberInEachRegister) {
    ScriptedUi& ui = ui_;
    TForm32 birth;
    TAddCertifCasF marriage;
    TAddCertDec death;
    struct Case {
        CertificateDialog* dialog;
        const char* series;
        const char* number;
        const char* message;  // none: accepted
        bool onSeries;
    };
    const Case cases[] = {
        {&birth, "  ", "12", "Lipseste Seria!", true},
        {&birth, "N", "", "Lipseste Numarul!", false},
        {&birth, "N", "0", nullptr, false},  // a number, even 0, is a number on the birth form
        {&marriage, "", "12", "Lipseste Seria!", true},
        {&marriage, "CA", " ", "Lipseste Numărul!", false},
        {&death, "", "5", "Lipseste Seria!", true},
        {&death, "DX", "0", "Nu ati scris Numarul!", false},
        {&death, "DX", "1", nullptr, false},
    };
    for (const Case& c : cases) {
        const QString what = c.dialog->windowTitle() + " / " + c.series + " / " + c.number;
        c.dialog->CurataCampurile();
        c.dialog->setResult(QDialog::Rejected);
        c.dialog->Edit1->setText(QString::fromUtf8(c.series));
        c.dialog->NumberEdit->setText(QString::fromUtf8(c.number));
        ui.problems.clear();
        c.dialog->AdaugaBClick();
        if (!c.message) {
            EXPECT_TRUE(ui.problems.empty()) << what.toStdString();
            EXPECT_EQ(c.dialog->result(), QDialog::Accepted) << what.toStdString();
            continue;
        }
        ASSERT_EQ(ui.problems.size(), 1u) << what.toStdString();
        EXPECT_EQ(ui.problems[0].text, QString::fromUtf8(c.message)) << what.toStdString();
        EXPECT_EQ(ui.problems[0].control, c.onSeries ? c.dialog->Edit1 : c.dialog->NumberEdit) << what.toStdString();
        EXPECT_EQ(c.dialog->result(), QDialog::Rejected) << what.toStdString();
    }
    // Each register names its number control and titles its dialog its own way.
    EXPECT_EQ(birth.Edit2->objectName(), "Edit2");
    EXPECT_EQ(marriage.MemoBut->objectName(), "MemoBut");
    EXPECT_EQ(death.NumericEdit1->objectName(), "NumericEdit1");
    EXPECT_EQ(birth.windowTitle(), "Adaugare Certificat de Nastere");
    EXPECT_EQ(marriage.windowTitle(), "Adaugare Certificat de Casatorie");
    EXPECT_EQ(death.windowTitle(), "Adaugare Certificat de Deces");
    EXPECT_EQ(birth.Edit1->maxLength(), 5);
    EXPECT_EQ(birth.Edit2->maxLength(), 10);
}

TEST_F(CertificateTest, AddedCertificateGoesToTheActOfTheSetOnScreenAndIsSelected) {
    const qint64 current = seedAct(1, QDate(thisYear(), 1, 5));
    const qint64 archived = seedAct(9, QDate(thisYear() - 1, 3, 2));
    TFNasteri w;
    open(w, ui_);

    // Refused first (no series), then typed and confirmed with Enter in the number.
    int openings = 0;
    std::vector<ScriptedUi::Problem> refused;
    whenDialogOpens(w, [&](CertificateDialog& d) {
        ++openings;
        EXPECT_EQ(d.DataC->date(), QDate::currentDate());
        EXPECT_TRUE(d.Edit1->text().isEmpty());
        d.NumberEdit->setText("4711");
        d.AdaugaBClick();
        refused = ui_.problems;
        d.Edit1->setText("ab");  // shows in capitals
        d.DataC->setDate(QDate(thisYear(), 2, 1));
        d.show();
        d.NumberEdit->setFocus();
        QTest::keyClick(d.NumberEdit, Qt::Key_Return);
    });
    w.AddCertBClick();
    ASSERT_EQ(openings, 1);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text, "Lipseste Seria!");
    EXPECT_EQ(refused[0].control, w.certificateDialog()->Edit1);
    EXPECT_EQ(count("CNastere", "CRT = ?1", current), 1);
    EXPECT_EQ(shownCertificates(w), QStringList{"AB 4711 01.02." + QString::number(thisYear())});
    EXPECT_TRUE(w.DelCertB->isEnabled());

    // A second, issued earlier, is listed first yet selected as the one just added.
    whenDialogOpens(w, [](CertificateDialog& d) {
        d.Edit1->setText("N");
        d.NumberEdit->setText("12");
        d.DataC->setDate(QDate(thisYear(), 1, 20));
        d.AdaugaBClick();
    });
    w.AddCertBClick();
    ASSERT_EQ(w.certificates().size(), 2u);
    EXPECT_EQ(w.selectedCertificate()->number, 12);
    EXPECT_EQ(w.SMDBGrid3->currentRow(), 0);

    // Renunt writes nothing.
    whenDialogOpens(w, [](CertificateDialog& d) { d.RenuntB->click(); });
    w.AddCertBClick();
    EXPECT_EQ(count("CNastere"), 2);

    // An act of the archive gets its certificate in the archive's table.
    ui_.onDialog = [](QDialog*) { return int(QDialog::Rejected); };
    w.ArhivaR->setChecked(true);
    ASSERT_EQ(w.currentCrt(), archived);
    whenDialogOpens(w, [](CertificateDialog& d) {
        d.Edit1->setText("V");
        d.NumberEdit->setText("7");
        d.AdaugaBClick();
    });
    w.AddCertBClick();
    EXPECT_EQ(count("CNastereOld", "CRT = ?1", archived), 1);
    EXPECT_EQ(count("CNastere"), 2);
}

TEST_F(CertificateTest, DeleteTakesTheSelectedRowOfTheSelectedActOnly) {
    const qint64 first = seedAct(1, QDate(thisYear(), 1, 5));
    const qint64 second = seedAct(2, QDate(thisYear(), 1, 6));
    const QDate issued(thisYear(), 1, 10);
    // The same blank form written twice on the first act and once on the second.
    CertificateStore(BirthRegister().current).add(first, "N", 100, issued);
    CertificateStore(BirthRegister().current).add(first, "N", 100, issued);
    CertificateStore(BirthRegister().current).add(second, "N", 100, issued);
    TFNasteri w;
    open(w, ui_);
    ASSERT_TRUE(w.selectCrt(first));
    ASSERT_EQ(w.certificates().size(), 2u);
    w.SMDBGrid3->setCurrentCell(1, 0);

    ui_.mesajAnswers = {mrNo};
    w.DelCertBClick();
    EXPECT_EQ(count("CNastere"), 3);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, "Stergere certificat");
    EXPECT_EQ(ui_.messages[0].text, "Sterg Certificatul de Nastere seria N nr.100?");

    ui_.mesajAnswers = {mrYes};
    w.DelCertBClick();
    EXPECT_EQ(count("CNastere", "CRT = ?1", first), 1);
    EXPECT_EQ(count("CNastere", "CRT = ?1", second), 1);
    EXPECT_EQ(w.certificates().size(), 1u);
    EXPECT_TRUE(w.DelCertB->isEnabled());

    ui_.mesajAnswers = {mrYes};
    w.DelCertBClick();
    EXPECT_EQ(count("CNastere", "CRT = ?1", first), 0);
    EXPECT_EQ(count("CNastere", "CRT = ?1", second), 1);
    EXPECT_FALSE(w.DelCertB->isEnabled());
}

TEST_F(CertificateTest, PrintsTheSelectedCertificateWithTheActAndItsMentions) {
    const qint64 crt = seedAct(125, QDate(thisYear(), 3, 17));
    CertificateStore(BirthRegister().current).add(crt, "N", 1, QDate(thisYear(), 3, 18));
    CertificateStore(BirthRegister().current).add(crt, "N", 2, QDate(2020, 4, 9));
    // A mention longer than one piece of the table.
    const QString mention = QString("CASATORIT CU IONESCU MARIA ").repeated(10).trimmed();
    ASSERT_GT(mention.size(), 254);
    ASSERT_TRUE(MentionStore(BirthRegister().current, 2).add(crt, QDate(thisYear(), 5, 1), mention));
    TFNasteri w;
    open(w, ui_);
    ASSERT_EQ(w.currentCrt(), crt);
    const QString pdf = QString::fromStdString((tmp_.path() / "certificat.pdf").string());
    w.listare().printFile = pdf;

    // The list is by date: the 2020 form is the first row; the clerk picks the other.
    w.SMDBGrid3->setCurrentCell(1, 0);
    w.CertOriginal->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_EQ(w.listare().lastJob().pages.size(), 1u);
    const LayoutPage& page = w.listare().lastJob().pages[0];
    EXPECT_EQ(page.text("QRLabel56"), "POPESCU");
    EXPECT_EQ(page.text("QRLabel57"), "ANDREI");
    EXPECT_EQ(page.text("QRLabel50"), "125");
    QString issued;
    for (int i = 1; i <= 8; ++i) issued += page.text(QStringLiteral("DCN%1").arg(i));
    EXPECT_EQ(issued, QString::number(thisYear()) + "0318");
    EXPECT_TRUE(page.text("MentNas").contains(mention)) << page.text("MentNas").toStdString();
    EXPECT_FALSE(page.text("MentNas").contains("DUPLICAT"));

    // A duplicate carries today's date and the note.
    QFile::remove(pdf);
    w.CertDuplicat->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    const LayoutPage& duplicate = w.listare().lastJob().pages.at(0);
    issued.clear();
    for (int i = 1; i <= 8; ++i) issued += duplicate.text(QStringLiteral("DCN%1").arg(i));
    EXPECT_EQ(issued, QDate::currentDate().toString("yyyyMMdd"));
    EXPECT_TRUE(duplicate.text("MentNas").contains("DUPLICAT"));
    EXPECT_TRUE(ui_.problems.empty());
}

TEST_F(CertificateTest, PrintingWithoutACertificateAsksForOneAndPrintsNothing) {
    seedAct(1, QDate(thisYear(), 1, 5));
    TFNasteri w;
    open(w, ui_);
    const QString pdf = QString::fromStdString((tmp_.path() / "certificat.pdf").string());
    w.listare().printFile = pdf;
    for (QAction* item : {w.CertOriginal, w.CertDuplicat}) {
        ui_.problems.clear();
        item->trigger();
        ASSERT_EQ(ui_.problems.size(), 1u) << item->text().toStdString();
        EXPECT_EQ(ui_.problems[0].text, "Adaugati mai intai un Certificat!");
        EXPECT_EQ(ui_.problems[0].control, w.SMDBGrid3);
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
