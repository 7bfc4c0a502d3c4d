// The data revision over data folders of older layouts, built here from field
// lists: every row keeps its values, every table ends with the layout the running
// program creates, and a second start changes nothing. Also the yearly move of
// earlier years' birth acts (at a new year, rerun after a stop half-way, postponed
// while another process holds a birth table), the bulletins linked to their acts,
// the weekly purge, the failed NRDOS change and the mention models.
#include "core/revision.h"

#include "core/gui/scripted_ui.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "dbase/dbase.h"
#include "dbase/sql.h"
#include "dbase/test_support.h"
#include "qt_app_support.h"
#include "statistics/bulletin_tables.h"
#include "statistics/bulletins.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvelin;
using dbase::Char;
using dbase::Date;
using dbase::Decimal;
using dbase::FieldDef;
using dbase::Value;

// Readable failure messages (this file only).
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace dbase {
[[maybe_unused]] static void PrintTo(const FieldDef& f, std::ostream* os) {
    *os << f.name << " " << f.type << "(" << f.width << "," << f.decimals << ")";
}
}  // namespace dbase

namespace {

using Fields = std::vector<FieldDef>;

Fields Without(Fields f, std::initializer_list<const char*> names) {
    for (const char* n : names) std::erase_if(f, [n](const FieldDef& d) { return d.name == n; });
    return f;
}

Fields Changed(Fields f, std::initializer_list<FieldDef> changes) {
    for (const FieldDef& c : changes)
        for (FieldDef& d : f)
            if (d.name == c.name) d = c;
    return f;
}

Fields Plus(Fields f, std::initializer_list<FieldDef> more) {
    f.insert(f.end(), more);
    return f;
}

class RevisionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureQtApplication();
        // As the program does: the bulletins' steps of the revision are the statistics'.
        statistics::InstallBulletinUpkeep();
    }
    void SetUp() override {
        setupWorkspace(fromPath(tmp_ / "Orvelin"));
        options_.today = today_;
        options_.extractTemplates = [this] { ++extractions_; };
    }
    void TearDown() override { closeDatabase(); }

    QString file(const QString& table) const { return workspace().dataDir + "/" + table + ".dbf"; }

    void Make(const QString& table, const Fields& fields) {
        dbase::createTable(toPath(file(table)), fields);
        db().refresh();
    }
    // The tables the old folder does not have, as the start-up creates them.
    void CreateTheRest() {
        CreateTables(toPath(workspace().dataDir));
        db().refresh();
    }

    static void Put(const QString& table, const std::vector<std::pair<const char*, Value>>& values) {
        QStringList names, marks;
        std::vector<Value> params;
        for (const auto& [name, value] : values) {
            names << QLatin1String(name);
            marks << QStringLiteral("?%1").arg(params.size() + 1);
            params.push_back(value);
        }
        db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", ")).toStdString(),
                  params);
    }

    static QStringList Column(const QString& sql, const std::vector<Value>& params = {}) {
        QStringList out;
        for (const auto& row : db().select(sql.toStdString(), params).rows) out << TextOf(row[0]);
        return out;
    }
    static QString One(const QString& sql, const std::vector<Value>& params = {}) {
        return TextOf(db().scalar(sql.toStdString(), params));
    }

    QMap<QString, QByteArray> Snapshot() const {
        QMap<QString, QByteArray> files;
        const QDir dir(workspace().dataDir);
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly)) files[name] = f.readAll();
        }
        return files;
    }

    // A current-version folder whose acts have not been moved since last year.
    void CurrentFolderDueForTheMove() {
        CreateTheRest();
        WriteIni("Server", "Versiune", ProgramVersion);
        WriteIni("INDEX", "LASTSTATPACK", QString::number(DayNumber(today_)));
        SetIndex("ANARHIVAT", "2025");
        CreeazaModele();
        Put("Nastere", {{"CRT", 1}, {"NR", 7}, {"DINDATA", "2025-12-31"}, {"CNUME", "VECHI"}});
        Put("Nastere", {{"CRT", 2}, {"NR", 1}, {"DINDATA", "2026-01-01"}, {"CNUME", "NOU"}});
        Put("Nastere", {{"CRT", 3}, {"NR", 2}, {"CNUME", "FARA DATA"}});
        Put("CNastere", {{"CRT", 1}, {"CERTIFS", "N"}, {"CERTIFNR", 11}});
        Put("CNastere", {{"CRT", 1}, {"CERTIFS", "N"}, {"CERTIFNR", 12}});
        Put("CNastere", {{"CRT", 2}, {"CERTIFS", "N"}, {"CERTIFNR", 21}});
        Put("CNastere", {{"CRT", 3}, {"CERTIFS", "N"}, {"CERTIFNR", 31}});
        Put("CNastere", {{"CRT", 999}, {"CERTIFS", "N"}, {"CERTIFNR", 99}});  // of an act deleted long ago
        Put("MentN", {{"CRT", 1}, {"IDMENT", 101}, {"MENTIUNE1", "DIVORTAT"}});
        Put("MentN", {{"CRT", 2}, {"IDMENT", 201}, {"MENTIUNE1", "CASATORIT"}});
    }

    // Where every act, certificate and mention of that folder stands.
    void ExpectMovedOnce() {
        EXPECT_EQ(Column("SELECT CRT FROM NastereOld ORDER BY CRT"), QStringList({"1"}));
        EXPECT_EQ(One("SELECT CNUME FROM NastereOld"), "VECHI");
        EXPECT_EQ(Column("SELECT CRT FROM Nastere ORDER BY CRT"), QStringList({"2", "3"}));
        EXPECT_EQ(Column("SELECT CERTIFNR FROM CNastereOld ORDER BY CERTIFNR"), QStringList({"11", "12"}));
        EXPECT_EQ(Column("SELECT CERTIFNR FROM CNastere ORDER BY CERTIFNR"), QStringList({"21", "31"}));
        EXPECT_EQ(Column("SELECT IDMENT FROM MentNOld"), QStringList({"101"}));
        EXPECT_EQ(Column("SELECT IDMENT FROM MentN"), QStringList({"201"}));
        EXPECT_EQ(PeekIndex("ANARHIVAT"), "2026");
    }

    testing_support::TempDir tmp_;
    ScriptedUi ui_;
    const QDate today_{2026, 3, 10};
    RevisionOptions options_;
    int extractions_ = 0;
};

