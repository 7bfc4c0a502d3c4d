// Backup archives: the round trip of a data folder, exchange with an archive
// writer and reader built here straight on zlib, restores that must leave the
// data folder untouched (cut archives, hostile names, damaged fields), and the
// other workstations: a writer the save waits for, a reader the restore
// respects, a restore killed half-way that the next start finishes.
#include "core/backup.h"

#include "backup_support.h"
#include "dbase/dbase.h"
#include "dbase/sql.h"

#include <QCryptographicHash>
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
    qsizetype at = 0;  // where its header begins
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
        e.at = pos;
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
    const int entries = saved + 1;  // and the list of control
    ASSERT_EQ(steps.size(), static_cast<size_t>(entries + 1));
    for (int i = 0; i <= entries; ++i) EXPECT_EQ(steps[i], std::make_pair(i, entries));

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
    // Over a megabyte: compressed in blocks on several cores, joined into one stream.
    const QByteArray table = randomBytes(1500000, 2);
    writeFile(data_ + "/Naştere.dat", table);
    writeFile(data_ + "/Scurt.txt", "a one-block stream");
    orvelin::SaveArchive(data_, archive());

    const std::vector<ReadEntry> entries = readIndependently(readFile(archive()));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, QByteArray("Date\\Na\xBAtere.dat"));
    EXPECT_EQ(entries[0].content, table);
    EXPECT_EQ(entries[1].name, QByteArray("Date\\Scurt.txt"));
    EXPECT_EQ(entries[1].content, QByteArray("a one-block stream"));
    for (const ReadEntry& e : entries) EXPECT_EQ(e.streamHead, QByteArray("\x78\xDA")) << "level 9 stream header";

    // The list of control is a plain text file to this reader: SHA-256, size and
    // name of every entry before it.
    EXPECT_EQ(entries[2].name, QByteArray("Date\\Orvelin.manifest"));
    QByteArray expected = "Orvelin.manifest 1\r\n";
    for (int i = 0; i < 2; ++i)
        expected += QCryptographicHash::hash(entries[i].content, QCryptographicHash::Sha256).toHex() + ' ' +
                    QByteArray::number(entries[i].content.size()) + ' ' + entries[i].name + "\r\n";
    EXPECT_EQ(entries[2].content, expected);
}

TEST_F(BackupTest, ArchiveOfAnotherWriterRestores) {
    const QByteArray table = tableBytes(2000);
    writeFile(archive(), archiveBytes({
                             {"Date\\Na\xBAtere.dbf", table},
                             {"DATE\\Orvelin.ini", "[CONSTANTE]\r\nLASTPACK=45000\r\n"},
                             {"Date\\Zero.txt", ""},
                         }));
    writeFile(data_ + "/Vechi.rtf", "old");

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
    // A list of control, written here as its format says.
    const auto manifest = [](const QByteArray& name, const QByteArray& content) {
        return "Orvelin.manifest 1\r\n" + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + ' ' +
               QByteArray::number(content.size()) + ' ' + name + "\r\n";
    };
    const QByteArray listed = manifest(good.name, good.content);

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
        {"list of control not last", le32(2) + entryBytes({"Date\\Orvelin.manifest", listed}) + goodBytes},
        {"list of control naming another file", after(entryBytes({"Date\\Orvelin.manifest",
                                                                  manifest("Date\\Bun.DBF", good.content)}))},
        {"list of control with another digest", after(entryBytes({"Date\\Orvelin.manifest",
                                                                  manifest(good.name, good.content + " ")}))},
        {"list of control naming a file too many", after(entryBytes({"Date\\Orvelin.manifest",
                                                                     listed + manifest("Date\\Alt.dbf", "x").mid(20)}))},
        {"list of control that is not one", after(entryBytes({"Date\\Orvelin.manifest", "Orvelin.manifest 1\r\nzz\r\n"}))},
        {"list of control under a damaged name", after(entryBytes({"Date\\Orvelin.manifesu", listed}))},
    };
    writeFile(data_ + "/Curent.dbf", "the data in use");
    const auto before = snapshot(root_.path());
    for (const auto& c : cases) {
        writeFile(archive(), c.bytes);
        try {
            orvelin::RestoreArchive(archive(), data_);
            ADD_FAILURE() << c.what << ": restored";
        } catch (const BackupError& e) {
            EXPECT_TRUE(e.message().contains(" este deteriorata: ")) << c.what << ": " << e.what();
        }
        EXPECT_EQ(snapshot(root_.path()), before) << c.what;
    }
}

