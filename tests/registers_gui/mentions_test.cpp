// Mentions on an act and the catalogue of mention models, driven from the birth
// register window as a clerk would, through the seam, over a small register.
#include "registers/register_support.h"

#include "registers/births/birth_register.h"
#include "registers/births/gui/nasteri_window.h"
#include "registers/common/gui/mention_dialogs.h"
#include "registers/common/mention_models.h"
#include "registers/common/mention_rules.h"

#include "controls/date_edit.h"
#include "core/gui/scripted_ui.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

#include "core/qt_app_support.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::births;
using registers_test::BirthAct;

namespace {

// Formats dates as the mention editor and the grid show them, for example 07.03 of this year.
QString dmy(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// `n` characters of words, so the pieces have blanks to respect.
QString Words(int n, const QString& word = QStringLiteral("transcris ")) {
    // Repeats the word until at least n characters, cuts to n, drops a trailing blank and pads
    // with x back to n. For example, Words(10) cuts to "transcris ", trims to "transcris" and pads
    // to "transcrisx". The result is always n long and never ends in a blank.
    QString s;
    while (s.size() < n) s += word;
    return s.left(n).trimmed().leftJustified(n, QLatin1Char('x'));
}

// Every test starts with one birth act of this year, whose crt is kept in crt_, and a ScriptedUi
// whose onDialog is set through clerk().
class MentionsTest : public registers_test::RegisterFixture {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }

    void SetUp() override {
        RegisterFixture::SetUp();
        const WriteResult r = BirthWriter().add(BirthAct(1, 1, QDate(thisYear(), 1, 5)), thisYear());
        ASSERT_TRUE(r.saved) << r.error.toStdString();
        crt_ = r.crt;
    }

    // The seam hands each dialog the window opens to the clerk's hands for it;
    // a dialog without hands is cancelled.
    struct Clerk {
        // Each hand is empty by default, so a test names only the dialogs it drives with
        // designated initializers.
        std::function<void(TMentiuni&)> editor = {};
        std::function<void(TSelMent&)> picker = {};
        std::function<void(TAddMentM&)> modelEditor = {};
    };
    // The handler picks the hand by the dialog's type, trying the editor, then the picker, then
    // the model editor. A dialog whose hand is empty is cancelled untouched. The hands are copied
    // into the handler, so their own captures must outlive the dialogs.
    void clerk(Clerk hands) {
        ui_.onDialog = [hands](QDialog* d) {
            if (auto* e = qobject_cast<TMentiuni*>(d); e && hands.editor) hands.editor(*e);
            else if (auto* p = qobject_cast<TSelMent*>(d); p && hands.picker) hands.picker(*p);
            else if (auto* m = qobject_cast<TAddMentM*>(d); m && hands.modelEditor) hands.modelEditor(*m);
            else return int(QDialog::Rejected);
            return d->result();
        };
    }

    // A new store on the current birth register on each call, so finds after a window action read
    // what was written.
    static MentionStore births() { return MentionStore(BirthRegister().current, 2); }

    // A cell with no item reads as an empty string, so checks on a short or empty grid fail by
    // comparison and do not dereference null.
    static QString gridCell(const TFNasteri& w, int row, int column) {
        const QTableWidgetItem* item = w.SMDBGrid2->item(row, column);
        return item ? item->text() : QString();
    }

    qint64 crt_ = 0;
    ScriptedUi ui_;
};

TEST_F(MentionsTest, AMentionWrittenFromAModelIsStoredWholeAndShownInTheGrid) {
    // A model longer than one piece, for births; one for any register; one for marriages.
    const QString longModel = QStringLiteral("Act reconstituit in baza Dispozitiei nr. ... din ... ") + Words(250);
    // Three models: one for any register (X), one for marriages (C) and the long one for births
    // (N). Only X and N should be offered from births.
    const auto any = AddModel(QStringLiteral("X"), QStringLiteral("Act transcris in baza ..."));
    AddModel(QStringLiteral("C"), QStringLiteral("Divortat prin sentinta civila nr. ..."));
    const auto birth = AddModel(QStringLiteral("N"), longModel);
    ASSERT_TRUE(any && birth);

    TFNasteri w;
    w.OpenTables();
    // The act has no mention yet, so nothing can be modified.
    ASSERT_FALSE(w.EditMentB->isEnabled());

    QString title, startText, startDate, offered, fullShown, textAfterPick;
    QWidget* focusAfterEnter = nullptr;
    clerk({.editor =
               [&](TMentiuni& e) {
                   title = e.windowTitle();
                   startText = e.MentiuneC->toPlainText();
                   startDate = e.DataC->text();
                   // Enter in the date moves to the text.
                   e.show();
                   e.DataC->setFocus();
                   QTest::keyClick(e.DataC, Qt::Key_Return);
                   focusAfterEnter = e.focusWidget();
                   e.MentiuneC->setPlainText(QStringLiteral("ce scrisese inainte"));
                   // The picker opens from inside the editor's modal run and reaches the picker
                   // hand through the same handler.
                   e.ModelSelB->click();
                   textAfterPick = e.MentiuneC->toPlainText();
                   e.DataC->setText(QStringLiteral("07.03.") + QString::number(thisYear()));
                   e.MemoBut->click();
               },
           .picker =
               [&](TSelMent& p) {
                   for (const auto& m : p.models()) offered += m.letter;
                   // Row 1 is the second offered model, the long births model, since X comes
                   // before N.
                   p.DBGrid1->setCurrentCell(1, 0);
                   fullShown = p.MentLarg->text();
                   // Enter in the list chooses, as "&Am ales" does.
                   QTest::keyClick(p.DBGrid1, Qt::Key_Return);
               }});
    w.AddMentBClick();

    EXPECT_EQ(title, QStringLiteral("Adaugare mentiune"));
    EXPECT_EQ(startText, QString());
    // A new mention is dated today by default.
    EXPECT_EQ(startDate, dmy(QDate::currentDate()));
    EXPECT_EQ(focusAfterEnter, w.mentionEditor()->MentiuneC);
    EXPECT_EQ(offered, QStringLiteral("XN"));  // the birth models and the common ones, by IDM
    EXPECT_EQ(fullShown, longModel);           // the whole text, both pieces
    EXPECT_EQ(textAfterPick, longModel);       // the model replaces what was typed
    ASSERT_EQ(w.mentions().size(), 1u);
    const Mention& m = w.mentions()[0];
    EXPECT_EQ(m.crt, crt_);
    EXPECT_EQ(m.date, QDate(thisYear(), 3, 7));
    EXPECT_EQ(m.text, longModel);
    EXPECT_EQ(gridCell(w, 0, 0), QStringLiteral("07.03.") + QString::number(thisYear()));
    // The grid's text column shows only the first piece of the text split into two pieces; the
    // tooltip holds the whole text.
    EXPECT_EQ(gridCell(w, 0, 1), SplitMention(longModel, 2)->at(0));  // the first piece
    EXPECT_EQ(w.SMDBGrid2->toolTip(), longModel);
    EXPECT_TRUE(w.EditMentB->isEnabled());
    EXPECT_TRUE(ui_.problems.empty());
}

TEST_F(MentionsTest, ModifyRewritesOnlyTheSelectedMentionAndStaysOnIt) {
    const QDate day(thisYear(), 2, 1);
    const auto first = births().add(crt_, day, QStringLiteral("Casatorit cu ..."));
    const auto second = births().add(crt_, day, QStringLiteral("Divortat prin sentinta ..."));
    TFNasteri w;
    w.OpenTables();
    // Row 1 is the second mention, so only that mention must change.
    w.SMDBGrid2->setCurrentCell(1, 1);

    QString title, loadedText, loadedDate;
    clerk({.editor = [&](TMentiuni& e) {
        title = e.windowTitle();
        loadedText = e.MentiuneC->toPlainText();
        loadedDate = e.DataC->text();
        e.MentiuneC->setPlainText(QStringLiteral("Divortat prin sentinta civila nr. 12 a \"Judecatoriei\" Sibiu"));
        e.MemoBut->click();
    }});
    w.EditMentBClick();

    EXPECT_EQ(title, QStringLiteral("Modificare mentiune"));
    EXPECT_EQ(loadedText, QStringLiteral("Divortat prin sentinta ..."));  // not cleared: not an add
    EXPECT_EQ(loadedDate, dmy(day));
    // The double quotes typed by the clerk are stored as single quotes.
    const QString stored = QStringLiteral("Divortat prin sentinta civila nr. 12 a 'Judecatoriei' Sibiu");
    EXPECT_EQ(births().find(*second)->text, stored);
    EXPECT_EQ(births().find(*first)->text, QStringLiteral("Casatorit cu ..."));
    EXPECT_EQ(w.SMDBGrid2->currentRow(), 1);
    EXPECT_EQ(w.SMDBGrid2->toolTip(), stored);
}

TEST_F(MentionsTest, AMentionAddedInTheArchiveViewGoesToTheArchiveTable) {
    const WriteResult old = BirthWriter().add(BirthAct(1, 40, QDate(thisYear() - 1, 6, 1)), thisYear());
    ASSERT_TRUE(old.saved);
    TFNasteri w;
    w.OpenTables();
    // The archive view shows the previous year's act, which becomes the current act.
    w.ArhivaR->click();
    ASSERT_EQ(w.currentCrt(), old.crt);
    clerk({.editor = [](TMentiuni& e) {
        e.MentiuneC->setPlainText(QStringLiteral("Casatorit(a) cu ..."));
        e.MemoBut->click();
    }});
    w.AddMentBClick();
    // The mention goes to MentNOld under the old act's crt; the current-year table MentN stays
    // empty.
    EXPECT_EQ(count("MentNOld", "CRT = ?1", old.crt), 1);
    EXPECT_EQ(count("MentN"), 0);
    ASSERT_EQ(w.mentions().size(), 1u);
    EXPECT_EQ(gridCell(w, 0, 1), QStringLiteral("Casatorit(a) cu ..."));
}

TEST_F(MentionsTest, DeleteAsksFirstAndTakesOnlyTheSelectedMention) {
    // Two acts with a mention of the same date and text, and a second on the first act.
    const WriteResult other = BirthWriter().add(BirthAct(1, 2, QDate(thisYear(), 1, 6)), thisYear());
    ASSERT_TRUE(other.saved);
    const QDate day(thisYear(), 2, 1);
    const auto kept = births().add(crt_, day, QStringLiteral("Act transcris"));
    const auto doomed = births().add(crt_, day.addDays(1), QStringLiteral("Decedat"));
    // The twin has the same date and text as the doomed mention but belongs to the other act, so a
    // delete that matched on date and text would take it too.
    const auto twin = births().add(other.crt, day.addDays(1), QStringLiteral("Decedat"));
    TFNasteri w;
    w.OpenTables();
    ASSERT_TRUE(w.selectCrt(crt_));
    // On the first act, row 1 is the doomed mention, dated one day after the kept one.
    w.SMDBGrid2->setCurrentCell(1, 1);

    // Answering No leaves all three mentions in place and records only the question.
    ui_.mesajAnswers = {mrNo};
    w.DelMentBClick();
    EXPECT_EQ(count("MentN"), 3);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, QStringLiteral("Stergere mentiune"));
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("Sterg mentiunea selectata ?"));
    EXPECT_EQ(ui_.messages[0].buttons, mbDa | mbNu);
    EXPECT_EQ(ui_.messages[0].kind, int(mkConfirmation));

    ui_.mesajAnswers = {mrYes};
    w.DelMentBClick();
    EXPECT_FALSE(births().find(*doomed));
    EXPECT_TRUE(births().find(*kept));
    EXPECT_TRUE(births().find(*twin));
    ASSERT_EQ(w.mentions().size(), 1u);
    EXPECT_EQ(w.SMDBGrid2->rowCount(), 1);
    EXPECT_EQ(w.SMDBGrid2->toolTip(), QStringLiteral("Act transcris"));

    // Deleting the last mention leaves the act with none, so both the modify and delete buttons
    // are disabled.
    ui_.mesajAnswers = {mrYes};
    w.DelMentBClick();
    EXPECT_TRUE(w.mentions().empty());
    EXPECT_FALSE(w.EditMentB->isEnabled());
    EXPECT_FALSE(w.DelMentB->isEnabled());
}

