// Backup archives: the round trip of a data folder, exchange with an archive
// writer and reader built here straight on zlib, restores that must leave the
// data folder untouched (cut archives, hostile names, damaged fields), and the
// other workstations: a writer the save waits for, a reader the restore
// respects, a restore killed half-way that the next start finishes.
#include "core/backup.h"

#include "backup_support.h"
#include "dbase/dbase.h"
#include "dbase/sql.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <thread>

using namespace backup_test;
using orvelin::BackupError;

namespace {

QByteArray randomBytes(int size, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = static_cast<char>(gen() % (i % 3 == 0 ? 256 : 7));  // partly compressible
    return b;
}

// An entry as an independent reader sees it.
struct ReadEntry {
    QByteArray name;
    QByteArray content;
    QByteArray streamHead;  // first two bytes of the zlib stream
};

// Reads an archive with zlib's inflate alone; fails the test on any fault.
std::vector<ReadEntry> readIndependently(const QByteArray& archive) {
    std::vector<ReadEntry> entries;
    auto int32At = [&](qsizetype pos) {
        std::uint32_t u = 0;
        for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(archive[pos + i]);
        return static_cast<std::int32_t>(u);
    };
    qsizetype pos = 0;
    const std::int32_t n = int32At(pos);
    pos += 4;
    for (std::int32_t i = 0; i < n; ++i) {
        ReadEntry e;
        const std::int32_t l = int32At(pos);
        e.name = archive.mid(pos + 4, l);
        const std::int32_t s = int32At(pos + 4 + l);
        pos += 8 + l;
        e.streamHead = archive.mid(pos, 2);
        z_stream z{};
        inflateInit(&z);
        QByteArray out(s + 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(archive.constData() + pos));
        z.avail_in = static_cast<uInt>(archive.size() - pos);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << e.name.constData();
        EXPECT_EQ(z.total_out, static_cast<uLong>(s)) << e.name.constData();
        e.content = out.left(s);
        pos += static_cast<qsizetype>(z.total_in);
        inflateEnd(&z);
        entries.push_back(e);
    }
    EXPECT_EQ(pos, archive.size()) << "bytes after the last entry";
    return entries;
}

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid() && away_.isValid());
        data_ = root_.path() + "/Date";
        QDir().mkpath(data_);
    }
    QString archive(const QString& name = "arhiva.orv") const { return away_.path() + "/" + name; }

    QTemporaryDir root_;  // holds the data folder; nothing may appear beside it
    QTemporaryDir away_;  // archives
    QString data_;
};

TEST_F(BackupTest, DataFolderRoundTrip) {
    QMap<QString, QByteArray> kept;
    kept["Nastere.dbf"] = tableBytes(3000);
    kept["Arhiva.bin"] = randomBytes(300000, 1);
    kept["Înregistrări ăâîşţ ĂÂÎŞŢ.rtf"] = "{\\rtf1 text}";
    kept["Orvelin.ini"] = "[INDEX]\r\nCRT=12\r\n";
    kept["fara_extensie"] = QByteArray(1, '\0');
    for (int i = 0; i < 20; ++i) kept[QString("T%1.dat").arg(i, 2, 10, QChar('0'))] = randomBytes(100 + 997 * i, 10 + i);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) writeFile(data_ + "/" + it.key(), it.value());
    writeFile(data_ + "/Gol.txt", "");
    writeFile(data_ + "/PROG.EXE", "MZ program");
    writeFile(data_ + "/setup.exe", "MZ setup");
    writeFile(data_ + "/Sub/Ascuns.dbf", "in a subfolder");

    std::vector<std::pair<int, int>> steps;
    const int saved = orvelin::SaveArchive(data_, archive(), [&](int d, int t) { steps.emplace_back(d, t); }).saved;
    EXPECT_EQ(saved, kept.size());
    ASSERT_EQ(steps.size(), static_cast<size_t>(saved + 1));
    for (int i = 0; i <= saved; ++i) EXPECT_EQ(steps[i], std::make_pair(i, saved));

    // Another office's folder: its files go, its subfolders stay.
    const QString target = away_.path() + "/Alta/Date";
    writeFile(target + "/Vechi.dbf", "old table");
    writeFile(target + "/Nastere.dbf", "old births");
    writeFile(target + "/gol.tmp", "");
    writeFile(target + "/Scan/2019/act.jpg", "jpeg");
    EXPECT_EQ(orvelin::RestoreArchive(archive(), target), saved);

    QMap<QString, QByteArray> expected = kept;
    expected["Scan"] = "<dir>";
    expected["Scan/2019"] = "<dir>";
    expected["Scan/2019/act.jpg"] = "jpeg";
    EXPECT_EQ(snapshot(target), expected);
}