TEST_F(BackupTest, AutoSaveTakesTheFirstFreeNumberOfTheDay) {
    writeFile(data_ + "/Nastere.dbf", tableBytes(1));
    const QString folder = away_.path();
    for (const char* name : {"01.02.2024_0.orv", "01.02.2024_1.orv", "01.02.2024_3.orv", "02.02.2024_2.orv"})
        writeFile(folder + "/" + name, "earlier");
    const QDate day(2024, 2, 1);

    EXPECT_EQ(orvelin::AutoSave(folder, data_, {}, day).archive, folder + "/01.02.2024_2.orv");
    EXPECT_EQ(readIndependently(readFile(folder + "/01.02.2024_2.orv")).size(), 2u);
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

// A save never writes an archive its own restore would refuse: of the files a
// restore would take for one (letter case, Ș written as Ş) one is kept, and every
// file left out or saved under another spelling is named.
TEST_F(BackupTest, NamesARestoreCouldNotTakeBackAreLeftOutOrRenamedAndNamed) {
    const struct {
        QString file;
        bool saved;
        QString restoredAs;  // saved: the name after a restore
        QString why;         // left out: a piece of the reason
    } cases[] = {
        {"Nastere.dbf", true, "Nastere.dbf", {}},
        {"Cerere Muñoz.rtf", false, {}, "litere"},
        {"日本.txt", false, {}, "litere"},
        {"a:b.txt", false, {}, "semne"},
        {"x\\y.txt", false, {}, "semne"},
        {"NOTA.TXT", true, "NOTA.TXT", {}},
        {"nota.txt", false, {}, "acelasi nume ca fisierul NOTA.TXT"},
        {"Ştefan.rtf", true, "Ştefan.rtf", {}},  // spelt as the archive keeps it: this one stays
        {"Ștefan.rtf", false, {}, "acelasi nume ca fisierul Ştefan.rtf"},
        {"Țară.txt", true, "Ţară.txt", {}},
        {"nota.orx.txt", true, "nota.orx.txt", {}},  // not an index: only exact suffixes are the engine's
        {"orvelin.MANIFEST", false, {}, "listei de control"},
    };
    QMap<QString, QByteArray> restored;
    for (const auto& c : cases) {
        const QByteArray content = c.file == "Nastere.dbf" ? tableBytes(4) : ("content of " + c.file).toUtf8();
        writeFile(data_ + "/" + c.file, content);
        if (c.saved) restored[c.restoredAs] = content;
    }

    const orvelin::SaveResult r = orvelin::SaveArchive(data_, archive());
    EXPECT_EQ(r.saved, restored.size());
    QMap<QString, const orvelin::SaveNote*> notes;
    for (const orvelin::SaveNote& n : r.notes) notes[n.file] = &n;
    const QString text = orvelin::SaveNotesText(r.notes);
    for (const auto& c : cases) {
        const bool named = !c.saved || c.restoredAs != c.file;
        ASSERT_EQ(notes.contains(c.file), named) << c.file.toStdString();
        if (!named) continue;
        EXPECT_EQ(notes[c.file]->leftOut, !c.saved) << c.file.toStdString();
        EXPECT_EQ(r.skipped.contains(c.file), !c.saved) << c.file.toStdString();
        if (c.saved) EXPECT_EQ(notes[c.file]->archivedAs, c.restoredAs);
        else EXPECT_TRUE(notes[c.file]->why.contains(c.why)) << notes[c.file]->why.toStdString();
        EXPECT_TRUE(text.contains(c.file)) << c.file.toStdString();
    }

    // And the archive restores.
    const QString target = away_.path() + "/Tinta";
    QDir().mkpath(target);
    EXPECT_EQ(orvelin::RestoreArchive(archive(), target), restored.size());
    EXPECT_EQ(snapshot(target), restored);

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

// A table a restore would refuse to open is left out and named, rather than
// making the whole archive one the restore refuses.
TEST_F(BackupTest, ATableThatDoesNotOpenIsLeftOutAndNamed) {
    writeFile(data_ + "/Nastere.dbf", tableBytes(3));
    writeFile(data_ + "/Stricat.dbf", "not a table at all");
    const orvelin::SaveResult r = orvelin::SaveArchive(data_, archive());
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(r.skipped, QStringList{"Stricat.dbf"});
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_TRUE(r.notes[0].why.contains("nu se poate deschide")) << r.notes[0].why.toStdString();
    const QString target = away_.path() + "/Tinta";
    QDir().mkpath(target);
    EXPECT_EQ(orvelin::RestoreArchive(archive(), target), 1);
}

// The save reads its new archive back as a restore would before it replaces
// the previous one: an archive damaged on its way to the disk is not kept.
TEST_F(BackupTest, AnArchiveThatDoesNotReadBackNeverReplacesThePreviousOne) {
    writeFile(data_ + "/Nastere.dbf", tableBytes(40));
    writeFile(data_ + "/Orvelin.ini", "[INDEX]\r\nCRT=40\r\n");
    orvelin::SaveArchive(data_, archive());
    const QByteArray previous = readFile(archive());
    const qsizetype nameAt = 8 + 5;  // N, L, then "Date\" before the first file's name
    const struct {
        const char* what;
        std::function<void(int fd)> damage;
    } cases[] = {
        {"a bit of a name", [&](int fd) {
             char c = previous[nameAt] ^ 0x01;
             ASSERT_EQ(::pwrite(fd, &c, 1, nameAt), 1);
         }},
        {"a byte of the data", [&](int fd) {
             char c = previous[80] ^ 0x40;
             ASSERT_EQ(::pwrite(fd, &c, 1, 80), 1);
         }},
        {"the end cut off", [&](int fd) { ASSERT_EQ(::ftruncate(fd, previous.size() - 5), 0); }},
    };
    for (const auto& c : cases) {
        orvelin::SetArchiveWrittenHook(c.damage);
        EXPECT_THROW(orvelin::SaveArchive(data_, archive()), BackupError) << c.what;
        orvelin::SetArchiveWrittenHook({});
        EXPECT_EQ(readFile(archive()), previous) << c.what;
        EXPECT_EQ(QDir(away_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"arhiva.orv"}) << c.what;
    }
}

TEST_F(BackupTest, ScratchFilesOfTheEngineStayOut) {
    const QByteArray table = tableBytes(2);
    writeFile(data_ + "/Nastere.dbf", table);
    for (const char* scratch : {"Nastere.dbf-journal", "Nastere.DBF-REWRITE", "orvelin-1a2b.dbf-commit", "Nastere.orx",
                                "NASTERE.ORX-journal", "Nastere.orx.4242.new"})
        writeFile(data_ + "/" + scratch, "engine work in progress");
    writeFile(data_ + "/nota.orx.txt", "a clerk's note");
    orvelin::SaveArchive(data_, archive());
    const std::vector<ReadEntry> entries = readIndependently(readFile(archive()));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, QByteArray("Date\\Nastere.dbf"));
    EXPECT_EQ(entries[1].name, QByteArray("Date\\nota.orx.txt"));
    EXPECT_EQ(entries[2].name, QByteArray("Date\\Orvelin.manifest"));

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
    ASSERT_EQ(entries.size(), 2u);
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
    ASSERT_EQ(entries.size(), 2u);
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

        // The next opener finishes it: the start-up's check, or the engine's connection
        // (another workstation, orvelin-admin).
        if (step % 2 == 0) EXPECT_NE(orvelin::FinishInterruptedRestore(data_), orvelin::InterruptedRestore::Busy);
        else dbase::Database(data_.toStdString()).select("SELECT COUNT(*) FROM Nastere");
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

// A bit flipped in any entry's header (the count, a name's length, a name, a
// size) never restores as success with other data: the list of control at the
// end names every entry, so the restore refuses, leaving the folder as it was.
TEST_F(BackupTest, EveryBitFlipInTheEntryHeadersIsRefusedOrHarmless) {
    writeFile(data_ + "/Nastere.dbf", tableBytes(3));
    writeFile(data_ + "/PS.dbf", tableBytes(1));
    orvelin::SaveArchive(data_, archive());
    const QByteArray good = readFile(archive());
    const auto saved = snapshot(data_);

    // Where each entry's header lies, found by an independent reading.
    std::vector<std::pair<qsizetype, qsizetype>> headers{{0, 4}};
    for (const ReadEntry& e : readIndependently(good)) headers.emplace_back(e.at, 8 + e.name.size());
    ASSERT_EQ(headers.size(), 4u);  // the count, two files, the list of control

    writeFile(data_ + "/Curent.rtf", "the data in use");
    const auto before = snapshot(root_.path());
    int refused = 0;
    for (const auto& [start, length] : headers) {
        for (qsizetype at = start; at < start + length; ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray bytes = good;
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
                writeFile(archive("flip.orv"), bytes);
                try {
                    orvelin::RestoreArchive(archive("flip.orv"), data_);
                } catch (const BackupError&) {
                    ++refused;
                    ASSERT_EQ(snapshot(root_.path()), before) << "byte " << at << " bit " << bit;
                    continue;
                }
                // Restored: then exactly the saved files (no other name, no other content).
                ASSERT_EQ(snapshot(data_), saved) << "byte " << at << " bit " << bit;
                writeFile(data_ + "/Curent.rtf", "the data in use");
            }
        }
    }
    EXPECT_GT(refused, 0);
}

// An archive without a list of control (an older one) that would remove a table
// the folder has while bringing one the program does not know is what a damaged
// name looks like: the restore asks, and without a yes it refuses naming both.
TEST_F(BackupTest, OlderArchiveThatSwapsAKnownTableForAnUnknownOneIsDoubted) {
    const struct {
        const char* what;
        std::vector<RawEntry> entries;
        bool doubted;
    } cases[] = {
        {"birth table under a damaged name", {{"Date\\Nastese.dbf", tableBytes(2)}, {"Date\\PS.dbf", tableBytes(1)}}, true},
        {"an extra table of the office", {{"Date\\Nastere.dbf", tableBytes(2)}, {"Date\\PS.dbf", tableBytes(1)},
                                          {"Date\\Extra.dbf", tableBytes(1)}}, false},
        {"a table fewer, none unknown", {{"Date\\Nastere.dbf", tableBytes(2)}}, false},
    };
    for (const auto& c : cases) {
        QDir(data_).removeRecursively();
        writeFile(data_ + "/Nastere.dbf", tableBytes(5));
        writeFile(data_ + "/PS.dbf", tableBytes(3));
        writeFile(archive(), archiveBytes(c.entries));
        const auto before = snapshot(root_.path());

        QStringList asked;
        const auto answer = [&](bool yes) {
            return [&asked, yes](const QString& text) {
                asked << text;
                return yes;
            };
        };
        if (c.doubted) {
            try {
                orvelin::RestoreArchive(archive(), data_, {}, answer(false));
                ADD_FAILURE() << c.what << ": restored without a yes";
            } catch (const BackupError& e) {
                EXPECT_TRUE(e.message().contains("Nastere.dbf") && e.message().contains("Nastese.dbf")) << e.what();
                EXPECT_TRUE(e.message().contains("neschimbate")) << e.what();
            }
            ASSERT_EQ(asked.size(), 1) << c.what;
            EXPECT_TRUE(asked[0].contains("Nastere.dbf") && asked[0].contains("Nastese.dbf")) << asked[0].toStdString();
            EXPECT_EQ(snapshot(root_.path()), before) << c.what;
            EXPECT_THROW(orvelin::RestoreArchive(archive(), data_), BackupError) << c.what << ": nobody to ask";
            EXPECT_EQ(snapshot(root_.path()), before) << c.what;
        }
        asked.clear();
        EXPECT_EQ(orvelin::RestoreArchive(archive(), data_, {}, answer(true)), static_cast<int>(c.entries.size()))
            << c.what;
        EXPECT_EQ(asked.size(), c.doubted ? 1 : 0) << c.what;
    }
}

// Each transaction of the other workstations (an act with its certificate,
// mention and bulletin) is in an archive wholly or not at all, whichever order
// the writer takes the tables in.
TEST_F(BackupTest, ArchivesTakenWhileTransactionsCommitHoldEachTransactionWhollyOrNotAtAll) {
    const std::vector<const char*> tables{"Acte", "Buletine", "Certificate", "Mentiuni"};
    const char* inserts[] = {
        "INSERT INTO Acte (K, PAD) VALUES (?1, ?2)",
        "INSERT INTO Buletine (K, PAD) VALUES (?1, ?2)",
        "INSERT INTO Certificate (K, PAD) VALUES (?1, ?2)",
        "INSERT INTO Mentiuni (K, PAD) VALUES (?1, ?2)",
    };
    for (const char* t : tables)
        dbase::createTable((data_ + "/" + t + ".dbf").toStdString(), {dbase::Decimal("K", 10), dbase::Char("PAD", 200)});
    {
        // A few thousand earlier rows, so that copying and compressing each table takes a while.
        dbase::Database db(data_.toStdString());
        dbase::Transaction tx(db);
        for (const char* sql : inserts)
            for (int k = 0; k < 4000; ++k) db.exec(sql, {std::int64_t{0}, std::string(150, 'x')});
        tx.commit();
    }
    ChildProcess writer([&](const std::function<void()>& ready) {
        dbase::Database db(data_.toStdString());
        for (std::int64_t k = 1;; ++k) {
            dbase::Transaction tx(db);
            for (int i = 0; i < 4; ++i) db.exec(inserts[k % 2 ? i : 3 - i], {k, std::string("act ") + std::to_string(k)});
            tx.commit();
            if (k == 2) ready();
        }
    });
    ASSERT_TRUE(writer.waitReady());
    const int archives = 6;
    for (int i = 0; i < archives; ++i) orvelin::SaveArchive(data_, archive(QString("a%1.orv").arg(i)));
    writer.kill();

    int committed = 0;
    for (int i = 0; i < archives; ++i) {
        SCOPED_TRACE(i);
        const QString target = away_.path() + QString("/Restaurat%1").arg(i);
        QDir().mkpath(target);
        orvelin::RestoreArchive(archive(QString("a%1.orv").arg(i)), target);
        dbase::Database db(target.toStdString());
        std::vector<std::vector<std::int64_t>> ks;
        for (const char* sql : {"SELECT K FROM Acte WHERE K > 0 ORDER BY K", "SELECT K FROM Buletine WHERE K > 0 ORDER BY K",
                                "SELECT K FROM Certificate WHERE K > 0 ORDER BY K",
                                "SELECT K FROM Mentiuni WHERE K > 0 ORDER BY K"}) {
            ks.emplace_back();
            for (const auto& row : db.select(sql).rows) ks.back().push_back(std::get<std::int64_t>(row[0]));
        }
        for (size_t t = 1; t < ks.size(); ++t) EXPECT_EQ(ks[t], ks[0]) << tables[t] << " beside Acte";
        committed = std::max<int>(committed, static_cast<int>(ks[0].size()));
    }
    EXPECT_GT(committed, 2) << "the writer committed while the archives were taken";
}

// A restore killed inside its swap leaves part of the old and part of the new
// files; a workstation that stayed open through it (reading both tables in one
// statement, and writing) must never see the folder half swapped, and what it
// writes afterwards must stay.
TEST_F(BackupTest, ARestoreKilledInItsSwapIsNeverSeenHalfDone) {
    const auto table = [](const char* value, int rows) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/T.dbf";
        dbase::createTable(path.toStdString(), {dbase::Char("NUME", 20)});
        {
            dbase::Database db(dir.path().toStdString());
            for (int i = 0; i < rows; ++i) db.exec("INSERT INTO T (NUME) VALUES (?1)", {std::string(value)});
        }
        return readFile(path);
    };
    const QByteArray oldActs = table("VECHI", 3), newActs = table("NOU", 5);
    writeFile(archive(), archiveBytes({{"Date\\Acte.dbf", newActs}, {"Date\\Certificate.dbf", newActs}}));
    const QString stop = away_.path() + "/stop", log = away_.path() + "/scrise";
    const auto count = [](dbase::Database& db) {
        const dbase::Rows r = db.select(
            "SELECT (SELECT COUNT(*) FROM Acte WHERE NUME = 'VECHI'), (SELECT COUNT(*) FROM Acte WHERE NUME = 'NOU'), "
            "(SELECT COUNT(*) FROM Certificate WHERE NUME = 'VECHI'), (SELECT COUNT(*) FROM Certificate WHERE NUME = 'NOU')");
        std::vector<std::int64_t> v;
        for (const dbase::Value& x : r.rows.at(0)) v.push_back(std::get<std::int64_t>(x));
        return v;
    };
    const std::vector<std::int64_t> before{3, 0, 3, 0}, after{0, 5, 0, 5};

    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        QDir(data_).removeRecursively();
        writeFile(data_ + "/Acte.dbf", oldActs);
        writeFile(data_ + "/Certificate.dbf", oldActs);
        QFile::remove(stop);
        QFile::remove(log);
        ChildProcess station([&](const std::function<void()>& ready) {
            dbase::Database db(data_.toStdString());
            ready();
            bool seenNew = false;
            for (int i = 0; !QFile::exists(stop); ++i) {
                const std::vector<std::int64_t> seen = count(db);
                if (seen == after) seenNew = true;
                else if (seen != before || seenNew) ::_exit(5);  // mixed, or back to the old files
                db.exec("INSERT INTO Certificate (NUME) VALUES (?1)", {"S" + std::to_string(i)});
                if (seenNew) {
                    QFile f(log);
                    if (!f.open(QIODevice::Append) || f.write(QByteArray::number(i) + "\n") <= 0) ::_exit(6);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (!seenNew) ::_exit(7);
        });
        ASSERT_TRUE(station.waitReady());
        ChildProcess restore([&](const std::function<void()>&) {
            orvelin::SetRestoreStepHook([&](int at) {
                if (at == step) ::raise(SIGKILL);
            });
            orvelin::RestoreArchive(archive(), data_);
        });
        const int status = restore.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the station works on
        writeFile(stop, "");
        EXPECT_EQ(station.wait(), 0) << "the station saw the folder half swapped or failed";
        if (status == 0) break;  // past the last step: the restore ran to its end
        ASSERT_EQ(status, 128 + SIGKILL);

        dbase::Database db(data_.toStdString());
        EXPECT_EQ(count(db), after);
        QStringList kept;
        for (const auto& row : db.select("SELECT NUME FROM Certificate WHERE NUME LIKE 'S%'").rows)
            kept << QString::fromStdString(std::get<std::string>(row[0]));
        const QStringList written = QString::fromLatin1(readFile(log)).split('\n', Qt::SkipEmptyParts);
        EXPECT_FALSE(written.isEmpty());
        for (const QString& i : written) EXPECT_TRUE(kept.contains("S" + i)) << "lost write S" << i.toStdString();
    }
}

}  // namespace