// What the clerk types comes back as typed (cleaned), or is refused with the
// editor still open; nothing is ever cut at save time.
TEST_F(MentionsTest, TypedTextIsStoredWholeOrRefusedWithTheEditorOpen) {
    // 253 characters, a blank, then 46 more make 300 characters, with the blank as the 254th.
    const QString at254 = Words(253) + QStringLiteral(" ") + Words(46);  // a blank as character 254
    struct Case {
        const char* name;
        QString typed;
        QString problem;  // empty: saved
    };
    const Case cases[] = {
        {"300 characters", Words(300), {}},
        {"a blank at 254", at254, {}},
        {"two whole pieces", Words(508), {}},
        {"line breaks kept", QStringLiteral("Rectificat:\nnumele ION"), {}},
        {"blanks only", QStringLiteral("   \n  "), QStringLiteral("Nu ati scris nici o mentiune!")},
        // The blank cannot end the first piece, so the second would overflow.
        {"508 with a blank at 254", Words(253) + QStringLiteral(" ") + Words(254), kMentionTooLong},
    };
    TFNasteri w;
    w.OpenTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.problems.clear();
        const qint64 before = count("MentN");
        bool stayedOpen = false;
        QString textLeft;
        clerk({.editor = [&](TMentiuni& e) {
            e.MentiuneC->setPlainText(c.typed);
            e.MemoBut->click();
            // An editor that refused the save did not end with Accepted, so it is still open with
            // the text.
            stayedOpen = e.result() != QDialog::Accepted;
            textLeft = e.MentiuneC->toPlainText();
        }});
        w.AddMentBClick();
        if (c.problem.isEmpty()) {
            EXPECT_FALSE(stayedOpen);
            EXPECT_TRUE(ui_.problems.empty());
            EXPECT_EQ(count("MentN"), before + 1);
            // The stored text equals the typed text exactly: nothing is cut and line breaks are
            // kept.
            EXPECT_EQ(births().find(w.mentions().back().id)->text, c.typed);
        } else {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(textLeft, c.typed);
            ASSERT_EQ(ui_.problems.size(), 1u);
            EXPECT_EQ(ui_.problems[0].text, c.problem);
            EXPECT_EQ(ui_.problems[0].control, w.mentionEditor()->MentiuneC);
            EXPECT_EQ(count("MentN"), before);
        }
    }
}