TEST_F(BackupTest, IndependentReaderSeesOurArchive) {
    const QByteArray table = randomBytes(70000, 2);
    writeFile(data_ + "/Naştere.dbf", table);
    writeFile(data_ + "/Ședințe.txt", "comma-below letters are kept as the cedilla ones");
    orvelin::SaveArchive(data_, archive());

    const std::vector<ReadEntry> entries = readIndependently(readFile(archive()));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, QByteArray("Date\\Na\xBAtere.dbf"));
    EXPECT_EQ(entries[0].content, table);
    EXPECT_EQ(entries[1].name, QByteArray("Date\\\xAA" "edin\xFE" "e.txt"));
    EXPECT_EQ(entries[1].content, QByteArray("comma-below letters are kept as the cedilla ones"));
    for (const ReadEntry& e : entries) EXPECT_EQ(e.streamHead, QByteArray("\x78\xDA")) << "level 9 stream header";
}

TEST_F(BackupTest, ArchiveOfAnotherWriterRestores) {
    const QByteArray table = tableBytes(2000);
    writeFile(archive(), archiveBytes({
                             {"Date\\Na\xBAtere.dbf", table},
                             {"DATE\\Orvelin.ini", "[CONSTANTE]\r\nLASTPACK=45000\r\n"},
                             {"Date\\Zero.txt", ""},
                         }));
    writeFile(data_ + "/Vechi.dbf", "old");

    EXPECT_EQ(orvelin::RestoreArchive(archive(), data_), 3);
    const QMap<QString, QByteArray> expected{
        {"Date", "<dir>"},
        {"Date/Naştere.dbf", table},
        {"Date/Orvelin.ini", "[CONSTANTE]\r\nLASTPACK=45000\r\n"},
        {"Date/Zero.txt", ""},
    };
    EXPECT_EQ(snapshot(root_.path()), expected);
}

TEST_F(BackupTest, EveryCutOfAnArchiveLeavesTheFolderUnchanged) {
    writeFile(data_ + "/A.dbf", tableBytes(3));
    writeFile(data_ + "/Bă.ini", "x");
    orvelin::SaveArchive(data_, archive());
    const QByteArray whole = readFile(archive());

    writeFile(data_ + "/Curent.dbf", "the data in use");
    const auto before = snapshot(root_.path());
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        writeFile(archive("cut.orv"), whole.left(cut));
        try {
            orvelin::RestoreArchive(archive("cut.orv"), data_);
            ADD_FAILURE() << "restored an archive cut at " << cut;
        } catch (const BackupError& e) {
            EXPECT_TRUE(e.message().contains("neschimbate")) << e.what();
        }
        ASSERT_EQ(snapshot(root_.path()), before) << "cut at " << cut;
    }
    EXPECT_EQ(orvelin::RestoreArchive(archive(), data_), 2);
    EXPECT_EQ(readFile(data_ + "/Bă.ini"), "x");
    EXPECT_FALSE(QFile::exists(data_ + "/Curent.dbf"));
}