TEST_F(RevisionTest, OldLayoutsEndAsTheRunningProgramMakesThemWithEveryValueKept) {
    // Births without the registration place, parts of the child's birth date and
    // many later fields, with narrow places and the old sex words.
    Make("Nastere", Changed(Without(BirthFields(), {"INRGLOC", "INRGJUD", "CANUL", "CLUNA", "CZIUA", "NRINREG", "TDATAN",
                                                     "MDATAN", "CMENTIUNE", "NUMEANTM", "NUMEANTT", "BICI", "CCNR",
                                                     "CCDATA", "CCLOC", "NRDET"}),
                            {Char("CLOC", 40), Char("TLOC", 40), Char("MLOC", 40), Char("CJUD", 32)}));
    const std::string place40 = "SATU MARE, CARTIERUL MICRO 17, LANGA PAR";  // 40 characters
    Put("Nastere", {{"CRT", 1}, {"NR", 1}, {"DINDATA", "2026-02-01"}, {"CNUME", "POPA"}, {"CSEX", "femeiesc"},
                    {"CLOC", place40}, {"CJUD", "SATU MARE"}, {"CTARA", "ROMANIA"}, {"TCNP", "1800101123456"},
                    {"MCNP", "2850615123456"}});
    Put("Nastere", {{"CRT", 2}, {"NR", 9}, {"DINDATA", "2025-12-31"}, {"CNUME", "DUPONT"}, {"CSEX", "barbatesc"},
                    {"CTARA", "FRANTA"}, {"TLOC", "PARIS"}});
    Put("Nastere", {{"CRT", 3}, {"NR", 2}, {"DINDATA", "2026-01-01"}, {"CNUME", "STAN"}});
    Make("NastereOld", Changed(Without(BirthFields(), {"NUMEANTT"}), {Char("CJUD", 32)}));
    Put("NastereOld", {{"CRT", 10}, {"NR", 4}, {"DINDATA", "2019-06-01"}, {"CNUME", "BATRAN"}, {"CJUD", "ALBA"}});

    // Deaths with the town hall of the first versions, wider than where it goes.
    Make("Decese", Plus(Changed(Without(DeathFields(), {"CAUZA", "INRGLOC", "INRGJUD", "SEX", "ANUL", "LUNA", "ZIUA",
                                                         "LIVRET", "NRINREG", "ACTNR", "ACTDATA"}),
                                {Char("ADRESA", 30)}),
                        {Char("PRIMARIE", 40)}));
    Put("Decese", {{"CRT", 5}, {"NUME", "POPESCU"}, {"PRIMARIE", "PRIMARIA COMUNEI VALEA LUNGA"},
                   {"ADRESA", "STR. MORII NR. 4"}, {"DINDATA", "2025-05-02"}});
    Put("Decese", {{"CRT", 6}, {"NUME", "IONESCU"}, {"PRIMARIE", "PRIMARIA MUNICIPIULUI CAMPULUNG MUSCEL"}});

    // Marriages with the town hall and county of the first versions and narrow names.
    Fields marriage = Without(MarriageFields(), {"INCHLOC", "INCHJUD", "INCHDATA", "INRGLOC", "INRGJUD", "NRINREG", "NRDET",
                                                 "FACTNR", "FACTDATA", "MACTNR", "MACTDATA", "FSEX", "FANUL", "FLUNA",
                                                 "FZIUA", "MSEX", "MANUL", "MLUNA", "MZIUA"});
    for (FieldDef& f : marriage)
        if (f.type == 'C' && (f.width == 50 || f.name == "FJUD" || f.name == "MJUD")) f.width = 32;
    Make("Casatorie", Plus(marriage, {Char("PRIMARIE", 32), Char("JUDET", 32)}));
    Put("Casatorie", {{"CRT", 20}, {"NR", 3}, {"DINDATA", "2026-02-02"}, {"PRIMARIE", "PRIMARIA ORAS MIOVENI"},
                      {"JUDET", "ARGES"}, {"FNUME", "ANA-MARIA"}, {"MNUMEF", "GEORGESCU"}});
    Make("MentC", Without(MarriageMentionFields(), {"MENTIUNE3"}));

    // Transcriptions with a numeric file number, the country and a narrow county.
    Make("Transcrieri", Plus(Changed(Without(TranscriptionFields(), {"ELIBDE", "PRIMDEST", "ADRNR", "ADRDATA", "CSERIA",
                                                                     "CNR", "SOLIC", "SOLLOC", "SOLSTR", "SOLNR", "SOLBL",
                                                                     "SOLSC", "SOLET", "SOLAP", "SPC", "PRIMARIA"}),
                                     {Decimal("NRDOS", 10), Char("JUDDEST", 30)}),
                             {Char("TARA", 32)}));
    Put("Transcrieri", {{"TRID", 7}, {"NRDOS", 123}, {"NUME_P", "SMITH JOHN"}, {"JUDDEST", "VASLUI"}, {"TARA", "SUA"}});

    // The one mentions table of old versions.
    Make("Mentiuni", MentionFields());
    const std::pair<int, int> mentions[] = {{1, 100}, {10, 101}, {20, 102}, {5, 103}, {777, 104}, {2, 105}};
    for (const auto& [crt, id] : mentions)
        Put("Mentiuni", {{"CRT", crt}, {"IDMENT", id}, {"MENTIUNE1", QStringLiteral("MENTIUNEA %1").arg(id).toStdString()}});

    CreateTheRest();
    WriteIni("Server", "Versiune", "2.05");
    for (const char* rtf : {"Comunicare.rtf", "Publicatie.rtf", "Anexa23.rtf"}) {
        QFile f(workspace().dataDir + "/" + rtf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 vechi}");
    }

    const RevisionReport report = ReviseData(options_);
    EXPECT_TRUE(report.upgraded);
    EXPECT_TRUE(report.moved);
    EXPECT_EQ(ReadIni("Server", "Versiune"), ProgramVersion);
    EXPECT_TRUE(ui_.messages.empty());

    // The two templates of a much older program are written anew; the others stay.
    EXPECT_FALSE(QFile::exists(workspace().dataDir + "/Comunicare.rtf"));
    EXPECT_FALSE(QFile::exists(workspace().dataDir + "/Publicatie.rtf"));
    EXPECT_TRUE(QFile::exists(workspace().dataDir + "/Anexa23.rtf"));
    EXPECT_EQ(extractions_, 1);

    // Every layout is the one the running program creates.
    const std::pair<const char*, Fields> layouts[] = {
        {"Nastere", BirthFields()},          {"NastereOld", BirthFields()},  {"Decese", DeathFields()},
        {"Casatorie", MarriageFields()},     {"MentC", MarriageMentionFields()}, {"Transcrieri", TranscriptionFields()},
        {"MentN", MentionFields()},          {"MentD", MentionFields()},     {"StatDec", StatDecFields()},
    };
    for (const auto& [table, fields] : layouts)
        EXPECT_EQ(dbase::readFields(toPath(file(table))), fields) << table;
    EXPECT_FALSE(QFile::exists(file("Mentiuni")));

    // Births: values kept, sex words and parents' birth dates carried over, the act of
    // 31 December moved with its mention.
    EXPECT_EQ(Column("SELECT CRT FROM Nastere ORDER BY CRT"), QStringList({"1", "3"}));
    EXPECT_EQ(Column("SELECT CRT FROM NastereOld ORDER BY CRT"), QStringList({"2", "10"}));
    const dbase::Rows b = db().select(
        "SELECT CNUME, CSEX, CLOC, CJUD, CMENTIUNE, TDATAN, MDATAN, NR, DINDATA FROM Nastere WHERE CRT = 1");
    ASSERT_EQ(b.rows.size(), 1u);
    const QStringList first = {"POPA", "FEMININ", QString::fromStdString(place40), "SATU MARE", "", "1980-01-01", "1985-06-15", "1", "2026-02-01"};
    for (int i = 0; i < first.size(); ++i) EXPECT_EQ(TextOf(b.rows[0][size_t(i)]), first[i]) << b.columns[size_t(i)];
    EXPECT_EQ(One("SELECT CSEX || '|' || CMENTIUNE || '|' || TLOC || '|' || COALESCE(TDATAN, 'gol') FROM NastereOld "
                  "WHERE CRT = 2"),
              "MASCULIN|ACT TRANSCRIS|PARIS|gol");
    EXPECT_EQ(One("SELECT CSEX FROM Nastere WHERE CRT = 3"), "");
    EXPECT_EQ(One("SELECT CNUME || '|' || CJUD FROM NastereOld WHERE CRT = 10"), "BATRAN|ALBA");

    // Deaths: the town hall is the place of registration (cut to its 32 characters).
    EXPECT_EQ(Column("SELECT INRGLOC FROM Decese ORDER BY CRT"),
              QStringList({"PRIMARIA COMUNEI VALEA LUNGA", "PRIMARIA MUNICIPIULUI CAMPULUNG"}));
    EXPECT_EQ(One("SELECT NUME || '|' || ADRESA || '|' || DINDATA FROM Decese WHERE CRT = 5"),
              "POPESCU|STR. MORII NR. 4|2025-05-02");

    // Marriages: town hall and county where it was concluded; the birth-act dates of
    // the spouses start as today.
    EXPECT_EQ(One("SELECT INCHLOC || '|' || INCHJUD || '|' || FNUME || '|' || MNUMEF || '|' || FACTDATA || '|' || NR "
                  "FROM Casatorie"),
              "PRIMARIA ORAS MIOVENI|ARGES|ANA-MARIA|GEORGESCU|2026-03-10|3");

    // Transcriptions: the file number becomes text.
    EXPECT_EQ(One("SELECT NRDOS || '|' || NUME_P || '|' || JUDDEST || '|' || TRID FROM Transcrieri"),
              "123|SMITH JOHN|VASLUI|7");

    // The single mentions table went to the tables of each register; the mention of
    // the act moved to NastereOld went with it.
    EXPECT_EQ(Column("SELECT IDMENT FROM MentN"), QStringList({"100"}));
    EXPECT_EQ(Column("SELECT IDMENT FROM MentNOld ORDER BY IDMENT"), QStringList({"101", "105"}));
    EXPECT_EQ(Column("SELECT IDMENT FROM MentC"), QStringList({"102"}));
    EXPECT_EQ(Column("SELECT MENTIUNE1 FROM MentD"), QStringList({"MENTIUNEA 103"}));

    // A second start changes nothing.
    const QMap<QString, QByteArray> before = Snapshot();
    extractions_ = 0;
    const RevisionReport again = ReviseData(options_);
    EXPECT_FALSE(again.upgraded);
    EXPECT_FALSE(again.moved);
    EXPECT_FALSE(again.purged);
    EXPECT_EQ(extractions_, 0);
    const QMap<QString, QByteArray> after = Snapshot();
    EXPECT_EQ(before.keys(), after.keys());
    for (auto it = before.begin(); it != before.end(); ++it) EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString();
}

