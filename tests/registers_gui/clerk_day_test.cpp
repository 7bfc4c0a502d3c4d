// A clerk's morning in the birth register, from the main window to the extract:
// sign in, open "Nasteri" from the toolbar, register a birth, record its
// certificate and print it, write a mention from a model made on the way, and
// print the birth extract — every window answered through the seam. And the
// same register worked by the keyboard alone.
#include "registers/register_support.h"

#include "registers/births/gui/add_nastere.h"
#include "registers/births/gui/extras_nastere.h"
#include "registers/births/gui/nasteri_window.h"
#include "registers/common/gui/certificate_dialog.h"
#include "registers/common/gui/mention_dialogs.h"

#include "controls/cnp_edit.h"
#include "controls/date_edit.h"
#include "core/gui/main_window.h"
#include "core/gui/scripted_ui.h"
#include "core/workspace.h"
#include "documents/gui/listare.h"
#include "documents/template_store.h"

#include "core/qt_app_support.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::births;
using registers_test::MakeCnp;

namespace {

class ClerkDayTest : public registers_test::RegisterFixture {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }
    ScriptedUi ui_;
};

TEST_F(ClerkDayTest, FromSignInToTheExtract) {
    ExportTemplates();
    const int y = thisYear();
    const QDate born(y, 1, 2);
    const QString pdf = QString::fromStdString((tmp_.path() / "certificat.pdf").string());

    TForm3 main;
    TFNasteri w;
    w.listare().printFile = pdf;
    main.setCommand(MenuCommand::Nasteri, [&w] { w.NasteriShow(); });
    main.show();
    main.StartBut->click();  // the first start signs the administrator in
    ASSERT_TRUE(main.signedIn());

    const QString model = QStringLiteral("Casatorit cu ... in localitatea ...");
    QStringList steps;
    ui_.onDialog = [&](QDialog* d) {
        if (d == &w) {
            steps << QStringLiteral("window");
            w.AddActB->click();
            w.AddCertB->click();
            w.CertOriginal->trigger();
            w.AddMentB->click();
            w.ExtrasItem->trigger();
            return int(QDialog::Accepted);
        }
        if (d == w.editor()) {
            steps << QStringLiteral("editor");
            TAddNastere& e = *w.editor();
            e.Edit3->setText(MakeCnp(5, born, 41));
            e.Edit4->setText(QStringLiteral("STANCU"));
            emit e.Edit4->editingFinished();
            e.Edit5->setText(QStringLiteral("MIHAI"));
            e.Edit6->setText(QStringLiteral("SIBIU"));
            e.Edit7->setText(QStringLiteral("SIBIU"));
            e.MemoBut->click();
        } else if (auto* c = qobject_cast<CertificateDialog*>(d)) {
            steps << QStringLiteral("certificate");
            c->Edit1->setText(QStringLiteral("N"));
            c->NumberEdit->setText(QStringLiteral("654321"));
            c->AdaugaB->click();
        } else if (auto* m = qobject_cast<TMentiuni*>(d)) {
            steps << QStringLiteral("mention");
            m->ModelSelB->click();
            m->MemoBut->click();
        } else if (auto* p = qobject_cast<TSelMent*>(d)) {
            steps << QStringLiteral("models");
            p->Button1->click();  // the catalogue is empty: the clerk adds the model first
            p->DBGrid1->setCurrentCell(p->DBGrid1->rowCount() - 1, 0);
            p->AlesB->click();
        } else if (auto* a = qobject_cast<TAddMentM*>(d)) {
            steps << QStringLiteral("new model");
            a->Mentiune->setPlainText(model);
            a->MemoB->click();
        } else if (d == w.extractDialog()) {
            steps << QStringLiteral("extract");
            w.extractDialog()->NrOut->setText(QStringLiteral("15"));
            w.extractDialog()->Catre->setText(QStringLiteral("DIRECTIA DE EVIDENTA"));
            w.extractDialog()->ListeazaB->click();
        }
        return d->result();
    };
    main.Meniu1->click();

    EXPECT_EQ(steps, QStringList({"window", "editor", "certificate", "mention", "models", "new model", "extract"}));
    EXPECT_TRUE(ui_.problems.empty()) << (ui_.problems.empty() ? "" : ui_.problems[0].text.toStdString());
    // The act with its certificate and its mention.
    ASSERT_TRUE(w.currentAct());
    EXPECT_EQ(w.currentAct()->text("CNUME"), QStringLiteral("STANCU"));
    ASSERT_EQ(w.certificates().size(), 1u);
    EXPECT_EQ(w.certificates()[0].number, 654321);
    ASSERT_EQ(w.mentions().size(), 1u);
    EXPECT_EQ(w.mentions()[0].text, model);
    // The certificate went to the PDF with the child's name on the form.
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_FALSE(w.listare().lastJob().pages.empty());
    EXPECT_EQ(w.listare().lastJob().pages[0].text(QStringLiteral("QRLabel56")), QStringLiteral("STANCU"));
    // The extract was opened with the act's names and the mention.
    ASSERT_EQ(ui_.opened.size(), 1) << ui_.shown.join('\n').toStdString();
    QFile extract(ui_.opened[0]);
    ASSERT_TRUE(extract.open(QIODevice::ReadOnly));
    const QByteArray rtf = extract.readAll();
    EXPECT_TRUE(rtf.contains("STANCU")) << rtf.left(400).toStdString();
    EXPECT_TRUE(rtf.contains("DIRECTIA DE EVIDENTA"));
}