TEST_F(BackupTest, HostileOrDamagedArchivesAreRefused) {
    const RawEntry good{"Date\\Bun.dbf", tableBytes(2)};
    const QByteArray goodBytes = entryBytes(good);
    auto after = [&](const QByteArray& entry) { return le32(2) + goodBytes + entry; };
    QByteArray flipped = archiveBytes({good});
    flipped[flipped.size() - 3] = static_cast<char>(flipped[flipped.size() - 3] ^ 0x40);

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"parent folder", after(entryBytes({"Date\\..\\x", "evil"}))},
        {"further folder", after(entryBytes({"Date\\sub\\x", "evil"}))},
        {"drive", after(entryBytes({"C:\\x", "evil"}))},
        {"absolute", after(entryBytes({"/etc/x", "evil"}))},
        {"folder only", after(entryBytes({"Date\\", "evil"}))},
        {"another folder", after(entryBytes({"Altceva\\x", "evil"}))},
        {"dot dot name", after(entryBytes({"Date\\..", "evil"}))},
        {"slash inside", after(entryBytes({"Date\\a/b", "evil"}))},
        {"same name twice", after(entryBytes({"Date\\BUN.DBF", "again"}))},
        {"no entries", le32(0)},
        {"negative count", le32(-1)},
        {"name length zero", after(le32(0) + le32(1) + zlib9("a"))},
        {"negative name length", after(le32(-5) + "Date\\x" + le32(1) + zlib9("a"))},
        {"huge name length", after(le32(1 << 30) + "Date\\x")},
        {"negative size", after(le32(6) + "Date\\x" + le32(-1) + zlib9("a"))},
        {"size above the data", after(le32(6) + "Date\\x" + le32(2) + zlib9("a"))},
        {"size below the data", after(le32(6) + "Date\\x" + le32(1) + zlib9("ab"))},
        {"table that does not open", after(entryBytes({"Date\\Alt.dbf", "only text, no table header"}))},
        {"table cut short", after(entryBytes({"Date\\Alt.dbf", tableBytes(5).left(120)}))},
        {"stream checksum", flipped},
        {"bytes after the last entry", archiveBytes({good}) + "Z"},
        {"count above the entries", after(entryBytes({"Date\\Alt.dbf", "x"})).replace(0, 4, le32(3))},
    };
    writeFile(data_ + "/Curent.dbf", "the data in use");
    const auto before = snapshot(root_.path());
    for (const auto& c : cases) {
        writeFile(archive(), c.bytes);
        EXPECT_THROW(orvelin::RestoreArchive(archive(), data_), BackupError) << c.what;
        EXPECT_EQ(snapshot(root_.path()), before) << c.what;
    }
}

TEST_F(BackupTest, AutoSaveTakesTheFirstFreeNumberOfTheDay) {
    writeFile(data_ + "/Nastere.dbf", "births");
    const QString folder = away_.path();
    for (const char* name : {"01.02.2024_0.orv", "01.02.2024_1.orv", "01.02.2024_3.orv", "02.02.2024_2.orv"})
        writeFile(folder + "/" + name, "earlier");
    const QDate day(2024, 2, 1);

    EXPECT_EQ(orvelin::AutoSave(folder, data_, {}, day).archive, folder + "/01.02.2024_2.orv");
    EXPECT_EQ(readIndependently(readFile(folder + "/01.02.2024_2.orv")).size(), 1u);
    EXPECT_EQ(orvelin::AutoSave(folder, data_, {}, day).archive, folder + "/01.02.2024_4.orv");
    EXPECT_EQ(orvelin::AutoSaveName(folder, QDate(2024, 2, 2)), folder + "/02.02.2024_0.orv");
}