TEST_F(MentionsTest, TheEditorTakesWhatTheRegistersPiecesHold) {
    // The editor is built on its own, without a window, to test only its length limit.
    TMentiuni e;
    for (const auto& [pieces, kept] : {std::pair{2, 508}, std::pair{3, 762}}) {
        // Each piece holds 254 characters, so 2 pieces take 508 and 3 take 762 of the 900 set.
        e.setPieces(pieces);
        e.MentiuneC->setPlainText(Words(900));
        EXPECT_EQ(e.MentiuneC->toPlainText(), Words(900).left(kept)) << pieces;
    }
}

TEST_F(MentionsTest, AFailedWriteShowsTheErrorAndKeepsTheClerksText) {
    TFNasteri w;
    w.OpenTables();
    // Removing the mention table's file and refreshing the database makes the next mention write
    // fail.
    QFile::remove(dataPath(QStringLiteral("MentN.dbf")));
    db().refresh();
    bool stayedOpen = false;
    QString textLeft;
    clerk({.editor = [&](TMentiuni& e) {
        e.MentiuneC->setPlainText(QStringLiteral("Decedat(a), act nr. 12 din 01.02.2026"));
        e.MemoBut->click();
        stayedOpen = e.result() != QDialog::Accepted;
        textLeft = e.MentiuneC->toPlainText();
    }});
    w.AddMentBClick();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(textLeft, QStringLiteral("Decedat(a), act nr. 12 din 01.02.2026"));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, QStringLiteral("Eroare"));
    EXPECT_EQ(ui_.messages[0].kind, int(mkError));
    // The failed write adds no mention to the window.
    EXPECT_TRUE(w.mentions().empty());
}

