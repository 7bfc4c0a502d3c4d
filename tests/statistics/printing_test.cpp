// The bulletins on their printed forms: the boxes each kind fills, and a document of
// a month's bulletins from each kind's templates.
#include "statistics_support.h"

#include "statistics/printing.h"

#include "core/gui/scripted_ui.h"
#include "core/services.h"
#include "core/workspace.h"
#include "documents/template_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

using namespace orvelin;
using namespace orvelin::statistics;
using statistics_test::StatisticsFixture;

namespace {

// Collapses the slot list into a map. A slot listed twice keeps its last value, which the size
// checks below detect.
std::map<QString, QString> slotMap(Kind kind, const Row& b) {
    std::map<QString, QString> m;
    for (const auto& [slot, value] : SlotValues(kind, b)) m[slot] = value;
    return m;
}

// Check boxes hold "X" or a space, and months and days are two digits with a leading zero.
TEST(BulletinSlots, EachKindFillsItsBoxes) {
    Row live;
    live.set("NREXT", 3).set("DINDATA", QDate(2009, 3, 7)).set("CSEX", 2).set("NRCOPIIM", 0).set("STARECIV", 1);
    live.set("DATACAS", QDate(2000, 1, 1)).set("CTARA", "romania").set("CETAT", "ROMANA").set("NATION", "ROMA");
    live.set("NATIONCOD", 1003).set("CONTROLP", 1).set("LUNASARC", 3).set("MDOMRES", 1).set("MRESTARA", "FRANTA");
    live.set("CANUL", 2009).set("CLUNA", 3).set("CZIUA", 1).set("TDOMRES", 2).set("TRESTARA", "ITALIA");
    live.set("TRESCOD", 380);
    Row married = live;
    // Status 2 without a marriage date moves the mark from box .92. to .93. and leaves the date
    // boxes .96. and .97. blank.
    married.set("STARECIV", 2).set("DATACAS", QDate()).set("CONTROLP", 2);
    Row wedding;
    wedding.set("MSTARECIV", 3).set("FSTARECIV", 1).set("MNRCAS", 2).set("FNRCAS", 1).set("MOCUP", 7).set("FOCUP", 7);
    wedding.set("MNATION", "ROMÂNĂ").set("MNATCOD", 1001);
    Row death;
    death.set("TARADEC", "romania").set("DOMTARA", "ITALIA").set("DOMCOD", 380).set("DOMLOC", "ROMA");
    death.set("DOMRES", "NU").set("RESTARA", "ROMANIA").set("RESLOC", "BRASOV").set("AUTOPSIE", "");
    death.set("STARECIV", 2).set("EAANUL", 1950).set("EALUNA", 4).set("EAZIUA", 0).set("INRGANUL", 2025);
    death.set("INRGLUNA", 3).set("INRGZIUA", 7);

    struct Case {
        const char* label;
        Kind kind;
        const Row& bulletin;
        std::vector<std::pair<const char*, const char*>> want;
    };
    // In the death case a day of 0 prints as "0 " in its two-character box, not as "00".
    const Case cases[] = {
        {"live birth", Kind::LiveBirth, live,
         {{".0.", "3"}, {".6.", "2009"}, {".7.", "03"}, {".8.", "07"}, {".14.", " "}, {".15.", "X"}, {".16.", "2009"},
          {".17.", "03"}, {".18.", "01"}, {".33.", "X"}, {".34.", " "}, {".36.", " "}, {".37.", "ROMA"},
          {".38.", "1003"}, {".39.", " "}, {".40.", "romania"}, {".82.", " "}, {".83.", " "}, {".101.", " "},
          {".92.", "X"}, {".96.", " "}, {".98.", " "}, {".103.", " "}, {".104.", "X"}, {".105.", "3"}, {".129.", " "},
          {".130.", "ITALIA"}, {".131.", "380"}, {".128.", "X"}}},
        {"married without a date", Kind::LiveBirth, married,
         {{".93.", "X"}, {".96.", " "}, {".97.", " "}, {".103.", "X"}, {".104.", " "}, {".105.", " "}}},
        {"marriage", Kind::Marriage, wedding,
         {{".20.", " "}, {".21.", "X"}, {".23.", "X"}, {".26.", "X"}, {".30.", " "}, {".64.", "X"}, {".65.", " "},
          {".72.", "X"}, {".102.", "X"}, {".103.", " "}, {".104.", "1001"}}},
        {"death", Kind::Death, death,
         {{".6.", "2025"}, {".7.", "03"}, {".8.", "07"}, {".75.", "X"}, {".76.", " "}, {".54.", " "}, {".55.", "ITALIA"},
          {".56.", "380"}, {".57.", " "}, {".62.", " "}, {".63.", "X"}, {".64.", "X"}, {".67.", "BRASOV"},
          {".94.", " "}, {".95.", "X"}, {".27.", "1950"}, {".28.", "04"}, {".29.", "0 "}}},
    };
    for (const Case& c : cases) {
        const auto filled = slotMap(c.kind, c.bulletin);
        for (const auto& [slot, value] : c.want) {
            const auto it = filled.find(QLatin1String(slot));
            ASSERT_NE(it, filled.end()) << c.label << " " << slot;
            EXPECT_EQ(it->second, QLatin1String(value)) << c.label << " " << slot;
        }
    }
    // Every box of a form gets a value once.
    const std::pair<Kind, int> counts[] = {{Kind::LiveBirth, 139}, {Kind::Stillbirth, 77}, {Kind::Marriage, 83},
                                           {Kind::Death, 100}};
    // An empty Row still fills every slot. The map and list sizes agree only if no slot repeats,
    // for example 139 for a live birth.
    for (const auto& [kind, n] : counts) {
        EXPECT_EQ(int(slotMap(kind, Row()).size()), n) << int(kind);
        EXPECT_EQ(int(SlotValues(kind, Row()).size()), n) << int(kind);
    }
}

class PrintingTest : public StatisticsFixture {
protected:
    ScriptedUi ui_;
};

TEST_F(PrintingTest, EachKindPrintsOnItsFormsInNumberOrder) {
    ExportTemplates();
    for (int i = 1; i <= 3; ++i) {
        insert(QStringLiteral("StatNasV"), {{"IDEXT", i}, {"NREXT", i}, {"DINDATA", QDate(2025, 3, i)}, {"TLOC2", "Sânpetru"},
                                            {"CNUMEP", QStringLiteral("Copil %1").arg(i)}});
        insert(QStringLiteral("StatNasM"), {{"IDEXT", 10 + i}, {"NREXT", i}, {"DINDATA", QDate(2025, 3, i)}});
        insert(QStringLiteral("StatCas"), {{"IDEXT", 20 + i}, {"NREXT", i}, {"DINDATA", QDate(2025, 3, i)}});
        insert(QStringLiteral("StatDec"), {{"IDEXT", 30 + i}, {"NREXT", i}, {"DINDATA", QDate(2025, 3, i)},
                                           {"NUMEP", QStringLiteral("Decedat %1").arg(i)}});
    }
    // MonthView(0, today()) covers the current month, which holds the three bulletins of each kind
    // dated 1 to 3 March.
    const Period march = MonthView(0, today());
    for (Kind kind : kKinds) {
        // Sides 0, 1 and 2 must each give a document for every kind.
        for (int side = 0; side < 3; ++side) {
            PrintRequest r{march, 0, 0, side, false};
            int steps = 0;
            // The callback runs once per bulletin, so three bulletins give three steps.
            const PrintOutcome out = MakeBulletinDocument(kind, r, [&steps] { ++steps; });
            ASSERT_EQ(out.status, PrintOutcome::Made) << int(kind) << " " << side << " " << out.error.toStdString();
            EXPECT_EQ(out.count, 3);
            EXPECT_EQ(steps, 3);
            EXPECT_TRUE(out.document.startsWith(workspace().tempDir));
            QFile f(out.document);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray rtf = f.readAll();
            // Three bulletins are joined by exactly two page breaks.
            EXPECT_EQ(rtf.count(" \\par \\page "), 2) << int(kind) << " " << side;
            // No box is left showing its number.
            EXPECT_FALSE(QString::fromLatin1(rtf).contains(QRegularExpression(QStringLiteral("\\.\\d+\\."))))
                << int(kind) << " " << side;
        }
    }
    // Boxes past .99. print their value as written, not raised to capitals.
    PrintRequest back{march, 2, 2, 1, false};
    QFile live(MakeBulletinDocument(Kind::LiveBirth, back).document);
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    const QByteArray rtf = live.readAll();
    EXPECT_TRUE(rtf.contains("S{\\uc1\\u226\\'e2}npetru")) << rtf.right(3000).toStdString();
    // Descending order puts the highest number first; a range outside the month is empty.
    PrintRequest down{march, 0, 0, 0, true};
    const auto ordered = BulletinsToPrint(Kind::Death, down);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered.front().number("NREXT"), 3);
    // Zero in both bounds takes the whole month, and bounds 0 to 2 take two bulletins. Bounds 5 to
    // 9 match none, which gives Empty rather than Failed.
    EXPECT_EQ(BulletinsToPrint(Kind::Death, {march, 0, 2, 0, false}).size(), 2u);
    EXPECT_EQ(MakeBulletinDocument(Kind::Death, {march, 5, 9, 0, false}).status, PrintOutcome::Empty);
}

TEST_F(PrintingTest, ATemplateThatFailsLeavesNoDocument) {
    insert(QStringLiteral("StatCas"), {{"IDEXT", 1}, {"NREXT", 1}, {"DINDATA", QDate(2025, 3, 1)}});
    // The editable both-sides template is missing from the data folder.
    QFile::remove(dataPath(QStringLiteral("StatCas12.rtf")));
    const PrintOutcome missing = MakeBulletinDocument(Kind::Marriage, {MonthView(0, today()), 0, 0, 2, false});
    EXPECT_EQ(missing.status, PrintOutcome::Failed);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("StatCas12.rtf"))) << missing.error.toStdString();
    // A template without a body.
    QFile broken(dataPath(QStringLiteral("StatCas12.rtf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\\rtf1 nothing}");
    broken.close();
    // A template without a body also fails, and no file matching StatC0* may be left in the
    // temporary folder.
    const PrintOutcome bad = MakeBulletinDocument(Kind::Marriage, {MonthView(0, today()), 0, 0, 2, false});
    EXPECT_EQ(bad.status, PrintOutcome::Failed);
    EXPECT_TRUE(QDir(workspace().tempDir).entryList({QStringLiteral("StatC0*")}, QDir::Files).isEmpty());
}

}  // namespace