TEST_F(BackupTest, RefusedPlaces) {
    // Saving into the data folder itself, however its name is spelt, or from a folder
    // with nothing to save; restoring from an archive that lies in the data folder.
    writeFile(data_ + "/Nastere.dbf", "births");
    writeFile(data_ + "/copie.orv", archiveBytes({{"Date\\Nastere.dbf", "other births"}}));
    EXPECT_THROW(orvelin::RestoreArchive(data_ + "/copie.orv", data_), BackupError);
    EXPECT_EQ(readFile(data_ + "/Nastere.dbf"), "births");
    QFile::remove(data_ + "/copie.orv");
    EXPECT_THROW(orvelin::SaveArchive(data_, data_ + "/a.orv"), BackupError);
    EXPECT_THROW(orvelin::SaveArchive(data_, root_.path() + "/date/a.orv"), BackupError);
    EXPECT_THROW(orvelin::SaveArchive(data_ + "/", data_ + "/../Date/a.orv"), BackupError);
    const QString empty = away_.path() + "/Goala";
    writeFile(empty + "/Gol.txt", "");
    EXPECT_THROW(orvelin::SaveArchive(empty, archive()), BackupError);
    EXPECT_FALSE(QFile::exists(archive()));
    EXPECT_EQ(snapshot(root_.path()).size(), 2);
}

TEST_F(BackupTest, CommandLineRunsTheSameSaveAndRestore) {
    writeFile(data_ + "/Nastere.dbf", tableBytes(2));
    const QString target = away_.path() + "/Tinta";
    QDir().mkpath(target);
    const QByteArray a = archive().toLocal8Bit(), d = data_.toLocal8Bit(), t = target.toLocal8Bit();
    const char* backup[] = {"backup", d.constData(), a.constData()};
    const char* restore[] = {"restore", a.constData(), t.constData()};
    const char* missing[] = {"restore", "/nu/exista.orv", t.constData()};
    const char* wrong[] = {"restore", a.constData()};
    EXPECT_EQ(orvelin::runBackupCommand(3, backup), 0);
    EXPECT_EQ(orvelin::runBackupCommand(3, restore), 0);
    EXPECT_EQ(readFile(target + "/Nastere.dbf"), tableBytes(2));
    EXPECT_EQ(orvelin::runBackupCommand(3, missing), 1);
    EXPECT_EQ(orvelin::runBackupCommand(2, wrong), 2);
}

TEST_F(BackupTest, ArchivesStayOutOfTheFoldersTheProgramEmpties) {
    writeFile(data_ + "/Nastere.dbf", tableBytes(1));
    const QString temp = root_.path() + "/TEMP", tempSql = root_.path() + "/TEMPSQL";
    QDir().mkpath(temp + "/sub");
    QDir().mkpath(tempSql);
    QDir().mkpath(root_.path() + "/TEMPORAR");
    ASSERT_TRUE(QFile::link(temp, away_.path() + "/leg"));
    const struct {
        const char* what;
        QString archive;
        bool refused;
    } cases[] = {
        {"TEMP", temp + "/a.orv", true},
        {"deep inside TEMP", temp + "/sub/nou/a.orv", true},
        {"TEMP in small letters", root_.path() + "/temp/sub/a.orv", true},
        {"TEMPSQL", tempSql + "/a.orv", true},
        {"a link to TEMP", away_.path() + "/leg/a.orv", true},
        {"a folder inside the data", data_ + "/Scan/a.orv", true},
        {"a name that only begins like TEMP", root_.path() + "/TEMPORAR/a.orv", false},
        {"elsewhere", archive(), false},
    };
    for (const auto& c : cases) {
        const QString problem =
            orvelin::ArchivePlaceProblem(QFileInfo(c.archive).absolutePath(), data_, {temp, tempSql});
        EXPECT_EQ(!problem.isEmpty(), c.refused) << c.what;
        if (c.refused) {
            EXPECT_THROW(orvelin::SaveArchive(data_, c.archive, {}, {temp, tempSql}), BackupError) << c.what;
            EXPECT_FALSE(QFile::exists(c.archive)) << c.what;
        } else {
            EXPECT_EQ(orvelin::SaveArchive(data_, c.archive, {}, {temp, tempSql}).saved, 1) << c.what;
        }
    }
}