TEST_F(MentionsTest, ThePickerAddsChangesAndDeletesModelsOfItsRegister) {
    // A marriage model the birth picker does not list, and a counter left behind it.
    db().exec("INSERT INTO MentSTAS (IDM, TIP, LIN1, LIN2) VALUES (66, 'C', 'Divortat ...', '')");
    // The IDM counter is set to 5, below the highest IDM in the table.
    SetIndex(QStringLiteral("IDM"), QStringLiteral("5"));
    TSelMent picker;
    QString addCaption, addStart, modifyCaption, modifyStart;
    int step = 0;
    clerk({.picker =
               [&](TSelMent& p) {
                   ui_.problems.clear();
                   // The first add types only blanks and is refused on the model editor's text.
                   // The second add stores the quoted text, and Button2 then modifies that model.
                   p.Button1->click();  // first an empty text, then a real one
                   ASSERT_EQ(ui_.problems.size(), 1u);
                   EXPECT_EQ(ui_.problems[0].text, QStringLiteral("Nu ati scris nimic!"));
                   EXPECT_EQ(ui_.problems[0].control, p.editor()->Mentiune);
                   p.Button1->click();
                   p.Button2->click();
               },
           .modelEditor = [&](TAddMentM& m) {
               ++step;
               if (step <= 2) {
                   addCaption = m.windowTitle();
                   addStart = m.Mentiune->toPlainText();
                   m.Mentiune->setPlainText(step == 1 ? QStringLiteral("  ")
                                                      : QStringLiteral("  Adoptat prin \"sentinta\" nr. ...  "));
               } else {
                   modifyCaption = m.windowTitle();
                   modifyStart = m.Mentiune->toPlainText();
                   m.Mentiune->setPlainText(QStringLiteral("Adoptat prin sentinta civila nr. ... din ..."));
               }
               m.MemoB->click();
           }});
    // The picker is opened for births through the seam. AlesB is never pressed, so no model is
    // chosen and the call reports false.
    EXPECT_FALSE(picker.AlegeModel(QStringLiteral("N")));  // the clerk only edited the catalogue

    EXPECT_EQ(addCaption, QStringLiteral("Adaugare Model"));
    EXPECT_EQ(addStart, QString());
    EXPECT_EQ(modifyCaption, QStringLiteral("Modificare Model"));
    EXPECT_EQ(modifyStart, QStringLiteral("Adoptat prin 'sentinta' nr. ..."));  // as stored: cleaned
    const auto models = ModelsFor(QStringLiteral("N"));
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].id, 67);  // after every IDM in the table, not the counter's 5
    EXPECT_EQ(models[0].letter, QStringLiteral("N"));  // added from births: never "X"
    EXPECT_EQ(models[0].text, QStringLiteral("Adoptat prin sentinta civila nr. ... din ..."));
    // The model just modified stays current, and the picker's full-text label shows its new text.
    ASSERT_TRUE(picker.current());
    EXPECT_EQ(picker.current()->id, 67);
    EXPECT_EQ(picker.MentLarg->text(), models[0].text);

    // Deleting the last model leaves an empty list, where every command says so.
    ui_.mesajAnswers = {mrYes};
    // With the deletion confirmed, the only births model is removed, and the list and the
    // full-text label become empty.
    picker.Button3->click();
    EXPECT_TRUE(ModelsFor(QStringLiteral("N")).empty());
    EXPECT_EQ(picker.MentLarg->text(), QString());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("\rDoriti sa stergeti modelul ?"));
    ui_.messages.clear();
    // With the list empty, choose, modify and delete each show an error message and change
    // nothing.
    for (QPushButton* b : {picker.AlesB, picker.Button2, picker.Button3}) b->click();
    ASSERT_EQ(ui_.messages.size(), 3u);
    EXPECT_EQ(ui_.messages[0].title + ui_.messages[0].text, QStringLiteral("Alegere Model\rNu ati ales nimic!"));
    EXPECT_EQ(ui_.messages[1].title + ui_.messages[1].text, QStringLiteral("Modificare Model\rNu aveti ce modifica!"));
    EXPECT_EQ(ui_.messages[2].title + ui_.messages[2].text, QStringLiteral("Stergere Model\rNu aveti ce sterge!"));
    for (const auto& m : ui_.messages) EXPECT_EQ(m.kind, int(mkError));
}

}  // namespace
