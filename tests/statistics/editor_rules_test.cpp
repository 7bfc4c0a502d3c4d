// The bulletin editors' rules without their windows: what a save refuses, what it
// writes, what the enabling allows, and what the dictionary learns.
#include "statistics_support.h"

#include "statistics/bulletins.h"
#include "statistics/codes.h"
#include "statistics/editor_rules.h"

#include "core/services.h"
#include "core/siruta.h"
#include "core/workspace.h"

#include <functional>

using namespace orvelin;
using namespace orvelin::statistics;
using statistics_test::StatisticsFixture;

namespace {

class EditorRulesTest : public StatisticsFixture {
protected:
    // Every test gets one bulletin per act: live birth 1 with a Brasov residence, stillbirth 2,
    // marriage 3, a man's death 4 and a woman's death 5. ids_ maps each act's CRT to its IDEXT.
    void SetUp() override {
        StatisticsFixture::SetUp();
        dictionary();
        birthAct(1, QDate(2025, 3, 5), 12, QStringLiteral("5250301080011"), {{"MLOC2", "BRASOV"}, {"MJUD2", "BRASOV"}});
        birthAct(2, QDate(2025, 3, 6), 13, QString());
        marriageAct(3, QDate(2025, 3, 7), 4);
        deathAct(4, QDate(2025, 3, 8), 9);
        deathAct(5, QDate(2025, 3, 8), 10, {{"SEX", "FEMININ"}});
        for (const auto& [kind, crt] : {std::pair{Kind::LiveBirth, 1}, std::pair{Kind::Stillbirth, 2},
                                        std::pair{Kind::Marriage, 3}, std::pair{Kind::Death, 4}, std::pair{Kind::Death, 5}})
            ids_[crt] = CreateBulletin(kind, crt, today()).idext;
    }
    // Loads the editor from the bulletin as stored, so edits saved by an earlier case are seen by
    // the later cases on the same bulletin.
    EditorState open(Kind kind, qint64 crt) { return LoadEditor(kind, bulletin(kind, ids_[crt]), today()); }
    std::map<qint64, qint64> ids_;
};

TEST_F(EditorRulesTest, ASaveRefusesTheFirstWrongBoxAndWritesTheCodings) {
    // Each case edits one bulletin, recomputes the enabling and checks. It then either expects the
    // first refused box with its message, or saves and reads back the coded fields.
    struct Case {
        const char* label;
        Kind kind;
        qint64 crt;
        std::function<void(EditorState&)> edit;
        const char* control;  // the box refused; nullptr: the save goes through
        const char* text;
        std::vector<std::pair<const char*, qint64>> written;
    };
    const Case cases[] = {
        {"prenatal control DA, month 0", Kind::LiveBirth, 1, [](EditorState& s) { s.setText("LunaSarc", "0"); },
         "LunaSarc", "Valoare incorecta!", {}},
        {"no children alive", Kind::LiveBirth, 1, [](EditorState& s) { s.setText("CopiiEx", ""); }, "CopiiEx",
         "Valoare incorecta!", {}},
        {"a stillbirth counted as none", Kind::Stillbirth, 2, [](EditorState& s) { s.setText("NrCopiiM", "0"); },
         "NrCopiiM", "Valoare incorecta!", {}},
        {"a mother living abroad, no country", Kind::LiveBirth, 1,
         [](EditorState& s) { s.setChecked("MDomCheck", false); }, "MDomTara", "Lipseste Tara!", {}},
        {"a residence in Romania without a county", Kind::LiveBirth, 1,
         [](EditorState& s) {
             s.setIndex("MDomRes", 1);
             s.setChecked("MResCheck", true);
             s.setText("MResLoc", "BRASOV");
         },
         "MResJud", "Lipseste Judetul!", {}},
        {"prenatal control NU", Kind::LiveBirth, 1,
         [](EditorState& s) {
             // ControlP index 1 is saved as CONTROLP 2, and with that answer a month of 0 is no
             // longer refused.
             s.setIndex("ControlP", 1);
             s.setText("LunaSarc", "0");
         },
         nullptr, nullptr, {{"CONTROLP", 2}, {"LUNASARC", 0}}},
        {"a mother living in France", Kind::LiveBirth, 1,
         [](EditorState& s) {
             // Unticking MDomCheck and naming a country abroad writes that country's code and
             // clears the mother's Romanian locality and county codes to 0.
             s.setChecked("MDomCheck", false);
             s.setText("MDomTara", "FRANTA");
             s.setText("MDomCod", "250");
         },
         nullptr, nullptr, {{"MDOMCOD", 250}, {"MLOC2SIR", 0}, {"MJUD2COD", 0}}},
        {"a retired husband, a housewife", Kind::Marriage, 3,
         [](EditorState& s) {
             // The same list index codes differently by spouse: index 5 is written 7 for the
             // husband and 6 for the wife. FNrCas index 0 and MNrCas index 2 are saved as 2 and 1.
             s.setIndex("MOcup", 5);
             s.setIndex("FOcup", 5);
             s.setIndex("FStareCiv", 1);
             s.setIndex("FNrCas", 0);
             s.setIndex("MNrCas", 2);
         },
         nullptr, nullptr, {{"MOCUP", 7}, {"FOCUP", 6}, {"FSTARECIV", 3}, {"FNRCAS", 2}, {"MNRCAS", 1}}},
        {"a man's children", Kind::Death, 4, [](EditorState& s) { s.setText("NrCopii", "5"); }, nullptr, nullptr,
         {{"NRCOPII", 0}}},
        {"a woman with 25 children", Kind::Death, 5, [](EditorState& s) { s.setText("NrCopii", "25"); }, "NrCopii",
         "Numar de copii incorect!", {}},
        {"a spouse born last year", Kind::Death, 4,
         [](EditorState& s) {
             s.setIndex("StareCiv", 1);
             s.setDate("EAData", QDate(2024, 1, 1));
         },
         "EAData", "Data nasterii sot/sotiei este incorecta!!", {}},
        {"a residence abroad without a country", Kind::Death, 4, [](EditorState& s) { s.setIndex("DomRes", 1); },
         "ResTara", "Lipseste Tara!", {}},
        {"a residence the domicile stands for", Kind::Death, 4,
         [](EditorState& s) {
             // An accepted spouse date is split into year, month and day fields. StareCiv index 1
             // is saved as 2, and the residence code is written 0.
             s.setIndex("StareCiv", 1);
             s.setDate("EAData", QDate(1950, 4, 5));
         },
         nullptr, nullptr, {{"RESCOD", 0}, {"EAANUL", 1950}, {"EALUNA", 4}, {"EAZIUA", 5}, {"STARECIV", 2}}},
    };
    for (const Case& c : cases) {
        EditorState s = open(c.kind, c.crt);
        c.edit(s);
        // Enabling runs after the edit and before the check, so boxes switched on or off by the
        // edit are in their new state when checked.
        ApplyEnabling(c.kind, s);
        const std::optional<EditorProblem> p = CheckEditor(c.kind, s, today());
        if (c.control) {
            ASSERT_TRUE(p) << c.label;
            EXPECT_EQ(p->control, QLatin1String(c.control)) << c.label;
            EXPECT_EQ(p->text, QString::fromUtf8(c.text)) << c.label;
            continue;
        }
        // The failure message dereferences p; gtest builds it only when the assertion fails, that
        // is, when p holds a problem.
        ASSERT_FALSE(p) << c.label << ": " << p->control.toStdString() << " " << p->text.toStdString();
        ASSERT_TRUE(SaveEditor(c.kind, ids_[c.crt], s)) << c.label;
        const Row b = bulletin(c.kind, ids_[c.crt]);
        for (const auto& [field, value] : c.written) EXPECT_EQ(b.number(QLatin1String(field)), value) << c.label << " " << field;
    }
    // The residence the domicile stands for is written empty; DomRes and Autopsie keep their words.
    const Row d = bulletin(Kind::Death, ids_[4]);
    EXPECT_EQ(d.text("RESTARA"), QString());
    EXPECT_EQ(d.text("DOMRES"), QStringLiteral("DA"));
    EXPECT_EQ(d.text("AUTOPSIE"), QStringLiteral("DA"));
}

TEST_F(EditorRulesTest, EnablingFollowsTheAnswersAndTheRomanianValues) {
    // Act 1 has ROMANA citizenship, a domicile that is also the residence and the default married
    // state. So the citizenship code and the foreign-domicile country start disabled.
    EditorState live = open(Kind::LiveBirth, 1);
    EXPECT_FALSE(live.enabled("CetCod"));       // ROMANA
    EXPECT_TRUE(live.enabled("DataCas"));       // married (2) is the default
    EXPECT_EQ(live.index("StareCiv"), 1);
    EXPECT_TRUE(live.checked("MDomCheck"));
    EXPECT_FALSE(live.enabled("MDomTara"));
    EXPECT_FALSE(live.enabled("MResCheck"));    // the domicile is the residence
    // MDomRes index 1, ControlP index 1 and StareCiv 0 are expected to open the residence check
    // and country. They close the pregnancy month and the marriage date, and the residence
    // locality stays closed.
    live.setIndex("MDomRes", 1);
    live.setIndex("ControlP", 1);
    live.setIndex("StareCiv", 0);
    ApplyEnabling(Kind::LiveBirth, live);
    EXPECT_TRUE(live.enabled("MResCheck"));
    EXPECT_TRUE(live.enabled("MResTara"));
    EXPECT_FALSE(live.enabled("MResLoc"));
    EXPECT_FALSE(live.enabled("LunaSarc"));
    EXPECT_FALSE(live.enabled("DataCas"));

    EditorState wedding = open(Kind::Marriage, 3);
    EXPECT_FALSE(wedding.enabled("MNrCas"));    // a first marriage
    // NrCopii is open only for the woman's death.
    EditorState man = open(Kind::Death, 4), woman = open(Kind::Death, 5);
    EXPECT_FALSE(man.enabled("NrCopii"));
    EXPECT_TRUE(woman.enabled("NrCopii"));
    // The spouse's date of a bulletin never completed (1, 1, 1) shows sixty years back.
    EXPECT_EQ(man.date("EAData"), today().addYears(-60));
    EXPECT_FALSE(man.enabled("EAData"));
}

TEST_F(EditorRulesTest, ChoicesFillTheirCodesInEitherOrder) {
    // The lists come from the fixture's dictionary: FRANTA is the only foreign country and BRASOV
    // the only county.
    const EditorLists lists = PrepareLists(Kind::LiveBirth);
    EXPECT_EQ(lists.items.at(QStringLiteral("MResTara")), QStringList{QStringLiteral("FRANTA")});
    EXPECT_EQ(lists.items.at(QStringLiteral("MResJud")), QStringList{QStringLiteral("BRASOV")});
    // Fills the residence county and locality with BRASOV in the given order, running
    // ControlChanged after each. It returns the three codes they fill.
    auto choose = [&](const char* first, const char* second) {
        EditorState s = open(Kind::LiveBirth, 1);
        s.setIndex("MDomRes", 1);
        s.setChecked("MResCheck", true);
        ControlChanged(Kind::LiveBirth, s, QStringLiteral("MResCheck"), lists);
        for (const char* c : {first, second}) {
            s.setText(QLatin1String(c), QStringLiteral("BRASOV"));
            ControlChanged(Kind::LiveBirth, s, QLatin1String(c), lists);
        }
        return std::tuple{s.text("MResLocSIR"), s.text("MResRural"), s.text("MResJudCod")};
    };
    const auto countyFirst = choose("MResJud", "MResLoc");
    EXPECT_EQ(countyFirst, choose("MResLoc", "MResJud"));
    // Either order ends with locality 40198, rural flag 1 and county 8.
    EXPECT_EQ(countyFirst, std::tuple(QStringLiteral("40198"), QStringLiteral("1"), QStringLiteral("8")));

    EditorState s = open(Kind::LiveBirth, 1);
    s.setChecked("TTaraCheck", false);
    s.setText("TTara", "FRANTA");
    // A known country fills its code, 250; an unknown one such as ATLANTIDA sets 0.
    ControlChanged(Kind::LiveBirth, s, QStringLiteral("TTara"), lists);
    EXPECT_EQ(s.text("TCod"), QStringLiteral("250"));
    s.setText("TTara", "ATLANTIDA");
    ControlChanged(Kind::LiveBirth, s, QStringLiteral("TTara"), lists);
    EXPECT_EQ(s.text("TCod"), QStringLiteral("0"));

    // A stillbirth's cause brings back the code last used with it.
    db().exec("UPDATE StatNasM SET CAUZAA = 'ANOXIE', CODA = 123");
    // The lists are prepared after the update, so they hold ANOXIE with code 123.
    const EditorLists causes = PrepareLists(Kind::Stillbirth);
    EditorState still = open(Kind::Stillbirth, 2);
    still.setText("CauzaB", "ANOXIE");
    ControlChanged(Kind::Stillbirth, still, QStringLiteral("CauzaB"), causes);
    EXPECT_EQ(still.text("CodB"), QStringLiteral("123"));
    // A cause with no recorded code clears CodB to empty rather than to 0.
    still.setText("CauzaB", "ALTA");
    ControlChanged(Kind::Stillbirth, still, QStringLiteral("CauzaB"), causes);
    EXPECT_EQ(still.text("CodB"), QString());
}

TEST_F(EditorRulesTest, TheDictionaryLearnsCodesAndNeverForgetsThem) {
    // The clerk types the code of a locality the dictionary does not know ...
    birthAct(6, QDate(2025, 3, 9), 14, QStringLiteral("5250309080011"), {{"MLOC2", "FELDIOARA"}, {"MJUD2", "BRASOV"}});
    const qint64 id = CreateBulletin(Kind::LiveBirth, 6, today()).idext;
    EditorState s = LoadEditor(Kind::LiveBirth, bulletin(Kind::LiveBirth, id), today());
    EXPECT_EQ(s.text("MJud2Cod"), QStringLiteral("8"));  // the county is known
    // Saving a checked bulletin with a typed code and rural flag for FELDIOARA, which the
    // dictionary lacks, adds both to the dictionary.
    s.setText("MLoc2SIR", "41120");
    s.setText("MRural2", "2");
    ASSERT_FALSE(CheckEditor(Kind::LiveBirth, s, today()));
    ASSERT_TRUE(SaveEditor(Kind::LiveBirth, id, s));
    // ... and the next bulletin of that locality carries it.
    deathAct(7, QDate(2025, 3, 9), 15, {{"DOMLOC", "FELDIOARA"}, {"DOMJUD", "BRASOV"}});
    // The death act's domicile FELDIOARA now gets the learned 41120 and rural flag 2.
    const Row d = bulletin(Kind::Death, CreateBulletin(Kind::Death, 7, today()).idext);
    EXPECT_EQ(d.number("DOMSIRUTA"), 41120);
    EXPECT_EQ(d.text("DOMRURAL"), QStringLiteral("2"));

    // A bulletin with 0 where the dictionary knows the code shows the code, and a
    // save with 0 leaves the dictionary's code alone.
    db().exec("UPDATE StatNasV SET INRGSIRUTA = '0', INRGJUDCOD = 0 WHERE IDEXT = ?1", {Whole(id)});
    // Loading shows the dictionary's 40198 and county 8 in place of the stored zeros.
    EditorState again = LoadEditor(Kind::LiveBirth, bulletin(Kind::LiveBirth, id), today());
    EXPECT_EQ(again.text("InrgSIRUTA"), QStringLiteral("40198"));
    EXPECT_EQ(again.text("InrgJudCod"), QStringLiteral("8"));
    // Clearing the code and saving writes 0 to the bulletin but leaves the dictionary's 40198 for
    // Brasov alone.
    again.setText("InrgSIRUTA", "");
    ASSERT_FALSE(CheckEditor(Kind::LiveBirth, again, today()));
    ASSERT_TRUE(SaveEditor(Kind::LiveBirth, id, again));
    // Looks up the place BRASOV in county BRASOV, ROMANIA, directly in the dictionary.
    OSiruta key;
    key.TIP = skPlace;
    key.TARA = QStringLiteral("ROMANIA");
    key.JUD = QStringLiteral("BRASOV");
    key.LOC = QStringLiteral("BRASOV");
    EXPECT_EQ(FindSiruta(key).SIRUTA, 40198);
    EXPECT_EQ(bulletin(Kind::LiveBirth, id).text("INRGSIRUTA"), QStringLiteral("0"));
}

}  // namespace
