// The shared register stores over the small register fixture: acts through their
// field bindings, certificates, mentions and their pieces, the act writes as one
// transaction, search terms and the mention models.
#include "register_support.h"

#include "registers/births/birth_register.h"
#include "registers/common/act_writer.h"
#include "registers/common/mention_models.h"
#include "registers/common/search.h"
#include "registers/common/stores.h"

#include "core/scans.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

#include <QFile>

using namespace orvelin;
using namespace orvelin::registers;
using registers_test::BirthAct;
using registers_test::RegisterFixture;

namespace {

// Every test here builds its stores and writers over this one birth register description.
const RegisterDescription& births() { return births::BirthRegister(); }

class StoresTest : public RegisterFixture {};

TEST_F(StoresTest, ActsAreCleanedLimitedAndReadBackWithEmptyDatesEmpty) {
    // Acts are written to and read from the register's current table set, the same set the other
    // stores below are built over.
    const ActStore acts(births(), births().current);
    ActRecord r = BirthAct(1, 7, QDate(thisYear(), 2, 3));
    // The value is built so the expected result can be counted: once the two leading blanks go and
    // the quotes become apostrophes, 21 characters come before the X's, so the 32-character cut
    // keeps 11 of the 40 X's.
    r.set("CNUME", QString::fromUtf8("  POP \"ZIS\" ŞTEFĂNESCU ") + QString(40, QLatin1Char('X')));
    // An empty date must come back invalid, not as some default date, and so must MDATAN below.
    r.set("CCDATA", QDate());  // the date edit left empty
    r.set("MDATAN", QDate());
    acts.insert(41, r);

    const auto back = acts.find(41);
    ASSERT_TRUE(back);
    // Trimmed, quotes made apostrophes, cut to the 32 characters of CNUME: the
    // table would refuse a longer value at save time.
    EXPECT_EQ(back->text("CNUME"), QString::fromUtf8("POP 'ZIS' ŞTEFĂNESCU XXXXXXXXXXX"));
    EXPECT_FALSE(back->date("CCDATA").isValid());
    EXPECT_FALSE(back->date("MDATAN").isValid());
    // TDATAN was left as BirthAct gave it and must survive the insert unchanged beside the cleaned
    // fields.
    EXPECT_EQ(back->date("TDATAN"), QDate(1990, 5, 1));
    EXPECT_EQ(back->number("NR"), 7);
    // No act was inserted under CRT 42, so find gives an empty result rather than a blank record.
    EXPECT_FALSE(acts.find(42));

    ActRecord changed = *back;
    changed.set("CPRENUME", "MIHAI");
    // update writes the whole changed record over CRT 41 and reports true; for a CRT with no row,
    // as 99 below, it reports false.
    EXPECT_TRUE(acts.update(41, changed));
    EXPECT_EQ(acts.find(41)->text("CPRENUME"), "MIHAI");
    EXPECT_FALSE(acts.update(99, changed));
}

TEST_F(StoresTest, ActListIsFilteredByBoundValuesAndOrderedWithTheGridColumns) {
    const ActStore acts(births(), births().current);
    // Insert order differs from the grid's order on purpose: CRT 3 has the earliest date (9
    // January), and CRTs 1 and 2 share 1 March with numbers 2 and 1, so the list must read 3, 2,
    // 1.
    acts.insert(1, BirthAct(1, 2, QDate(thisYear(), 3, 1)).set("CNUME", "IONESCU"));
    acts.insert(2, BirthAct(1, 1, QDate(thisYear(), 3, 1)).set("CNUME", "POPA"));
    acts.insert(3, BirthAct(1, 3, QDate(thisYear(), 1, 9)).set("CNUME", "ION'ESCU"));

    const auto all = acts.list();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].crt, 3);  // by date, then number
    EXPECT_EQ(all[1].crt, 2);
    EXPECT_EQ(all[2].crt, 1);
    // Each row carries one value per grid column of the register; column 5 holds CNUME, with its
    // apostrophe kept as stored.
    ASSERT_EQ(all[0].columns.size(), births().gridColumns.size());
    EXPECT_EQ(TextOf(all[0].columns[5]), "ION'ESCU");

    // A grid fetches the rows it shows.
    const auto page = acts.list(Filter(), 2, 1);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].crt, 2);
    EXPECT_EQ(page[1].crt, 1);
    EXPECT_EQ(acts.count(), 3);

    // A value that would end a quoted literal is only a value.
    Filter f;
    // The apostrophe is bound through the "?" placeholder, so the filter matches exactly CRT 3 in
    // both list and count.
    f.add("(CNUME = ?)", {TextValue("ION'ESCU")});
    const auto one = acts.list(f);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(acts.count(f), 1);
    EXPECT_EQ(one[0].crt, 3);
}