TEST_F(BackupTest, FilesWhoseNamesTheArchiveCannotHoldAreLeftOutAndNamed) {
    const QByteArray table = tableBytes(4);
    writeFile(data_ + "/Nastere.dbf", table);
    writeFile(data_ + "/Cerere Muñoz.rtf", "{\\rtf1 cerere}");
    writeFile(data_ + "/Ștefan.rtf", "{\\rtf1 comma-below letters have a code}");
    writeFile(data_ + "/日本.txt", "no code page 1250 letters");

    const orvelin::SaveResult r = orvelin::SaveArchive(data_, archive());
    EXPECT_EQ(r.saved, 2);
    EXPECT_EQ(r.skipped, (QStringList{"Cerere Muñoz.rtf", "日本.txt"}));
    EXPECT_TRUE(orvelin::SkippedFilesNote(r.skipped).contains("Cerere Muñoz.rtf, 日本.txt"));
    const std::vector<ReadEntry> entries = readIndependently(readFile(archive()));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, QByteArray("Date\\Nastere.dbf"));
    EXPECT_EQ(entries[0].content, table);
    EXPECT_EQ(entries[1].name, QByteArray("Date\\\xAA" "tefan.rtf"));

    // Nothing at all that can be saved: a failure that names the file, and no archive.
    const QString only = away_.path() + "/Doar";
    writeFile(only + "/Cerere Muñoz.rtf", "x");
    try {
        orvelin::SaveArchive(only, archive("doar.orv"));
        ADD_FAILURE() << "saved a folder whose only file cannot go into an archive";
    } catch (const BackupError& e) {
        EXPECT_TRUE(e.message().contains("Cerere Muñoz.rtf")) << e.what();
    }
    EXPECT_FALSE(QFile::exists(archive("doar.orv")));
}

TEST_F(BackupTest, ScratchFilesOfTheEngineStayOut) {
    const QByteArray table = tableBytes(2);
    writeFile(data_ + "/Nastere.dbf", table);
    for (const char* scratch : {"Nastere.dbf-journal", "Nastere.DBF-REWRITE", "orvelin-1a2b.dbf-commit", "Nastere.orx",
                                "NASTERE.ORX-journal", "Nastere.orx.4242.new"})
        writeFile(data_ + "/" + scratch, "engine work in progress");
    orvelin::SaveArchive(data_, archive());
    const std::vector<ReadEntry> entries = readIndependently(readFile(archive()));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QByteArray("Date\\Nastere.dbf"));

    // An archive of another writer that holds a journal: the journal is not put
    // back beside the table, where it would roll the restored table back.
    writeFile(archive("cu-jurnal.orv"), archiveBytes({{"Date\\Nastere.dbf", table},
                                                     {"Date\\Nastere.dbf-journal", "old pages"}}));
    EXPECT_EQ(orvelin::RestoreArchive(archive("cu-jurnal.orv"), data_), 1);
    EXPECT_EQ(snapshot(data_), (QMap<QString, QByteArray>{{"Nastere.dbf", table}}));
}

TEST_F(BackupTest, SaveWaitsForAWorkstationWritingATable) {
    const QString table = data_ + "/Nastere.dbf";
    writeFile(table, tableBytes(2));
    const QByteArray after = tableBytes(250000);  // over 4 MB: copied aside under the lock, then compressed
    // The other workstation rewrites the table under its exclusive lock, in two
    // halves with a pause between them.
    ChildProcess writer([&](const std::function<void()>& ready) {
        dbase::ExclusiveTable lock(table.toStdString());
        QFile f(table);
        if (!f.open(QIODevice::ReadWrite)) throw std::runtime_error("cannot open");
        f.write(after.left(after.size() / 2));
        f.flush();
        ready();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        f.write(after.mid(after.size() / 2));
        f.close();
    });
    ASSERT_TRUE(writer.waitReady());

    orvelin::SaveArchive(data_, archive());
    EXPECT_EQ(writer.wait(), 0);
    const std::vector<ReadEntry> entries = readIndependently(readFile(archive()));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].content, after) << "the copy holds half of a write";

    // A workstation that keeps the table beyond the wait: the save fails naming
    // the table, and the archive saved before stays as it was.
    ChildProcess stuck([&](const std::function<void()>& ready) {
        dbase::ExclusiveTable lock(table.toStdString());
        ready();
        ::pause();
    });
    ASSERT_TRUE(stuck.waitReady());
    try {
        orvelin::SaveArchive(data_, archive());
        ADD_FAILURE() << "saved a table another workstation keeps locked";
    } catch (const BackupError& e) {
        EXPECT_TRUE(e.message().contains("Nastere.dbf")) << e.what();
    }
    EXPECT_EQ(readIndependently(readFile(archive())).at(0).content, after);
}