// A birth registered, found, corrected and the window closed with the keyboard
// alone: Alt and the commands' letters, the codes and names typed, Enter from one
// input to the next and, in the editor's last input, saving; Esc closing.
TEST_F(ClerkDayTest, TheRegisterWorkedByTheKeyboardAlone) {
    ASSERT_TRUE(BirthWriter().add(registers_test::BirthAct(1, 1, QDate(thisYear(), 1, 1)), thisYear()).saved);
    TFNasteri w;
    w.OpenTables();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The keys go to the input that has the focus in the window at the front; a
    // dialog closed gives the register window back the front, as a modal one does.
    QWidget* front = &w;
    auto backToTheWindow = [&] {
        front = &w;
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    };
    auto focused = [&front] { return front->focusWidget() ? front->focusWidget() : front; };
    auto typed = [&](const QString& text) { QTest::keyClicks(focused(), text); };
    auto enter = [&] { QTest::keyClick(focused(), Qt::Key_Return); };
    // Alt and a command's letter, wherever the focus is; the button shows itself
    // pressed a moment, then does its work.
    auto alt = [&](Qt::Key letter) {
        QTest::keyClick(focused(), letter, Qt::AltModifier);
        QTest::qWait(300);
    };
    // Enter through the editor to its last input and once more there, typing what
    // the act needs where it is empty.
    const QMap<QString, QString> act{{"CNUME", "STANCU"}, {"CPRENUME", "MIHAI"}, {"CLOC", "SIBIU"}, {"CJUD", "SIBIU"}};
    int saved = 0, steps = 0;
    auto workTheEditor = [&](TAddNastere& e, const QString& code) {
        e.show();
        front = &e;
        if (!code.isEmpty()) typed(code);
        while (e.isVisible() && steps < 200) {
            ++steps;
            QWidget* at = focused();
            ASSERT_TRUE(at);
            auto* line = qobject_cast<QLineEdit*>(at);
            const QString field = at->objectName().isEmpty() && at->parentWidget() ? at->parentWidget()->objectName()
                                                                                  : at->objectName();
            if (line && line->text().isEmpty() && act.contains(field)) typed(act[field]);
            enter();
        }
        saved += e.saved();
        backToTheWindow();
    };
    ui_.onDialog = [&](QDialog* d) {
        if (d == w.editor()) workTheEditor(*w.editor(), MakeCnp(5, QDate(thisYear(), 1, 2), 44));
        if (d == w.search()) {
            d->show();
            front = d;
            typed(QStringLiteral("sta"));
            for (int i = 0; i < 4 && d->isVisible(); ++i) enter();  // to "Prenume mama", which searches
            backToTheWindow();
        }
        return d->result();
    };

    alt(Qt::Key_A);  // "&Adauga Act"
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(ui_.problems.empty()) << (ui_.problems.empty() ? "" : ui_.problems[0].text.toStdString());
    ASSERT_TRUE(w.currentAct());
    EXPECT_EQ(w.currentAct()->text("CNUME"), QStringLiteral("STANCU"));
    const qint64 crt = *w.currentCrt();

    alt(Qt::Key_C);  // "&Cautare Act"
    EXPECT_EQ(w.model()->rowCount(), 1);
    alt(Qt::Key_F);  // "A&fiseaza toate actele"
    EXPECT_EQ(w.model()->rowCount(), 2);
    EXPECT_EQ(w.currentCrt(), crt);

    ui_.onDialog = [&](QDialog* d) {
        if (d == w.editor()) workTheEditor(*w.editor(), QString());
        return d->result();
    };
    alt(Qt::Key_M);  // "&Modifica Act": saved as it was
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(w.currentAct()->text("CPRENUME"), QStringLiteral("MIHAI"));

    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