TEST_F(RevisionTest, AFreshFolderGetsOnlyTheStepsOfItsOwnLayoutAndRecordsTheYear) {
    CreateTheRest();
    const RevisionReport report = ReviseData(options_);
    EXPECT_TRUE(report.upgraded);
    EXPECT_TRUE(report.moved);
    EXPECT_EQ(PeekIndex("ANARHIVAT"), "2026");
    EXPECT_EQ(dbase::readFields(toPath(file("Decese"))), DeathFields());
    EXPECT_EQ(dbase::readFields(toPath(file("Transcrieri"))), TranscriptionFields());
    EXPECT_EQ(dbase::readFields(toPath(file("Nastere"))), BirthFields());
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(extractions_, 0);  // nothing of an old program to replace
}

TEST_F(RevisionTest, TheMoveRunsAtTheFirstStartOfANewYearWithTheSameVersion) {
    // Also in a folder copied from a Windows server, whose files are named in capitals.
    for (const bool capitals : {false, true}) {
        SCOPED_TRACE(capitals ? "NASTERE.DBF" : "Nastere.dbf");
        closeDatabase();
        QDir(workspace().appDir).removeRecursively();
        setupWorkspace(workspace().appDir);
        CurrentFolderDueForTheMove();
        if (capitals) {
            QDir dir(workspace().dataDir);
            for (const QString& name : dir.entryList({"*.dbf"}, QDir::Files))
                ASSERT_TRUE(dir.rename(name, name.toUpper()));
            db().refresh();
        }
        // The tables and the other files of the folder; the indexes beside the
        // tables are derived data that come and go with them.
        const auto dataFiles = [] {
            QStringList out;
            for (const QString& name : QDir(workspace().dataDir).entryList(QDir::Files))
                if (!dbase::isIndexFile(toPath(name))) out << name;
            return out;
        };
        const QStringList files = dataFiles();

        const RevisionReport report = ReviseData(options_);
        EXPECT_FALSE(report.upgraded);
        EXPECT_TRUE(report.moved);
        ExpectMovedOnce();
        // The orphan certificate, whose act is in neither table, is dropped; the act
        // without a date keeps its certificate.
        EXPECT_EQ(One("SELECT COUNT(*) FROM CNastere WHERE CRT = 999"), "0");
        // The rebuilt tables took the place of the old files, under their names.
        EXPECT_EQ(dataFiles(), files);

        // Later starts in the same year leave everything as it is.
        const QMap<QString, QByteArray> before = Snapshot();
        EXPECT_FALSE(ReviseData(options_).moved);
        EXPECT_TRUE(Snapshot() == before);
    }
}