// A workstation killed in the middle of a transaction leaves its table half
// written, with the journal beside it. The save puts the table back first and
// archives it as it was before the transaction, never the torn pages.
TEST_F(BackupTest, SaveCopiesTheTableAsItWasBeforeAWriterKilledMidTransaction) {
    const QString table = data_ + "/Nastere.dbf";
    const QByteArray before = tableBytes(80000);  // 1.7 MB: changed pages reach the file before COMMIT
    writeFile(table, before);
    ChildProcess writer([&](const std::function<void()>& ready) {
        dbase::Database db(data_.toStdString());
        db.exec("BEGIN");
        db.exec("UPDATE Nastere SET NUME = 'SCHIMBAT'");
        ready();
        ::pause();
    });
    ASSERT_TRUE(writer.waitReady());
    writer.kill();
    writer.wait();
    ASSERT_NE(readFile(table), before) << "the killed writer left nothing to put back";

    orvelin::SaveArchive(data_, archive());
    const std::vector<ReadEntry> entries = readIndependently(readFile(archive()));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Date\\Nastere.dbf");
    EXPECT_EQ(entries[0].content, before);
    EXPECT_EQ(readFile(table), before);
}

TEST_F(BackupTest, RestoreRefusedWhileAnotherWorkstationUsesATable) {
    writeFile(data_ + "/Nastere.dbf", tableBytes(3));
    writeFile(data_ + "/PS.dbf", tableBytes(1));
    writeFile(archive(), archiveBytes({{"Date\\Nastere.dbf", tableBytes(7)}}));
    const QString users = data_ + "/PS.dbf";
    ChildProcess reader([&](const std::function<void()>& ready) {
        dbase::SharedTable lock(users.toStdString());
        ready();
        ::pause();
    });
    ASSERT_TRUE(reader.waitReady());

    const auto before = snapshot(root_.path());
    try {
        orvelin::RestoreArchive(archive(), data_);
        ADD_FAILURE() << "restored while another workstation reads PS.dbf";
    } catch (const BackupError& e) {
        EXPECT_TRUE(e.message().contains("PS.dbf")) << e.what();
        EXPECT_TRUE(e.message().contains("neschimbate")) << e.what();
    }
    EXPECT_EQ(snapshot(root_.path()), before);  // no staging folder, lock or marker left either

    reader.kill();
    EXPECT_EQ(orvelin::RestoreArchive(archive(), data_), 1);
    EXPECT_EQ(snapshot(data_), (QMap<QString, QByteArray>{{"Nastere.dbf", tableBytes(7)}}));
}