TEST_F(StoresTest, DeletingACertificateTakesOnlyTheSelectedRowOfTheSelectedAct) {
    const CertificateStore certs(births().current);
    const QDate d(thisYear(), 4, 1);
    // The lowercase series is stored upper-cased, so act 10 ends with two rows alike in series,
    // number and date.
    certs.add(10, "na", 555, d);
    certs.add(10, "NA", 555, d);  // the same form recorded twice on one act
    certs.add(11, "NA", 555, d);  // another act with the same series and number
    const auto mine = certs.list(10);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].series, "NA");

    // Only the chosen one of act 10's two identical rows may go; act 11's row, equal in series,
    // number and date, must stay.
    EXPECT_TRUE(certs.remove(mine[1]));
    EXPECT_EQ(certs.list(10).size(), 1u);
    EXPECT_EQ(certs.list(11).size(), 1u);
    EXPECT_FALSE(certs.remove(mine[1]));  // already gone: nothing else is taken instead
    // One row left on act 10 and one on act 11.
    EXPECT_EQ(count("CNastere"), 2);
}

TEST(MentionPieces, SplitNeverEndsAPieceOnABlankAndNeverDropsText) {
    const QString a(300, QLatin1Char('a'));
    QString blankAt254 = QString(253, QLatin1Char('b')) + QLatin1Char(' ') + QString(100, QLatin1Char('c'));
    QString blanksAcross = QString(250, QLatin1Char('d')) + QString(8, QLatin1Char(' ')) + QStringLiteral("end");
    // The width follows from the cases: 300 letters give a first piece of 254, and 509 fail in two
    // pieces while 508 fit, so a piece holds 254. A blank at position 254 makes the first piece
    // 253, and a run of blanks across the cut makes it 250. Moving the blank into the second piece
    // leaves it one over, which three pieces absorb. 302 characters fail even in three pieces
    // because the 300 blanks cannot be split without a piece ending on one.
    const struct {
        const char* name;
        QString text;
        // pieces is the count asked of SplitMention, fits whether it must succeed, firstLength the
        // expected size of the first piece.
        int pieces;
        bool fits;
        int firstLength;
    } cases[] = {
        {"300 characters", a, 2, true, 254},
        {"blank as character 254", blankAt254, 2, true, 253},
        {"blanks across the cut", blanksAcross, 2, true, 250},
        {"508 characters", QString(508, QLatin1Char('e')), 2, true, 254},
        {"509 characters", QString(509, QLatin1Char('e')), 2, false, 0},
        {"508 with the blank moved into the second piece", QString(253, 'f') + ' ' + QString(254, 'g'), 2, false, 0},
        {"the same in three pieces", QString(253, 'f') + ' ' + QString(254, 'g'), 3, true, 253},
        {"a run of blanks longer than a piece", "x" + QString(300, ' ') + "y", 3, false, 0},
        {"empty", QString(), 2, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = SplitMention(c.text, c.pieces);
        ASSERT_EQ(bool(pieces), c.fits);
        // A refused split gives no pieces at all, so the remaining checks apply only to the cases
        // that fit.
        if (!pieces) continue;
        ASSERT_EQ(pieces->size(), c.pieces);
        EXPECT_EQ(pieces->at(0).size(), c.firstLength);
        for (const QString& p : *pieces) {
            EXPECT_LE(p.size(), kMentionPieceWidth);
            EXPECT_FALSE(p.endsWith(QLatin1Char(' ')));
        }
        // JoinMention must give back the exact text, blanks moved off a piece's end included.
        EXPECT_EQ(JoinMention(*pieces), c.text);
    }
}

TEST_F(StoresTest, MentionsKeepTheirWholeTextAndAreAddressedByTheirId) {
    const MentionStore ment(births().current, 2);
    // The blank at position 254 makes the first piece stop at 253, and the double quotes are
    // expected back as apostrophes.
    const QString text = QString(253, QLatin1Char('w')) + QStringLiteral(" cu \"ghilimele\" ") + QString(20, 'z');
    const auto id = ment.add(5, QDate(thisYear(), 5, 5), text);
    ASSERT_TRUE(id);
    // The same date and text on another act still get their own id, so update and remove by id
    // touch only one mention.
    const auto twin = ment.add(6, QDate(thisYear(), 5, 5), text);  // same date and text on another act
    ASSERT_TRUE(twin);
    EXPECT_NE(*id, *twin);

    auto list = ment.list(5);
    ASSERT_EQ(list.size(), 1u);
    QString expected = text;
    expected.replace('"', '\'');
    EXPECT_EQ(list[0].text, expected);  // the blank between the pieces is kept
    EXPECT_EQ(list[0].pieces[0].size(), 253);

    EXPECT_TRUE(ment.update(*id, QDate(thisYear(), 6, 1), "DIVORTAT"));
    EXPECT_EQ(ment.find(*id)->text, "DIVORTAT");
    // 600 characters cannot be split into the store's pieces; the update is refused as a whole and
    // the earlier text stays.
    EXPECT_FALSE(ment.update(*id, QDate(thisYear(), 6, 1), QString(600, 'q')));  // refused whole
    EXPECT_EQ(ment.find(*id)->text, "DIVORTAT");
    // 509 characters, one more than two full pieces hold, are refused on add as well.
    EXPECT_FALSE(ment.add(5, QDate(), QString(509, 'q')));

    ment.remove(*id);
    EXPECT_TRUE(ment.list(5).empty());
    // Removing act 5's mention leaves its twin on act 6.
    EXPECT_EQ(ment.list(6).size(), 1u);
}

TEST_F(StoresTest, DeletingAnActTakesEverythingThatHangsOnIt) {
    const ActWriter writer = births::BirthWriter();
    // The writer hands back the CRT it gave each act; the rows below hang certificates, mentions
    // and both statistics tables on those CRTs.
    const auto a = writer.add(BirthAct(1, 1, QDate(thisYear(), 1, 10)), thisYear());
    const auto b = writer.add(BirthAct(1, 2, QDate(thisYear(), 1, 11)), thisYear());
    ASSERT_TRUE(a.saved && b.saved) << a.error.toStdString() << b.error.toStdString();
    for (qint64 crt : {a.crt, b.crt}) {
        CertificateStore(births().current).add(crt, "N", 1, QDate(thisYear(), 2, 1));
        MentionStore(births().current, 2).add(crt, QDate(thisYear(), 2, 1), "MENTIUNE");
        db().exec("INSERT INTO StatNasV (IDEXT, CRT) VALUES (?1, ?2)", {std::int64_t(crt), std::int64_t(crt)});
        db().exec("INSERT INTO StatNasM (IDEXT, CRT) VALUES (?1, ?2)", {std::int64_t(crt), std::int64_t(crt)});
    }

    const auto gone = writer.remove(a.crt, births().current);
    ASSERT_TRUE(gone.saved) << gone.error.toStdString();
    // For each of the five tables, act a's rows are gone and act b's single row remains.
    for (const char* t : {"Nastere", "CNastere", "MentN", "StatNasV", "StatNasM"}) {
        EXPECT_EQ(count(t, "CRT = ?1", a.crt), 0) << t;
        EXPECT_EQ(count(t, "CRT = ?1", b.crt), 1) << t;
    }
}

TEST_F(StoresTest, AWriteThatFailsHalfWayLeavesTheTablesAsTheyWere) {
    const ActWriter writer = births::BirthWriter();
    const auto a = writer.add(BirthAct(1, 1, QDate(thisYear(), 1, 10)), thisYear());
    ASSERT_TRUE(a.saved);
    CertificateStore(births().current).add(a.crt, "N", 1, QDate(thisYear(), 2, 1));
    // The last table of the cascade cannot be written: the act and its
    // certificate, deleted before it, must come back.
    QFile::remove(dataPath("StatNasM.dbf"));
    db().refresh();

    const auto failed = writer.remove(a.crt, births().current);
    EXPECT_FALSE(failed.saved);
    EXPECT_FALSE(failed.error.isEmpty());
    // Both rows deleted before the failure are back, so the whole remove was undone together.
    EXPECT_EQ(count("Nastere", "CRT = ?1", a.crt), 1);
    EXPECT_EQ(count("CNastere", "CRT = ?1", a.crt), 1);
}

TEST_F(StoresTest, AnAddWhoseScanCannotBeStoredLeavesNoAct) {
    // The next number is set to 20, the act's own number, so an unchanged counter after the
    // failure shows the add left nothing behind.
    SetIndex("NR", "20");
    OpenScanRegister(kScanNastere);
    // The scan path names a file that does not exist, so the scan cannot be stored and the add
    // must fail whole.
    const auto r = births::BirthWriter().add(BirthAct(1, 20, QDate(thisYear(), 1, 10)), thisYear(),
                                              fromPath(tmp_.path() / "no such scan.jpg"));
    CloseScanRegister();
    EXPECT_FALSE(r.saved);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(PeekIndex("NR"), "20");
    EXPECT_EQ(count("Nastere"), 0);
}

// A plain prefix is bound with a trailing "%"; "%", "_" and the backslash are each escaped with a
// backslash, and only then does the term carry an ESCAPE clause.
TEST(SearchTerms, PrefixesAreLiteralAndEmptyCriteriaAddNothing) {
    const struct {
        const char* typed;
        const char* bound;
        bool escaped;
    } cases[] = {
        {"ION", "ION%", false},
        {"50%", "50\\%%", true},
        {"A_B", "A\\_B%", true},
        {"C:\\", "C:\\\\%", true},
    };
    for (const auto& c : cases) {
        Filter f;
        AddPrefixTerm(f, "CNUME", c.typed);
        ASSERT_EQ(f.params().size(), 1u) << c.typed;
        EXPECT_EQ(TextOf(f.params()[0]), c.bound) << c.typed;
        EXPECT_EQ(f.text().contains("ESCAPE"), c.escaped) << c.typed;
    }
    Filter none;
    AddPrefixTerm(none, "CNUME", "");
    // A year of 1900 and a number of 0 count as no criterion, like the empty prefix, so the filter
    // stays empty.
    AddYearTerm(none, "DINDATA", 1900);
    AddNumberTerm(none, "NR", 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(StoresTest, MentionModelsOfARegisterAndTheirWholeText) {
    // Three models with letters X, C and N; with the IDM counter at 4 the next model added gets id
    // 4.
    db().exec("INSERT INTO MentSTAS (IDM, TIP, LIN1, LIN2) VALUES (1, 'X', 'Act transcris ...', ''), "
              "(2, 'C', 'Divortat ...', ''), (3, 'N', 'Adoptat ...', '')");
    SetIndex("IDM", "4");

    const QString longText = QString(253, 'm') + QStringLiteral(" in baza ...");
    const auto id = AddModel("N", longText);
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 4);
    // A text of only blanks and a tab is refused.
    EXPECT_FALSE(AddModel("N", "  \t "));

    auto models = ModelsFor("N");
    // The birth register's models are the X one and the N ones, ids 1, 3 and 4; the C model is
    // left out.
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[0].id, 1);
    EXPECT_EQ(models[1].id, 3);
    EXPECT_EQ(models[2].letter, "N");  // added from the birth register: never "X"
    EXPECT_EQ(models[2].text, longText);

    // The X model is also the only model of register D; the update turns its quotes into
    // apostrophes and keeps its letter.
    EXPECT_TRUE(UpdateModel(1, "Act \"transcris\""));
    EXPECT_EQ(ModelsFor("D")[0].text, "Act 'transcris'");
    EXPECT_EQ(ModelsFor("D")[0].letter, "X");
    DeleteModel(1);
    EXPECT_TRUE(ModelsFor("D").empty());
}

}  // namespace