TEST_F(RevisionTest, AMoveStoppedHalfWayAndRunAgainLeavesEachActOnce) {
    // What a move stopped at each point leaves behind, made by hand.
    const auto copyActs = [] {
        db().exec("INSERT INTO NastereOld (CRT, NR, DINDATA, CNUME) SELECT CRT, NR, DINDATA, CNUME FROM Nastere "
                  "WHERE DINDATA < '2026-01-01'");
    };
    const auto copyCertificates = [] {
        db().exec("INSERT INTO CNastereOld (CRT, CERTIFS, CERTIFNR) SELECT CRT, CERTIFS, CERTIFNR FROM CNastere "
                  "WHERE CRT = 1");
    };
    const auto rebuildCertificates = [] { db().exec("DELETE FROM CNastere WHERE CRT = 1"); };
    const auto copyMentions = [] {
        db().exec("INSERT INTO MentNOld (CRT, IDMENT, MENTIUNE1) SELECT CRT, IDMENT, MENTIUNE1 FROM MentN WHERE CRT = 1");
    };
    const auto rebuildMentions = [] { db().exec("DELETE FROM MentN WHERE CRT = 1"); };
    struct Case {
        const char* stoppedAfter;
        std::vector<std::function<void()>> done;
    };
    const Case cases[] = {
        {"the acts were copied", {copyActs}},
        {"the certificates were copied", {copyActs, copyCertificates}},
        {"the certificates were rebuilt", {copyActs, copyCertificates, rebuildCertificates}},
        {"the mentions were copied", {copyActs, copyCertificates, rebuildCertificates, copyMentions}},
        {"everything but the delete", {copyActs, copyCertificates, rebuildCertificates, copyMentions, rebuildMentions}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stoppedAfter);
        closeDatabase();
        QDir(workspace().appDir).removeRecursively();
        setupWorkspace(workspace().appDir);
        CurrentFolderDueForTheMove();
        for (const auto& step : c.done) step();
        EXPECT_TRUE(ReviseData(options_).moved);
        ExpectMovedOnce();
    }
}