TEST_F(BackupTest, RestoreKilledAtAnySwapStepIsFinishedByTheNextStart) {
    const QMap<QString, QByteArray> oldFiles{
        {"Nastere.dbf", tableBytes(3)}, {"Orvelin.ini", "[INDEX]\r\nCRT=3\r\n"}, {"Vechi.rtf", "old only"}};
    const QMap<QString, QByteArray> newFiles{
        {"Nastere.dbf", tableBytes(5)}, {"Orvelin.ini", "[INDEX]\r\nCRT=5\r\n"}, {"Casatorie.dbf", tableBytes(1)}};
    std::vector<RawEntry> entries;
    for (auto it = newFiles.cbegin(); it != newFiles.cend(); ++it)
        entries.push_back({"Date\\" + it.key().toLatin1(), it.value()});
    writeFile(archive(), archiveBytes(entries));
    auto withFolder = [](const QMap<QString, QByteArray>& files) {
        QMap<QString, QByteArray> m{{"Date", "<dir>"}};
        for (auto it = files.cbegin(); it != files.cend(); ++it) m.insert("Date/" + it.key(), it.value());
        return m;
    };
    auto freshFolder = [&] {
        QDir(data_).removeRecursively();
        for (auto it = oldFiles.cbegin(); it != oldFiles.cend(); ++it) writeFile(data_ + "/" + it.key(), it.value());
    };

    int step = 0;
    for (;; ++step) {
        SCOPED_TRACE(step);
        freshFolder();
        ChildProcess restore([&](const std::function<void()>&) {
            orvelin::SetRestoreStepHook([&](int at) {
                if (at == step) ::raise(SIGKILL);
            });
            orvelin::RestoreArchive(archive(), data_);
        });
        const int status = restore.wait();
        if (status == 0) break;  // past the last step: the restore ran to its end
        ASSERT_EQ(status, 128 + SIGKILL);

        const orvelin::InterruptedRestore outcome = orvelin::FinishInterruptedRestore(data_);
        EXPECT_NE(outcome, orvelin::InterruptedRestore::Busy);
        // Killed before its marker, the restore never happened; after it, it is finished.
        EXPECT_EQ(snapshot(root_.path()), withFolder(step == 0 ? oldFiles : newFiles));
        EXPECT_EQ(orvelin::FinishInterruptedRestore(data_), orvelin::InterruptedRestore::None);
    }
    EXPECT_EQ(snapshot(root_.path()), withFolder(newFiles));
    EXPECT_GE(step, 8) << "marker, three files out, three in, marker removed";

    // While a restore is in its swap, a second restore, a save and the start-up's
    // check keep off; once it is killed, the next save finishes it first.
    freshFolder();
    ChildProcess paused([&](const std::function<void()>& ready) {
        orvelin::SetRestoreStepHook([&](int at) {
            if (at == 3) {
                ready();
                ::pause();
            }
        });
        orvelin::RestoreArchive(archive(), data_);
    });
    ASSERT_TRUE(paused.waitReady());
    EXPECT_EQ(orvelin::FinishInterruptedRestore(data_), orvelin::InterruptedRestore::Busy);
    EXPECT_THROW(orvelin::RestoreArchive(archive(), data_), BackupError);
    EXPECT_THROW(orvelin::SaveArchive(data_, archive("in-timpul.orv")), BackupError);
    paused.kill();
    EXPECT_EQ(orvelin::SaveArchive(data_, archive("dupa.orv")).saved, 3);
    EXPECT_EQ(snapshot(root_.path()), withFolder(newFiles));

    // Staged files lost after a kill (a disk cleaned by hand): the old files come back.
    freshFolder();
    ChildProcess lost([&](const std::function<void()>&) {
        orvelin::SetRestoreStepHook([&](int at) {
            if (at == 2) {
                for (const QString& d : QDir(data_).entryList({".orvelin-restaurare-*"}, QDir::Dirs | QDir::Hidden))
                    QDir(data_ + "/" + d).removeRecursively();
                ::raise(SIGKILL);
            }
        });
        orvelin::RestoreArchive(archive(), data_);
    });
    ASSERT_EQ(lost.wait(), 128 + SIGKILL);
    EXPECT_EQ(orvelin::FinishInterruptedRestore(data_), orvelin::InterruptedRestore::Undone);
    EXPECT_EQ(snapshot(root_.path()), withFolder(oldFiles));
}

}  // namespace