TEST_F(RevisionTest, TheMoveWaitsWhileAnotherProcessHoldsABirthTable) {
    CurrentFolderDueForTheMove();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dbase::ExclusiveTable held(toPath(file("CNastere")));
        const char c = 1;
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    StartupSequence s;
    s.statusText = "Lucru local.";
    s.ReviseData(DayNumber(today_));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    EXPECT_FALSE(s.revisionError.has_value()) << s.revisionError.value_or("").toStdString();
    EXPECT_TRUE(s.statusText.startsWith("Lucru local.   Mutarea actelor de nastere din anii trecuti s-a amanat"))
        << s.statusText.toStdString();
    EXPECT_TRUE(s.statusText.contains("CNastere")) << s.statusText.toStdString();
    EXPECT_EQ(PeekIndex("ANARHIVAT"), "2025");
    EXPECT_EQ(Column("SELECT CRT FROM Nastere ORDER BY CRT"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(One("SELECT COUNT(*) FROM NastereOld"), "0");

    // The next start, with the table free, moves.
    EXPECT_TRUE(ReviseData(options_).moved);
    ExpectMovedOnce();
}

// An office upgraded from an old layout keeps NastereOld beside Nastere: the
// upgrade changes both the same way, so next year's move takes an act whose place
// of birth fills the widened field.
TEST_F(RevisionTest, AnUpgradeChangesNastereOldAsNastereSoNextYearsMoveGoesThrough) {
    const Fields oldBirths = Plus(Changed(Without(BirthFields(), {"NUMEANTM", "NUMEANTT", "TDATAN", "MDATAN"}),
                                          {Char("CLOC", 40), Char("TLOC", 40), Char("MLOC", 40), Char("CJUD", 32)}),
                                  {Char("NUMEANT", 32)});
    Make("Nastere", oldBirths);
    Make("NastereOld", oldBirths);
    Put("Nastere", {{"CRT", 1}, {"NR", 1}, {"DINDATA", "2026-02-01"}, {"CNUME", "POPA"}});
    Put("NastereOld", {{"CRT", 10}, {"NR", 4}, {"DINDATA", "2019-06-01"}, {"CNUME", "BATRAN"}, {"NUMEANT", "IONESCU"},
                       {"MCNP", "2850615123456"}, {"CLOC", "BAIA MARE"}, {"CSEX", "femeiesc"}});
    CreateTheRest();
    WriteIni("Server", "Versiune", "2.50");
    SetIndex("ANARHIVAT", "2025");

    const RevisionReport upgrade = ReviseData(options_);
    EXPECT_TRUE(upgrade.upgraded);
    EXPECT_TRUE(upgrade.moved);
    EXPECT_EQ(dbase::readFields(toPath(file("NastereOld"))), BirthFields());
    // Values carried over in the old table too: the mother's previous name, her
    // birth date from her code, the sex word.
    EXPECT_EQ(One("SELECT CNUME || '|' || NUMEANTM || '|' || MDATAN || '|' || CLOC || '|' || CSEX FROM NastereOld"),
              "BATRAN|IONESCU|1985-06-15|BAIA MARE|FEMININ");

    const std::string place60 = "MUNICIPIUL DROBETA-TURNU SEVERIN, CARTIERUL CRAIOVITA NOUA 1";
    ASSERT_EQ(place60.size(), 60u);
    Put("Nastere", {{"CRT", 2}, {"NR", 9}, {"DINDATA", "2026-11-20"}, {"CNUME", "DEPARTE"}, {"CLOC", place60}});
    RevisionOptions nextYear = options_;
    nextYear.today = QDate(2027, 1, 5);
    EXPECT_TRUE(ReviseData(nextYear).moved);
    EXPECT_EQ(PeekIndex("ANARHIVAT"), "2027");
    EXPECT_EQ(Column("SELECT CRT FROM NastereOld ORDER BY CRT"), QStringList({"1", "2", "10"}));
    EXPECT_EQ(One("SELECT CLOC FROM NastereOld WHERE CRT = 2"), QString::fromStdString(place60));
    EXPECT_EQ(One("SELECT COUNT(*) FROM Nastere"), "0");
}

// A folder an earlier revision left with narrower old tables: the move widens
// (or completes) them before it copies, rather than stopping at every start.
TEST_F(RevisionTest, AMoveWidensTheOldTablesBeforeItCopies) {
    Make("NastereOld", Changed(Without(BirthFields(), {"NUMEANTT"}), {Char("CLOC", 40)}));
    Make("CNastereOld", Changed(CertificateFields(), {Char("CERTIFS", 2)}));
    CurrentFolderDueForTheMove();
    const std::string place60 = "MUNICIPIUL DROBETA-TURNU SEVERIN, CARTIERUL CRAIOVITA NOUA 1";
    Put("Nastere", {{"CRT", 4}, {"NR", 8}, {"DINDATA", "2025-07-01"}, {"CLOC", place60}, {"NUMEANTT", "VECHI"}});
    Put("CNastere", {{"CRT", 4}, {"CERTIFS", "N.18A"}, {"CERTIFNR", 41}});

    EXPECT_TRUE(ReviseData(options_).moved);
    EXPECT_EQ(Column("SELECT CRT FROM NastereOld ORDER BY CRT"), QStringList({"1", "4"}));
    EXPECT_EQ(One("SELECT CLOC || '|' || NUMEANTT FROM NastereOld WHERE CRT = 4"),
              QString::fromStdString(place60) + "|VECHI");
    EXPECT_EQ(Column("SELECT CERTIFS FROM CNastereOld WHERE CRT = 4"), QStringList({"N.18A"}));
    EXPECT_EQ(Column("SELECT CRT FROM Nastere ORDER BY CRT"), QStringList({"2", "3"}));
    EXPECT_EQ(PeekIndex("ANARHIVAT"), "2026");
}

TEST_F(RevisionTest, OldBulletinsAreLinkedToTheirActsAndRenumbered) {
    // Bulletin tables from before the links to acts: registration dates of the death
    // bulletins only as numbers, no village fields, the old DATAIN.
    Make("StatNasV", Plus(Without(StatNasVFields(), {"CRT"}), {Date("DATAIN")}));
    Make("StatCas", Plus(Without(StatCasFields(), {"CRT", "TRANSCRIS"}), {Date("DATAIN")}));
    Make("StatDec", Plus(Without(StatDecFields(), {"CRT", "DINDATA", "DOMSAT", "DOMSATSIR", "RESSAT", "RESSATSIR"}),
                         {Date("DATAIN")}));
    CreateTheRest();
    WriteIni("Server", "Versiune", "2.90");
    WriteIni("INDEX", "LASTSTATPACK", QString::number(DayNumber(today_)));
    SetIndex("ANARHIVAT", "2026");

    Put("Nastere", {{"CRT", 41}, {"NR", 5}, {"DINDATA", "2026-03-02"}});
    Put("Nastere", {{"CRT", 42}, {"NR", 6}, {"DINDATA", "2026-03-03"}});
    Put("Casatorie", {{"CRT", 51}, {"NR", 8}, {"DINDATA", "2026-03-04"}, {"NRDET", "A"}});
    Put("Decese", {{"CRT", 61}, {"NR", 9}, {"DINDATA", "2026-03-05"}});
    // Births: two that match an act this month (in file order 6 before 5), one of the
    // window without an act, one older than the 60 days.
    Put("StatNasV", {{"IDEXT", 1}, {"NR", 6}, {"DINDATA", "2026-03-03"}, {"NREXT", 7}});
    Put("StatNasV", {{"IDEXT", 2}, {"NR", 5}, {"DINDATA", "2026-03-02"}, {"NREXT", 7}});
    Put("StatNasV", {{"IDEXT", 3}, {"NR", 77}, {"DINDATA", "2026-03-02"}});
    Put("StatNasV", {{"IDEXT", 4}, {"NR", 5}, {"DINDATA", "2025-12-01"}});
    Put("StatCas", {{"IDEXT", 5}, {"NR", 8}, {"DINDATA", "2026-03-04"}});
    Put("StatDec", {{"IDEXT", 6}, {"NR", 9}, {"INRGANUL", 2026}, {"INRGLUNA", 3}, {"INRGZIUA", 5}});
    Put("StatDec", {{"IDEXT", 7}, {"NR", 9}, {"INRGANUL", 2026}, {"INRGLUNA", 2}, {"INRGZIUA", 30}});  // no such day

    ReviseData(options_);
    EXPECT_EQ(Column("SELECT IDEXT || ':' || CRT || ':' || NREXT FROM StatNasV ORDER BY rowid"),
              QStringList({"1:42:1", "2:41:2"}));
    EXPECT_EQ(One("SELECT IDEXT || ':' || CRT || ':' || TRANSCRIS FROM StatCas"), "5:51:1");
    EXPECT_EQ(Column("SELECT IDEXT || ':' || CRT || ':' || DINDATA || ':' || NREXT FROM StatDec"),
              QStringList({"6:61:2026-03-05:1"}));
    for (const auto& [table, fields] : {std::pair{"StatNasV", StatNasVFields()}, std::pair{"StatCas", StatCasFields()},
                                        std::pair{"StatDec", StatDecFields()}})
        EXPECT_EQ(dbase::readFields(toPath(file(table))), fields) << table;
}

TEST_F(RevisionTest, TheWeeklyPurgeKeepsSixMonthsOfBulletins) {
    struct Case {
        const char* lastPurge;  // "" for a folder that never purged
        bool purged;
    };
    const Case cases[] = {
        {"", true},
        {"8", true},   // days before today
        {"7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastPurge);
        closeDatabase();
        QDir(workspace().appDir).removeRecursively();
        setupWorkspace(workspace().appDir);
        CreateTheRest();
        WriteIni("Server", "Versiune", ProgramVersion);
        SetIndex("ANARHIVAT", "2026");
        if (*c.lastPurge) SetIndex("LASTSTATPACK", QString::number(DayNumber(today_) - QString(c.lastPurge).toInt()));
        Put("StatNasV", {{"IDEXT", 1}, {"DINDATA", "2025-09-10"}});  // six months ago to the day
        Put("StatNasV", {{"IDEXT", 2}, {"DINDATA", "2025-09-09"}});
        Put("StatDec", {{"IDEXT", 3}, {"DINDATA", "2025-01-01"}});

        EXPECT_EQ(ReviseData(options_).purged, c.purged);
        EXPECT_EQ(Column("SELECT IDEXT FROM StatNasV ORDER BY IDEXT"),
                  c.purged ? QStringList({"1"}) : QStringList({"1", "2"}));
        EXPECT_EQ(One("SELECT COUNT(*) FROM StatDec"), c.purged ? "0" : "1");
        EXPECT_EQ(PeekIndex("LASTSTATPACK").toLongLong(),
                  c.purged ? DayNumber(today_) : DayNumber(today_) - 7);
    }
}

TEST_F(RevisionTest, AFailedFileNumberChangeNamesTheSupportTelephoneWhenSet) {
    struct Case {
        const char* phone;
        const char* text;
    };
    const Case cases[] = {
        {"", "Actualizare esuata! Anuntati reprezentatul Tarvenic!"},
        {"0248 123 456", "Actualizare esuata! Anuntati reprezentatul Tarvenic : 0248 123 456!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        closeDatabase();
        QDir(workspace().appDir).removeRecursively();
        setupWorkspace(workspace().appDir);
        ui_.messages.clear();
        // A file number of 17 digits cannot become 16 characters of text.
        Make("Transcrieri", Changed(TranscriptionFieldsAsCreated(), {Decimal("NRDOS", 20)}));
        Put("Transcrieri", {{"TRID", 1}, {"NRDOS", std::int64_t(12345678901234567)}});
        CreateTheRest();
        if (*c.phone) WriteIni("SETARI", "SUPORT", c.phone);

        ReviseData(options_);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].title, "Actualizare");
        EXPECT_EQ(ui_.messages[0].text, c.text);
        EXPECT_EQ(ui_.messages[0].kind, mkError);
        // The revision went on: the year was recorded after the failed change.
        EXPECT_EQ(PeekIndex("ANARHIVAT"), "2026");
        EXPECT_EQ(One("SELECT NRDOS FROM Transcrieri"), "12345678901234567");
    }
}

TEST_F(RevisionTest, TheMentionModelsAreMadeOnceFromTheCarriedTextAndTheCounterOnlyRises) {
    CreateTheRest();
    SetIndex("IDM", "3");
    EXPECT_TRUE(CreeazaModele());
    EXPECT_EQ(dbase::readFields(toPath(file("MentSTAS"))), MentionModelFields());
    EXPECT_EQ(Column("SELECT TIP || COUNT(*) FROM MentSTAS GROUP BY TIP ORDER BY TIP"),
              QStringList({"C11", "D4", "N11", "X40"}));
    EXPECT_EQ(Column("SELECT IDM FROM MentSTAS WHERE IDM IN (1, 66, 67)"), QStringList({"1", "66"}));
    EXPECT_TRUE(One("SELECT LIN1 FROM MentSTAS WHERE IDM = 1")
                    .startsWith(QStringLiteral("Act reconstituit (\u00eentocmit ulterior) \u00een baza Dispozi\u0163iei")));
    EXPECT_EQ(PeekIndex("IDM"), "67");
    EXPECT_TRUE(QDir(workspace().tempDir).entryList(QDir::Files).isEmpty());

    // Made only when missing; a counter already past the models stays where it is.
    db().exec("DELETE FROM MentSTAS WHERE IDM > 60");
    SetIndex("IDM", "90");
    EXPECT_FALSE(CreeazaModele());
    EXPECT_EQ(One("SELECT COUNT(*) FROM MentSTAS"), "60");
    QFile::remove(file("MentSTAS"));
    db().refresh();
    EXPECT_TRUE(CreeazaModele());
    EXPECT_EQ(PeekIndex("IDM"), "90");
}

}  // namespace
