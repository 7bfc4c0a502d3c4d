/*
 * Checks how ExportTemplates, ExtractTemplate and ResetTemplate place the carried templates in the
 * data folder: a fixed order on first start, no overwriting of edits, names matched regardless of
 * case, a one-time renewal keyed on VerBaza in Orvelin.ini, and no half files after a failure. The
 * administration menu's reset and edit actions run through ScriptedUi, and installed annexes are
 * copied once to the application folder. Then the templates themselves are checked: the RTF layout
 * the filler needs, the mention lines, the bytes of the empty statistics tables, and each
 * workbook's markers and list row, read with libzip and pugixml and filled by the list engine.
 */
#include "documents/gui/template_menu.h"
#include "documents/template_store.h"

#include "core/settings.h"
#include "core/gui/desktop_ui.h"
#include "core/gui/scripted_ui.h"
#include "core/workspace.h"
#include "dbase/cp1250.h"
#include "documents/export_xls.h"
#include "documents/rtf_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

using namespace orvelin;

// Prints QString operands of failed assertions as quoted UTF-8 text.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A missing or unreadable file gives an empty array, which differs from any template or written
// content the tests compare with.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates before writing. A failed open fails the test, but the ASSERT returns only from this
// helper.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Every template the data folder receives at the first start, in the office's order.
const QStringList kDataFolderOrder = {
    "ListCom.xlsx",   "ListComC.xlsx",  "AdresaT.rtf",    "AdresaT2.rtf",   "Comunicare.rtf", "Anexa55.rtf",
    "ModelNS.xlsx",   "BordConst.xlsx", "Anexa23.rtf",    "Anexa24.rtf",    "CenTrans.xlsx",  "CenRectif.xlsx",
    "CenNasPS.xlsx",  "CenCasMx.xlsx",  "ExtrasN.rtf",    "ExtrasNM.rtf",   "ExtrasCM.rtf",   "ExtrasDM.rtf",
    "ExtrasD.rtf",    "ExtrasC.rtf",    "Mentiuni.rtf",   "BordCI.xlsx",    "StatNasV12.rtf", "StatNasM12.rtf",
    "StatCas12.rtf",  "StatDec12.rtf",  "OpisNas.xlsx",   "OpisCas.xlsx",   "OpisDec.xlsx",
};

// The template a data-folder file comes from ("AdresaT2.rtf" is a copy of AdresaT).
QString resourceOf(const QString& file) {
    // completeBaseName drops only the last suffix, so ListCom.xlsx gives ListCom, while
    // AdresaT2.rtf is mapped by hand to the template it copies.
    return file == "AdresaT2.rtf" ? QStringLiteral("AdresaT") : QFileInfo(file).completeBaseName();
}

// The VerBaza key of the [Server] section in the folder's Orvelin.ini, as IniFile reads it.
QString versionIn(const QString& dir) { return IniFile(dir + "/Orvelin.ini").read("Server", "VerBaza"); }

// Points the workspace's data folder and application folder at two temporary folders for each
// test. It restores the whole workspace afterwards, so later tests see the folders they started
// with.
class TemplateStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        dir = data.path();
        saved = workspace();
        workspace().dataDir = dir;
        workspace().appDir = app.path();
    }
    void TearDown() override { workspace() = saved; }

    // A file's path inside the temporary data folder.
    QString at(const QString& file) const { return dir + "/" + file; }

    // data becomes the data folder and app the application folder. saved holds the workspace as it
    // was before SetUp changed it.
    QTemporaryDir data, app;
    QString dir;
    Workspace saved;
};

}  // namespace

// ---------------------------------------------------------------- the data folder

TEST_F(TemplateStoreTest, FirstStartWritesEveryTemplateInOrderAndLaterStartsNone) {
    // The first export writes every template, returns their names in the data-folder order, and
    // leaves each file holding exactly the carried resource. It also records version 206 in
    // Orvelin.ini.
    EXPECT_EQ(ExportTemplates(dir), kDataFolderOrder);
    for (const QString& file : kDataFolderOrder) {
        const QByteArray carried = TemplateBytes(resourceOf(file));
        ASSERT_FALSE(carried.isEmpty()) << file.toStdString();
        EXPECT_EQ(readFile(at(file)), carried) << file.toStdString();
    }
    EXPECT_EQ(versionIn(dir), "206");
    EXPECT_FALSE(QFileInfo::exists(at("Publicatie.rtf")));  // written by its user, on first use

    // A second export finds every file present and writes none.
    EXPECT_EQ(ExportTemplates(dir), QStringList());
}

TEST_F(TemplateStoreTest, EditedTemplatesSurviveAndExtractNeverOverwrites) {
    ExportTemplates(dir);
    writeFile(at("ExtrasN.rtf"), "edited");
    writeFile(at("OpisNas.xlsx"), "edited");
    // ExtractTemplate returns false and leaves an existing file as it is. A later export also
    // writes nothing, so both edits remain.
    EXPECT_FALSE(ExtractTemplate("ExtrasN", "Model", at("ExtrasN.rtf")));
    EXPECT_EQ(ExportTemplates(dir), QStringList());
    EXPECT_EQ(readFile(at("ExtrasN.rtf")), "edited");
    EXPECT_EQ(readFile(at("OpisNas.xlsx")), "edited");
}

// Templates live in the shared data folder: every workstation's user reads them,
// so they take the rights of any new file, not those of a private temporary one.
TEST_F(TemplateStoreTest, TemplatesAreReadableByTheOtherWorkstations) {
    // With umask 022 a new file gets 0644. The reset file is set to 0600 first, so 0644 afterwards
    // shows ResetTemplate gave it the rights of a new file rather than keeping the old ones. The
    // umask is restored before any assertion can end the test early.
    const mode_t before = ::umask(022);
    ExportTemplates(dir);
    writeFile(at("ExtrasN.rtf"), "edited");
    ::chmod(QFile::encodeName(at("ExtrasN.rtf")).constData(), 0600);
    ResetTemplate("ExtrasN", at("ExtrasN.rtf"));
    ::umask(before);
    for (const QString& file : {QStringLiteral("OpisNas.xlsx"), QStringLiteral("Comunicare.rtf"),
                                QStringLiteral("ExtrasN.rtf")}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(at(file)).constData(), &st), 0) << file.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0644u) << file.toStdString();
    }
}

TEST_F(TemplateStoreTest, TemplateNamesIgnoreLetterCase) {
    // Lookup ignores the case of both the name and the section. An unknown section or name gives a
    // null array, and extracting an unknown template throws TemplateError without creating the
    // file.
    EXPECT_FALSE(TemplateBytes("statnasv1").isEmpty());
    EXPECT_EQ(TemplateBytes("StatNasV1", "Model"), TemplateBytes("STATNASV1", "MODEL"));
    EXPECT_TRUE(TemplateBytes("StatNasV1", "Other").isNull());
    EXPECT_TRUE(TemplateBytes("NoSuchTemplate").isNull());
    EXPECT_THROW(ExtractTemplate("NoSuchTemplate", "MODEL", at("x.rtf")), TemplateError);
    EXPECT_FALSE(QFileInfo::exists(at("x.rtf")));
}

// A missing, older, non-numeric or negative VerBaza makes the export renew ListCom.xlsx over the
// edit and store 206. A value of 206 or higher leaves both the edit and the stored value, so 300
// stays 300.
TEST_F(TemplateStoreTest, ListTemplateIsRenewedOnceForOlderDataFolders) {
    struct Case {
        const char* stored;  // nullptr: no key
        bool renewed;
        const char* after;
    };
    const Case cases[] = {
        {nullptr, true, "206"}, {"205", true, "206"}, {"abc", true, "206"}, {"-3", true, "206"},
        {"206", false, "206"},  {"300", false, "300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        QTemporaryDir folder;
        const QString ini = folder.path() + "/Orvelin.ini";
        if (c.stored) IniFile(ini).write("Server", "VerBaza", c.stored);
        writeFile(folder.path() + "/ListCom.xlsx", "edited");
        const QStringList written = ExportTemplates(folder.path());
        EXPECT_EQ(written.contains("ListCom.xlsx"), c.renewed);
        EXPECT_EQ(readFile(folder.path() + "/ListCom.xlsx") == "edited", !c.renewed);
        EXPECT_EQ(versionIn(folder.path()), c.after);
        // Only once: an edit made after the renewal stays.
        writeFile(folder.path() + "/ListCom.xlsx", "edited again");
        ExportTemplates(folder.path());
        EXPECT_EQ(readFile(folder.path() + "/ListCom.xlsx"), "edited again");
    }
}

TEST_F(TemplateStoreTest, OldBulletinPagesGoOnlyWhenStatDec1IsThere) {
    // The old pages are removed whatever their letter case, as STATNASV2.RTF shows, and only when
    // StatDec1.rtf is in the folder. StatCas1.rtf is not among them and stays, and a folder
    // holding StatNasV1.rtf alone keeps it.
    const QStringList old = {"StatDec1.rtf", "StatDec2.rtf", "StatNasv1.rtf", "STATNASV2.RTF"};
    for (const QString& f : old) writeFile(at(f), "old");
    writeFile(at("StatCas1.rtf"), "kept");
    ExportTemplates(dir);
    for (const QString& f : old) EXPECT_FALSE(QFileInfo::exists(at(f))) << f.toStdString();
    EXPECT_TRUE(QFileInfo::exists(at("StatCas1.rtf")));

    QTemporaryDir other;
    writeFile(other.path() + "/StatNasV1.rtf", "kept");
    ExportTemplates(other.path());
    EXPECT_TRUE(QFileInfo::exists(other.path() + "/StatNasV1.rtf"));
}

TEST_F(TemplateStoreTest, MissingDeathExtractRenewsTheMarriageExtract) {
    // While ExtrasD.rtf exists, an edited ExtrasC.rtf survives exports. Once ExtrasD.rtf is gone,
    // the next export writes it and renews ExtrasC.rtf too, in the data-folder order where ExtrasD
    // comes first.
    ExportTemplates(dir);
    writeFile(at("ExtrasC.rtf"), "edited");
    writeFile(at("ExtrasD.rtf"), "edited");
    ExportTemplates(dir);
    EXPECT_EQ(readFile(at("ExtrasC.rtf")), "edited");

    QFile::remove(at("ExtrasD.rtf"));
    EXPECT_EQ(ExportTemplates(dir), QStringList({"ExtrasD.rtf", "ExtrasC.rtf"}));
    EXPECT_EQ(readFile(at("ExtrasC.rtf")), TemplateBytes("ExtrasC"));
    EXPECT_EQ(readFile(at("ExtrasD.rtf")), TemplateBytes("ExtrasD"));
}

TEST_F(TemplateStoreTest, AFileThatCannotBeWrittenEndsTheRunQuietly) {
    // A link to a folder that does not exist: the name is taken but nothing can be
    // written through it.
    ASSERT_TRUE(QFile::link(dir + "/no/such/folder/x", at("Anexa23.rtf")));
    // The export stops quietly at the first file it cannot write. It returns the names written
    // before Anexa23.rtf and writes nothing after it, so Anexa24.rtf is absent. Extracting that
    // one template directly throws instead.
    QStringList written;
    EXPECT_NO_THROW(written = ExportTemplates(dir));
    EXPECT_EQ(written, kDataFolderOrder.mid(0, kDataFolderOrder.indexOf("Anexa23.rtf")));
    EXPECT_FALSE(QFileInfo::exists(at("Anexa24.rtf")));
    EXPECT_THROW(ExtractTemplate("Anexa23", "MODEL", at("Anexa23.rtf")), TemplateError);

    // With the link gone, the next export writes Anexa23.rtf and every file after it; the earlier
    // ones are already present.
    QFile::remove(at("Anexa23.rtf"));
    EXPECT_EQ(ExportTemplates(dir), kDataFolderOrder.mid(kDataFolderOrder.indexOf("Anexa23.rtf")));
}

// A template found under another spelling of its name is the office's copy: it is
// never written again beside it.
TEST_F(TemplateStoreTest, TemplatesAreFoundWhateverTheLetterCase) {
    ExportTemplates(dir);
    // Copies under other letter cases count as present: nothing is written, ExtractTemplate
    // declines to add ExtrasN.rtf beside EXTRASN.RTF, and extrasd.rtf keeps ExtrasC.rtf from being
    // renewed.
    ASSERT_TRUE(QFile::rename(at("ExtrasN.rtf"), at("EXTRASN.RTF")));
    ASSERT_TRUE(QFile::rename(at("ExtrasD.rtf"), at("extrasd.rtf")));
    writeFile(at("EXTRASN.RTF"), "edited");
    writeFile(at("ExtrasC.rtf"), "edited");
    EXPECT_EQ(ExportTemplates(dir), QStringList());
    EXPECT_FALSE(ExtractTemplate("ExtrasN", "MODEL", at("ExtrasN.rtf")));
    EXPECT_FALSE(QFileInfo::exists(at("ExtrasN.rtf")));
    EXPECT_EQ(readFile(at("ExtrasC.rtf")), "edited");  // the death extract is there: no renewal
}

// A process that dies while writing a template (here: stopped by the system at a
// file-size limit) leaves no half template under its name; the next start writes it
// whole.
TEST_F(TemplateStoreTest, ExtractionCutShortLeavesNoHalfTemplate) {
    // The carried template must be larger than 4096 bytes, well past the 2048-byte file-size limit
    // set in the child, so the limit cuts the write short.
    const QByteArray carried = TemplateBytes("ExtrasN");
    ASSERT_GT(carried.size(), 4096);
    // The extraction runs in a child process, so the system can stop it mid-write without ending
    // the test itself.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A zero core-size limit keeps the stopped child from leaving a core file. Writing past
        // the file-size limit stops it through the default action of SIGXFSZ.
        const struct rlimit noCore {0, 0}, small {2048, 2048};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &small);
        // catch(...) covers an extraction that reports the failed write by throwing. _exit then
        // ends the child without running destructors, so the child's copies of the temporary
        // folders are not removed and no test code runs on in it.
        try {
            ExtractTemplate("ExtrasN", "MODEL", at("ExtrasN.rtf"));
        } catch (...) {
        }
        ::_exit(0);
    }
    // The parent waits for the child however it ended. Afterwards no file may stand under the
    // template's name, and a new extraction writes it whole.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(QFileInfo::exists(at("ExtrasN.rtf")));
    EXPECT_TRUE(ExtractTemplate("ExtrasN", "MODEL", at("ExtrasN.rtf")));
    EXPECT_EQ(readFile(at("ExtrasN.rtf")), carried);
}

// ---------------------------------------------------------------- administration menu

TEST_F(TemplateStoreTest, ResetPutsBackTheInitialVersionOfEveryResettableEntry) {
    // Every menu entry that can be reset lives in the data folder. Its file is edited, one Yes
    // answer is queued for the confirmation, and after RefaModele the file holds the carried
    // resource again.
    ExportTemplates(dir);
    ScriptedUi ui;
    for (const TemplateMenuEntry& entry : TemplateMenuEntries()) {
        if (!entry.reset) continue;
        SCOPED_TRACE(entry.path.join(" > ").toStdString());
        ASSERT_EQ(entry.place, TemplateMenuEntry::DataFolder);
        const QString file = TemplateMenuFile(entry);
        writeFile(file, "edited");
        ui.mesajAnswers = {mrYes};
        RefaModele(entry);
        EXPECT_EQ(readFile(file), TemplateBytes(entry.resource));
    }
    // The first two messages are the confirmation question and the information that follows a
    // reset.
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, "Refacere original");
    EXPECT_EQ(ui.messages[0].text, "Doriti sa puneti la loc modelul original?");
    EXPECT_EQ(ui.messages[0].kind, mkConfirmation);
    EXPECT_EQ(ui.messages[1].title, "Reinitializare Model");
    EXPECT_EQ(ui.messages[1].text, "\rModelul a fost resetat.");
    EXPECT_EQ(ui.messages[1].kind, mkInformation);
}

TEST_F(TemplateStoreTest, ResetRefusedOrEditMissingChangesNothing) {
    ExportTemplates(dir);
    // The menu entry whose file is ExtrasN.rtf; if several match, the loop keeps the last one.
    const TemplateMenuEntry* extras = nullptr;
    for (const TemplateMenuEntry& e : TemplateMenuEntries())
        if (e.file == "ExtrasN.rtf") extras = &e;
    ASSERT_NE(extras, nullptr);

    ScriptedUi ui;
    writeFile(at("ExtrasN.rtf"), "edited");
    // A No answer leaves the edit in place and shows only the question.
    ui.mesajAnswers = {mrNo};
    RefaModele(*extras);
    EXPECT_EQ(readFile(at("ExtrasN.rtf")), "edited");
    EXPECT_EQ(ui.messages.size(), 1u);

    // EditModele opens the template through the desktop seam, but only while the file exists.
    EditModele(*extras);
    EXPECT_EQ(ui.opened, QStringList({at("ExtrasN.rtf")}));
    QFile::remove(at("ExtrasN.rtf"));
    EditModele(*extras);
    EXPECT_EQ(ui.opened.size(), 1);
}

// A reset that cannot put the initial version in place says so and leaves the
// administrator's template as it was.
TEST_F(TemplateStoreTest, AResetThatFailsIsReported) {
    ExportTemplates(dir);
    const TemplateMenuEntry* extras = nullptr;
    for (const TemplateMenuEntry& e : TemplateMenuEntries())
        if (e.file == "ExtrasN.rtf") extras = &e;
    ASSERT_NE(extras, nullptr);
    writeFile(at("ExtrasN.rtf"), "edited");

    // Open in the word processor; and a name the system cannot replace (a folder).
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "open");
        ScriptedUi ui;
        // In the folder round, the file is replaced by a folder of that name; in the open round, a
        // lock file beside it marks it as held.
        if (folder) {
            QFile::remove(at("ExtrasN.rtf"));
            ASSERT_TRUE(QDir().mkpath(at("ExtrasN.rtf/x")));
        } else {
            writeFile(at(".~lock.ExtrasN.rtf#"), "lock");
        }
        ui.mesajAnswers = {mrYes};
        RefaModele(*extras);
        // Either way the name keeps what it had, and the second message is an error.
        if (folder)
            EXPECT_TRUE(QFileInfo(at("ExtrasN.rtf/x")).isDir());
        else
            EXPECT_EQ(readFile(at("ExtrasN.rtf")), "edited");
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[1].title, "Refacere original");
        EXPECT_EQ(ui.messages[1].kind, mkError);
        EXPECT_TRUE(ui.messages[1].text.startsWith("Modelul nu a fost resetat.")) << ui.messages[1].text.toStdString();
        // The lock is removed so it does not carry into the folder round.
        QFile::remove(at(".~lock.ExtrasN.rtf#"));
    }
}

TEST_F(TemplateStoreTest, InstalledTemplatesAreCopiedOnceToTheWorkingFolder) {
    // AnexeFile copies program/Anexe/<name> into the application folder's Anexe on the first call
    // and returns that copy's path. Later calls return the same path without copying again, so the
    // edit survives a newer installed file. For a name that is not installed, it returns the path
    // without creating a file.
    QTemporaryDir program;
    QDir(program.path()).mkpath("Anexe");
    writeFile(program.path() + "/Anexe/inhumare.rtf", "installed");
    const QString own = app.path() + "/Anexe/inhumare.rtf";

    EXPECT_EQ(AnexeFile("inhumare.rtf", program.path()), own);
    EXPECT_EQ(readFile(own), "installed");
    writeFile(own, "edited");
    writeFile(program.path() + "/Anexe/inhumare.rtf", "newer");
    EXPECT_EQ(AnexeFile("inhumare.rtf", program.path()), own);
    EXPECT_EQ(readFile(own), "edited");

    EXPECT_EQ(AnexeFile("refrectif.rtf", program.path()), app.path() + "/Anexe/refrectif.rtf");
    EXPECT_FALSE(QFileInfo::exists(app.path() + "/Anexe/refrectif.rtf"));
}

// ---------------------------------------------------------------- RTF templates

namespace {

// Names for from to to inclusive; seq(".", 0, 2, ".") gives .0., .1. and .2..
QStringList seq(const char* before, int from, int to, const char* after) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QString::fromLatin1(before) + QString::number(i) + QString::fromLatin1(after);
    return out;
}

// The cells of a personal numeric code: a backquote and a capital letter each.
QStringList cnpCells(char first, char last) {
    QStringList out;
    // cnpCells('A', 'C') gives `A, `B and `C.
    for (char c = first; c <= last; ++c) out << QStringLiteral("`") + QLatin1Char(c);
    return out;
}

// Splits on spaces and skips empty parts, so repeated or trailing spaces add no empty name.
QStringList words(const char* text) { return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts); }

struct RtfTemplate {
    const char* name;           // the template, or the installed file in Anexe
    QStringList placeholders;   // as written: capitals make the filler raise the value
    QString repeated = {};      // a placeholder whose line is written once per value
    // installed marks a file read from the source tree's anexe folder rather than from the carried
    // resources.
    bool installed = false;
};

// Built once, on the first call. For the bulletin forms, the front and back ranges together make
// the both-sides form: .0. to .58. plus .59. to .138. give StatNasV12's .0. to .138.. StatCas2
// starts at .59., so StatCas12 has no boxes .34. to .58..
const std::vector<RtfTemplate>& rtfTemplates() {
    static const std::vector<RtfTemplate> all = {
        {"AdresaT", words("[JUDET] [NRDOS] [DinData] [PRIMDEST] [JUDDEST] [AdrNr] [AdrData] [tip] [CNR] [ElibDe] "
                          "[Nume_P] [Solic] [SolLoc] [SolStr] [SolNr] [SolBl] [SolSc] [SolEt] [SolAp] [Spc]")},
        {"Anexa23", words("[NUME] [CNP] [DomLoc] [DomJud] [Adresa] [DataDec] [NRACT] [DecLoc] [DecJud]")},
        {"Anexa24", words("[Judet] [LOCALIT] [NUME] [CNP] [DomLoc] [DomJud] [Adresa] [DataDec] [NRACT] [DecLoc] "
                          "[DecJud]")},
        {"Anexa55", words("[CNP] [NUME] [PRENUME] [SM] [SF] [AN] [LN] [ZN] [CR] [Cetatenie] [LOCN] [JUDN] "
                          "[Domiciliu] [ACTNR] [ACTDATA] [LOCALITATEA] [JUDA] [CS] [CNR] [CDATA] [InchLoc] [InchAn] "
                          "[InchLuna] [InchZi] [NUMEF]")},
        {"Comunicare", words("[JUDET] [CONSILIUL] [NR] [DATA] [TIPCONSILIU] [CONSILIUDEST] [JUDETDEST] [tipact] "
                             "[Nume] [CNP] [tipfiu] [Tata] [Mama] [Primaria] [NrAct] [DataAct] [Mentiunea] [Nr] "
                             "[Data]")},
        {"ExtrasC", words("[PRIMARIA] [JUDET] [Primaria] [CodOp] [NR] [DATA] [CATRE] [NUMEPEL] [NUMEPEA] [NUMEEL] "
                          "[NUMEEA] [PRENUMEEL] [PRENUMEEA] [ANA] [lunaa] [ZIUAA] [ANB] [lunab] [ZIUAB] [LOCA] "
                          "[LOCB] [JUDA] [JUDB] [NUMEAT] [NUMEBT] [PRENUMEAT] [PRENUMEBT] [NUMEAM] [NUMEBM] "
                          "[PRENUMEAM] [PRENUMEBM] [LOCCAS] [ANC] [lunac] [ZIUAC] [NrAct] [AnAct] [LunaAct] "
                          "[ZiuaAct] [LOCINREG] [NUMESOT] [NUMESOTIE] [Mentiune] [OFITER]") +
                        cnpCells('A', 'Z'),
         "[Mentiune]"},
        {"ExtrasCM", words("[Serviciu] [Mentiune] [FPRENUME] [MPRENUME] [FNUMEF] [MNUMEF] [MLOC] [FLOC] [FNUME] "
                           "[MNUME] [CLOC] [NR]") +
                         seq("[", 1, 8, "]") + seq("[M", 1, 8, "]") + seq("[F", 1, 8, "]")},
        {"ExtrasD", words("[PRIMARIA] [JUDET] [Primaria] [CodOp] [NR] [DATA] [CATRE] [DATAIN] [NUMEP] [NUME] "
                          "[PRENUME] [ANUL] [luna] [ZIUA] [LOCN] [SEX] [CETATENIE] [NATIONALITATE] [DOMLOC] "
                          "[ADRLOC] [JUDLOC] [ANDEC] [lunadec] [ZIUADEC] [LOCDEC] [JUDDEC] [CauzaDEC] [TNUME] "
                          "[MNUME] [TPRENUME] [MPRENUME] [NrAct] [AnAct] [LunaAct] [ZiuaAct] [LOCINREG] [Mentiune] "
                          "[OFITER]") +
                        cnpCells('A', 'M'),
         "[Mentiune]"},
        {"ExtrasDM", words("[Serviciu] [TPRENUME] [TNUME] [NLOC] [DLOC] [NR] [MPRENUME] [MNUME] [SEX] [NUME] "
                           "[PRENUME]") +
                         seq("[N", 1, 8, "]") + seq("[", 1, 8, "]") + seq(".", 1, 8, ".")},
        {"ExtrasN", words("[PRIMARIA] [JUDET] [Primaria] [CodOp] [NROUT] [DATAOUT] [CATRE] [DATAIN] [NUMEP] [NUME] "
                          "[PRENUME] [ANUL] [luna] [ZIUA] [DOMLOC] [JUDLOC] [SEX] [CETATENIE] [NATIONALITATE] "
                          "[TNUME] [MNUME] [TPRENUME] [MPRENUME] [NrAct] [AnAct] [LunaAct] [ZiuaAct] [LOCINREG] "
                          "[Mentiune] [OFITER]") +
                        cnpCells('A', 'M'),
         "[Mentiune]"},
        {"ExtrasNM", words("[Serviciu] [MPRENUME] [TPRENUME] [Mentiune] [MNUME] [TNUME] [CLOC] [NR] [CSEX] [CNUME] "
                           "[CPRENUME]") +
                         seq("[", 1, 8, "]") + seq(".", 1, 8, ".")},
        {"Mentiuni", words("[Mentiuni]")},
        {"Publicatie", words("[Primaria] [Data] [NRACT] [DATAACT] [NumeEl] [AniEl] [DomEl] [JudEl] [NumeEa] [AniEa] "
                             "[DomEa] [JudEa] [Ofiter]")},
        {"inhumare.rtf", words("[PRIMARIA] [NR] [DATA] [LADATA] [ACTNR] [NUMEP] [DATADEC] [LOCDOM] [JUDET]"), {},
         true},
        // The act kind and the corrected entries are printed as the report writes them.
        {"refrectif.rtf", words("[CONSILIU] [JUDETUL] [PRIMARIA] [NRADR] [DATAADR] [TipAct] [NRACT] [DATAACT] "
                                "[NUME] [Rectificare]"),
         "[Rectificare]", true},
        // The bulletin forms: the front side holds the first run of box numbers, the
        // back side the rest, both sides all of them once.
        {"StatNasV1", seq(".", 0, 58, ".")},
        {"StatNasV2", seq(".", 59, 138, ".")},
        {"StatNasV12", seq(".", 0, 138, ".")},
        {"StatNasM1", seq(".", 0, 33, ".")},
        {"StatNasM2", seq(".", 34, 76, ".")},
        {"StatNasM12", seq(".", 0, 76, ".")},
        {"StatCas1", seq(".", 0, 33, ".")},
        {"StatCas2", seq(".", 59, 107, ".")},
        {"StatCas12", seq(".", 0, 33, ".") + seq(".", 59, 107, ".")},
        {"StatDec1", seq(".", 0, 53, ".")},
        {"StatDec2", seq(".", 54, 99, ".")},
        {"StatDec12", seq(".", 0, 99, ".")},
    };
    return all;
}

// Installed annexes are read from the source tree relative to the test data folder; the others
// come from the carried resources.
QByteArray rtfBytes(const RtfTemplate& t) {
    if (!t.installed) return TemplateBytes(t.name);
    return readFile(QDir::cleanPath(QStringLiteral(ORVELIN_TEST_DATA "/../../src/templates/anexe/") + t.name));
}

// What the filler relies on: one outer group opened by "{\rtf1" and closed by the
// last line, a header that ends at the first "\pard", short CR LF lines, Romanian
// letters as code page 1250 escapes, no marker byte (\'aa) that the filler would
// strip, and no escaped braces (the filler counts every brace of a line).
void expectFillable(const QString& name, const QByteArray& bytes) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
    EXPECT_TRUE(bytes.contains("\\ansicpg1250"));
    EXPECT_TRUE(bytes.contains("\\pard"));
    EXPECT_FALSE(bytes.contains("\\'aa"));
    EXPECT_FALSE(bytes.contains("\\{") || bytes.contains("\\}"));
    // Every byte must be below 0x80, so Romanian letters can appear only as escapes.
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    EXPECT_TRUE(bytes.endsWith("}\r\n"));
    EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\n'));
    // The final CR LF is cut off before splitting on LF, so each line keeps its CR, and the
    // 161-character limit counts that CR.
    const QList<QByteArray> lines = bytes.left(bytes.size() - 2).split('\n');
    int depth = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 161) << "line " << i + 1;
        // The running brace balance must stay above zero on every line but the last, where it
        // returns to zero, so the outer group closes only on the last line.
        depth += static_cast<int>(lines[i].count('{') - lines[i].count('}'));
        if (i + 1 < lines.size()) {
            EXPECT_GT(depth, 0) << "the document closes at line " << i + 1;
        }
    }
    EXPECT_EQ(depth, 0);
}

// True when the placeholder's bytes appear within one LF-separated line, so a placeholder broken
// by a line break is not found.
bool onOneLine(const QByteArray& bytes, const QString& placeholder) {
    for (const QByteArray& line : bytes.split('\n'))
        if (line.contains(placeholder.toLatin1())) return true;
    return false;
}

}  // namespace

TEST(TemplateContentTest, RtfTemplatesAreWordProcessorFilesWithTheirPlaceholders) {
    for (const RtfTemplate& t : rtfTemplates()) {
        const QByteArray bytes = rtfBytes(t);
        expectFillable(t.name, bytes);
        for (const QString& p : t.placeholders)
            EXPECT_TRUE(onOneLine(bytes, p)) << t.name << " lacks " << p.toStdString();
        // No stray slot or code cell that the filler would take for a placeholder.
        const QString text = QString::fromLatin1(bytes);
        // Any .N. pattern in the file must be a listed placeholder.
        QRegularExpressionMatchIterator found = QRegularExpression(R"(\.\d+\.)").globalMatch(text);
        while (found.hasNext()) {
            const QString slot = found.next().captured();
            EXPECT_TRUE(t.placeholders.contains(slot)) << t.name << ": " << slot.toStdString();
        }
        // The count of backquotes in the file must equal the count of listed code cells, so no
        // backquote stands outside a cell.
        const auto backquotes = std::count_if(t.placeholders.begin(), t.placeholders.end(),
                                              [](const QString& p) { return p.startsWith(u'`'); });
        EXPECT_EQ(bytes.count('`'), backquotes) << t.name;
    }
}

// Each template is written to the same model.rtf and filled into the same out.rtf inside one
// temporary folder, each run overwriting the last.
TEST(TemplateContentTest, FillerReplacesEveryPlaceholder) {
    QTemporaryDir work;
    for (const RtfTemplate& t : rtfTemplates()) {
        SCOPED_TRACE(t.name);
        const QString model = work.path() + "/model.rtf";
        writeFile(model, rtfBytes(t));
        TRTFReplace rtf;
        rtf.RTFSursa = model;
        rtf.RTFDest = work.path() + "/out.rtf";
        ASSERT_TRUE(rtf.BeginDocument(true));
        // One value per placeholder (the filler matches without regard to case);
        // the repeated one gets two, which must land in two paragraphs.
        std::set<QString> added;
        QStringList values;
        QByteArray firstOfList;
        for (const QString& p : t.placeholders) {
            // Placeholders differing only in case share one value, so ExtrasC's [PRIMARIA] and
            // [Primaria] get a single entry.
            if (!added.insert(p.toUpper()).second) continue;
            // The values V000W, V001W and so on are already capitals, so a raising placeholder
            // leaves them as written, and each one can be searched for in the output.
            const QString value = QStringLiteral("V%1W").arg(values.size(), 3, 10, QLatin1Char('0'));
            rtf.AddValue(p, value);
            values << value;
            // The repeated placeholder gets a second value, R2W. The first value is kept so its
            // line can be found.
            if (p == t.repeated) {
                firstOfList = value.toLatin1();
                rtf.AddValue(p, QStringLiteral("R2W"));
            }
        }
        rtf.AppendBody(1);
        rtf.EndDocument();
        const QByteArray out = readFile(rtf.RTFDest);
        // No placeholder may remain in any letter case, and every value must be in the output.
        for (const QString& p : t.placeholders)
            EXPECT_FALSE(QString::fromLatin1(out).contains(p, Qt::CaseInsensitive)) << p.toStdString();
        for (const QString& v : values) EXPECT_TRUE(out.contains(v.toLatin1())) << v.toStdString();
        // Exactly two output lines may hold the list's values, with the first value first, and
        // each must be a whole paragraph from \pard to \par. Trimming removes the CR.
        if (!t.repeated.isEmpty()) {
            QList<QByteArray> listLines;
            for (const QByteArray& line : out.split('\n'))
                if (line.contains(firstOfList) || line.contains("R2W")) listLines << line.trimmed();
            ASSERT_EQ(listLines.size(), 2);
            EXPECT_TRUE(listLines[0].contains(firstOfList) && listLines[1].contains("R2W"));
            for (const QByteArray& line : listLines)
                EXPECT_TRUE(line.startsWith("\\pard") && line.endsWith("\\par")) << line.toStdString();
        }
    }
}

// ---------------------------------------------------------------- mention models

TEST(TemplateContentTest, MentionModelsAreSixtySixWindows1250Lines) {
    const QByteArray bytes = TemplateBytes("MentiuniT");
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\n'));
    // Decoded as Windows-1250; a word with ă reads correctly only in that code page.
    const QString text = QString::fromStdString(dbase::fromCp1250(bytes.toStdString()));
    EXPECT_TRUE(text.contains(QStringLiteral("căsătorie")));  // the code page is Windows-1250
    // The final CR LF is dropped before splitting, so no empty last line is counted.
    const QStringList lines = text.left(text.size() - 2).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 66);
    std::map<QChar, int> perRegister;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        // Each line opens with a register letter (N, C, D or X), a spaced dash and text. The four
        // characters of that opening are left out of the 508-character limit.
        EXPECT_TRUE(QRegularExpression(R"(^[NCDX] - \S)").match(line).hasMatch());
        EXPECT_GT(line.size(), 10);
        EXPECT_LE(line.size() - 4, 508);  // LIN1 and LIN2 together
        EXPECT_TRUE(line.contains(QStringLiteral("...")));
        EXPECT_FALSE(line.contains(u'"'));
        ++perRegister[line[0]];
    }
    // 11 + 11 + 4 + 40 = 66, so these counts cover every line.
    EXPECT_EQ(perRegister, (std::map<QChar, int>{{'N', 11}, {'C', 11}, {'D', 4}, {'X', 40}}));
}

// ---------------------------------------------------------------- statistics office skeletons

namespace {

// The expected shape of one empty table: its header length and record length in bytes, and its
// field list.
struct Skeleton {
    const char* resource;
    int headerLength, recordLength;
    const char* fields;  // name type width offset, as the statistics office lays them out
};

// clang-format off
const Skeleton kSkeletons[] = {
    {"StatNasVDBF", 2728, 238, R"(
AN N 4 1  LUNA N 2 5  NRBUL N 5 7  JUDET_I N 2 12  SECTOR_I N 1 14  LOCA_I N 6 15
MEDIU_I N 1 21  DATA_I D 8 22  NRACT_I N 5 30  ACT_I N 1 35  CNP N 13 36  SEX N 1 49
DATAN D 8 50  LOCN N 1 58  ASISTN N 1 59  DURATAS N 2 60  GRAMEN N 4 62  FELN N 1 66
SITJUR N 1 67  CET N 3 68  NAT N 4 71  TARA N 3 75  DATAN_M D 8 78  VNASCA_M N 3 86
VNASCL_M N 2 89  VNASCZ_M N 2 91  TARA_M N 3 93  CET_M N 3 96  ACTIV_M N 1 99  SCOALA_M N 2 100
TARAD_ARH N 3 102  JUDD_ARH N 2 105  LOCAD_ARH N 6 107  MEDIUD_ARH N 1 113  TARA_MD N 3 114  JUDD_M N 2 117
LOCAD_M N 6 119  SATD_M N 6 125  MEDIUD_M N 1 131  DOM_M N 1 132  TARA_MR N 3 133  JUDD_MR N 2 136
LOCAD_MR N 6 138  SATD_MR N 6 144  MEDIUD_MR N 1 150  STCIV_M N 1 151  DATAC_M D 8 152  VCASA_M N 3 160
VCASL_M N 2 163  VCASZ_M N 2 165  NRN_M N 2 167  NRNV_M N 2 169  NRNM_M N 2 171  NRCV_M N 2 173
DATAN_T D 8 175  VNASCA_T N 3 183  VNASCL_T N 2 186  VNASCZ_T N 2 188  ACTIV_T N 1 190  R N 1 191
CPE N 1 192  CPE_LUNA N 1 193  VCASA_T N 3 194  VCASL_T N 2 197  VCASZ_T N 2 199  TARA_T N 3 201
JUDD_T N 2 204  LOCAD_T N 6 206  SATD_T N 6 212  MEDIUD_T N 1 218  DOM_T N 1 219  TARA_TR N 3 220
JUDD_TR N 2 223  LOCAD_TR N 6 225  SATD_TR N 6 231  MEDIUD_TR N 1 237
)"},
    {"StatNasMDBF", 1832, 145, R"(
AN N 4 1  LUNA N 2 5  NRBUL N 5 7  JUDET_I N 2 12  SECTOR_I N 1 14  LOCA_I N 6 15
MEDIU_I N 1 21  DATA_I D 8 22  NRACT_I N 5 30  SEX N 2 35  DATAN D 8 37  LOCN N 1 45
ASISTN N 1 46  DURATAS N 2 47  GRAMEN N 4 49  FELN N 1 53  SITJUR N 1 54  CAUZAM_F C 4 55
CAUZAM_F_N N 6 59  CAUZAM_M C 4 65  CAUZAM_M_N N 6 69  DATAN_M D 8 75  VNASCA_M N 3 83  VNASCL_M N 2 86
VNASCZ_M N 2 88  ACTIV_M N 1 90  SCOALA_M N 2 91  TARA_M N 3 93  JUDD_M N 2 96  LOCAD_M N 6 98
MEDIUD_M N 1 104  DOM_M N 1 105  TARA_MR N 3 106  JUDD_MR N 2 109  LOCAD_MR N 6 111  MEDIUD_MR N 1 117
STCIV_M N 1 118  DATAC_M D 8 119  VCASA_M N 3 127  VCASL_M N 2 130  VCASZ_M N 2 132  NRN_M N 2 134
NRNV_M N 2 136  NRNM_M N 2 138  NRCV_M N 2 140  R N 1 142  CPE N 1 143  CPE_LUNA N 1 144
)"},
    {"StatCasDBF", 1320, 116, R"(
AN N 4 1  LUNA N 2 5  NRBUL N 5 7  JUDET_I N 2 12  SECTOR_I N 1 14  LOCA_I N 6 15
MEDIU_I N 1 21  DATA_I D 8 22  NRACT_I N 5 30  CNP_M N 13 35  CNP_F N 13 48  DATAN_M D 8 61
VCASA_M N 3 69  VCASL_M N 2 72  VCASZ_M N 2 74  DATAN_F D 8 76  VCASA_F N 3 84  VCASL_F N 2 87
VCASZ_F N 2 89  STCIV_M N 1 91  STCIV_F N 1 92  NRCAS_M N 1 93  NRCAS_F N 1 94  ACTIV_M N 1 95
ACTIV_F N 1 96  SCOALA_M N 2 97  SCOALA_F N 2 99  CET_M N 3 101  CET_F N 3 104  NAT_M N 4 107
NAT_F N 4 111  R N 1 115
)"},
    {"StatDecDBF", 2024, 190, R"(
AN N 4 1  LUNA N 2 5  NRBUL N 5 7  JUDET_I N 2 12  SECTOR_I N 1 14  LOCA_I N 6 15
MEDIU_I N 1 21  DATA_I D 8 22  NRACT_I N 5 30  ACT_I N 1 35  CNP N 13 36  SEX N 1 49
NRNV N 2 50  DATAD D 8 52  DATAN D 8 60  VDECA N 3 68  VDECL N 2 71  VDECZ N 2 73
STCIV N 1 75  DATAN_S D 8 76  VDECA_S N 3 84  VDECL_S N 2 87  VDECZ_S N 2 89  ACTIV N 1 91
SCOALA N 2 92  CET N 3 94  NAT N 4 97  TARAD_ARH N 3 101  JUDD_ARH N 2 104  LOCAD_ARH N 6 106
MEDIUD_ARH N 1 112  TARAD_D N 3 113  JUDD N 2 116  LOCAD N 6 118  SATD N 6 124  MEDIUD N 1 130
DOM N 1 131  TARAD_R N 3 132  JUDD_R N 2 135  LOCAD_R N 6 137  SATD_R N 6 143  MEDIUD_R N 1 149
LOCD N 1 150  TARAD N 3 151  TARA N 3 154  CAUZAI_1 C 4 157  CAUZAI_1_N N 6 161  CAUZAE C 4 167
CAUZAE_N N 6 171  CAUZAI_2 C 4 177  CAUZAI_2_N N 6 181  R N 1 187  FELDECES N 1 188  AUTOPSIE N 1 189
)"},
};
// clang-format on

int le(const QByteArray& b, int at, int bytes) {
    // Reads the given number of bytes at at as an unsigned little-endian number, last byte most
    // significant: the bytes A8 0A give 0x0AA8, which is 2728.
    int v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v * 256 + static_cast<unsigned char>(b[at + i]);
    return v;
}

// True when every byte in [from, to) is zero; an empty range gives true.
bool allZero(const QByteArray& b, int from, int to) {
    for (int i = from; i < to; ++i)
        if (b[i] != 0) return false;
    return true;
}

}  // namespace

TEST(TemplateContentTest, SkeletonsAreTheStatisticsOfficesEmptyTables) {
    for (const Skeleton& s : kSkeletons) {
        SCOPED_TRACE(s.resource);
        const QByteArray b = TemplateBytes(s.resource);
        ASSERT_EQ(b.size(), s.headerLength);  // no records and no end-of-file byte
        EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x30);
        EXPECT_EQ(b.mid(1, 3), QByteArray("\x0f\x02\x05", 3));
        // A zero four-byte value sits at offset 4, and the header and record lengths sit at
        // offsets 8 and 10 as two-byte little-endian numbers.
        EXPECT_EQ(le(b, 4, 4), 0);
        EXPECT_EQ(le(b, 8, 2), s.headerLength);
        EXPECT_EQ(le(b, 10, 2), s.recordLength);
        // Offsets 12 to 28 and 30 to 31 are zero, with a fixed byte at offset 29.
        EXPECT_TRUE(allZero(b, 12, 29));
        EXPECT_EQ(b[29], 0x03);
        EXPECT_TRUE(allZero(b, 30, 32));

        // The field list splits into groups of four: name, type, width and offset.
        const QStringList f = QString::fromLatin1(s.fields).split(QRegularExpression(R"(\s+)"), Qt::SkipEmptyParts);
        ASSERT_EQ(f.size() % 4, 0);
        const int count = static_cast<int>(f.size() / 4);
        // The header is 32 bytes, plus 32 per field, one terminator byte and 263 more. For
        // StatNasVDBF's 76 fields that gives 32 + 2432 + 1 + 263 = 2728. Its last field,
        // MEDIUD_TR, at offset 237 with width 1, ends exactly at the record length 238.
        ASSERT_EQ(32 + 32 * count + 1 + 263, s.headerLength);
        for (int i = 0; i < count; ++i) {
            // Each field descriptor holds the name NUL-padded to 11 bytes, the type letter at 11,
            // the offset as a four-byte little-endian number at 12, and the width as one byte at
            // 16.
            const int at = 32 + 32 * i;
            SCOPED_TRACE(f[4 * i].toStdString());
            EXPECT_EQ(QByteArray(b.constData() + at, 11), f[4 * i].toLatin1().leftJustified(11, '\0'));
            EXPECT_EQ(QChar::fromLatin1(b[at + 11]), f[4 * i + 1][0]);
            EXPECT_EQ(le(b, at + 12, 4), f[4 * i + 3].toInt());
            EXPECT_EQ(static_cast<unsigned char>(b[at + 16]), f[4 * i + 2].toInt());
            EXPECT_TRUE(allZero(b, at + 17, at + 32));  // decimals, flags and the reserved bytes
        }
        // After the last descriptor comes byte 0x0D, then zeros to the end of the header.
        EXPECT_EQ(b[32 + 32 * count], 0x0D);
        EXPECT_TRUE(allZero(b, 32 + 32 * count + 1, s.headerLength));
    }
}

// ---------------------------------------------------------------- workbooks

namespace {

struct Cell {
    QString text;   // a text cell's text
    QString value;  // a number cell's value as written
    // style is the cell's s attribute, an index into cellXfs; it is 0 when the attribute is
    // absent.
    int style = 0;
};

// ok is true only when all five parts were read and parsed. The style vectors are indexed by style
// number in cellXfs order, and formats maps each custom number-format id to its code.
struct Workbook {
    bool ok = false;
    std::map<std::pair<int, int>, Cell> cells;  // (row, column), both from 1
    std::vector<int> numFmtOfStyle, borderOfStyle;
    std::map<int, QString> formats;
};

// Splits a cell reference into (row, column): the capitals form a base-26 column with A as 1, so
// AB12 gives column 1 * 26 + 2 = 28 and row 12.
std::pair<int, int> position(const QString& ref) {
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isUpper()) col = col * 26 + (ref[i++].unicode() - 'A' + 1);
    return {ref.mid(i).toInt(), col};
}

Workbook readWorkbook(const QByteArray& bytes) {
    Workbook book;
    zip_error_t error;
    zip_error_init(&error);
    // The buffer source does not take ownership of the bytes (freep is 0), so the array must
    // outlive the archive, which is discarded before the function returns.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        // When opening fails, the source is still the caller's and is freed here; on success the
        // archive owns it.
        if (source) zip_source_free(source);
        return book;
    }
    // Reads a whole archive entry and parses it as XML. Returns false when the entry is missing,
    // shorter than its stated size or not well-formed.
    auto part = [&](const char* name, pugi::xml_document& doc) {
        zip_stat_t st;
        if (zip_stat(archive, name, 0, &st) != 0) return false;
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen(archive, name, 0);
        const bool read = f && zip_fread(f, data.data(), st.size) == static_cast<zip_int64_t>(st.size);
        if (f) zip_fclose(f);
        return read && doc.load_string(data.c_str());
    };
    pugi::xml_document types, workbook, sheet, strings, styles;
    // The workbook counts as read only when all five parts are present. The archive was opened
    // read-only and is discarded unchanged before the parsed parts are used.
    book.ok = part("[Content_Types].xml", types) && part("xl/workbook.xml", workbook) &&
              part("xl/worksheets/sheet1.xml", sheet) && part("xl/sharedStrings.xml", strings) &&
              part("xl/styles.xml", styles);
    zip_discard(archive);
    if (!book.ok) return book;

    std::vector<QString> shared;
    // Each shared string joins the text of all its t elements, so rich-text runs read as one
    // string.
    for (auto si : strings.child("sst").children("si")) {
        QString text;
        for (auto t : si.select_nodes(".//t")) text += QString::fromUtf8(t.node().text().get());
        shared.push_back(text);
    }
    for (auto row : sheet.child("worksheet").child("sheetData").children("row"))
        for (auto c : row.children("c")) {
            Cell cell;
            cell.style = c.attribute("s").as_int();
            const std::string type = c.attribute("t").value();
            // Type s holds an index into the shared strings, and inlineStr carries its text inside
            // the cell. Other types keep the v text as written, so a date cell shows its stored
            // number.
            if (type == "s") {
                cell.text = shared.at(c.child("v").text().as_uint());
            } else if (type == "inlineStr") {
                for (auto t : c.child("is").select_nodes(".//t")) cell.text += QString::fromUtf8(t.node().text().get());
            } else {
                cell.value = QString::fromUtf8(c.child("v").text().get());
            }
            book.cells[position(QString::fromLatin1(c.attribute("r").value()))] = cell;
        }
    // The number format and border of each cell style, in cellXfs order, matching the cells' style
    // numbers.
    for (auto xf : styles.child("styleSheet").child("cellXfs").children("xf")) {
        book.numFmtOfStyle.push_back(xf.attribute("numFmtId").as_int());
        book.borderOfStyle.push_back(xf.attribute("borderId").as_int());
    }
    // Only custom formats are listed; built-in ids have no entry here.
    for (auto nf : styles.child("styleSheet").child("numFmts").children("numFmt"))
        book.formats[nf.attribute("numFmtId").as_int()] = QString::fromUtf8(nf.attribute("formatCode").value());
    return book;
}

struct WorkbookTemplate {
    const char* name;
    // Texts that must appear somewhere in the workbook's cells, such as #PERIOADA.
    QStringList markers;
    QStringList columns;  // the caller's query columns in the list row
    QStringList dates;    // those among them that hold dates
    int fixedRow = 0;     // for the lists filled cell by cell: their first row ...
    int fixedColumns = 0; // ... and its columns
};

// Built once. The opis and centralizer marker sets are shared by several templates, and BordLiv
// and ListComC have a fixed row and no query columns.
const std::vector<WorkbookTemplate>& workbookTemplates() {
    static const QStringList opis = words("#CONSILIU [PERIOADA] [VOLUMUL]");
    static const QStringList centralizer = words("#CONSILIU #CENTRALIZATOR #PERIOADA");
    static const std::vector<WorkbookTemplate> all = {
        {"OpisNas", opis, words("NUMEX NR DINDATA"), words("DINDATA")},
        {"OpisCas", opis, words("NUME1 NUME2 NR"), {}},
        {"OpisDec", opis, words("NUMEX NR DINDATA"), words("DINDATA")},
        {"BordConst", words("#PERIOADA"), words("CCNR CCDATA CCLOC"), words("CCDATA")},
        {"BordCI", words("#PERIOADA #NRDATA #JUDET #LOCALIT"),
         words("NUME_P CNP BI NR DINDATA DECDATA DOMICIL CERTIF CAUZA"), words("DINDATA DECDATA")},
        {"BordLiv", words("#JUDETUL #LOCALIT #INTOCMIT #NRDATA #CATRE #DESPRE"), {}, {}, 16, 7},
        {"ListCom", words("[JUDET] [PRIMARIA] [ZI] [LUNA] [ANUL] [PERIOADA] [OFITER] [NRINTOC] [NRMOD]"),
         words("NUME_P SEX NR DINDATA DUPA15 RECUN CTARA OBS"), words("DINDATA")},
        {"ListComC", words("[JUDET] [PRIMARIA] [ZI] [LUNA] [ANUL] [PERIOADA] [OFITER]"), {}, {}, 13, 4},
        {"ListCas", words("#PERIOADA"), words("NR DINDATA FCNP FNUME FNUMEF FPRENUME MCNP MNUME MNUMEF MPRENUME"),
         words("DINDATA")},
        {"CenTrans", centralizer,
         words("NRDOS DINDATA TIP NUME_P ELIBDE CSERIA CNR PRIMDEST JUDDEST ADRNR ADRDATA SOLIC APROBAT"),
         words("DINDATA ADRDATA")},
        {"CenRectif", centralizer, words("NRADR DATAADR PRIMARIA TIPACT NRACT DINDATA NUME STATUT"),
         words("DATAADR DINDATA")},
        {"CenNasPS", words("#CONSILIU #PERIOADA"), words("NR DINDATA CNUMEP CCNP TNUMEP TCETAT MNUMEP MCETAT"),
         words("DINDATA")},
        {"CenCasMx", words("#CONSILIU #PERIOADA"), words("NR DINDATA MNUMEP MCNP MCETAT FNUMEP FCNP FCETAT"),
         words("DINDATA")},
        {"ModelNS", words("#PERIOADA"),
         words("VOLUM NR DINDATA CNUME CPRENUME CCNP CANUL CLUNA CZIUA CLOC CJUD CTARA CERTIFS CERTIFNR CERTIFDATA"),
         words("DINDATA CERTIFDATA")},
    };
    return all;
}

}  // namespace

TEST(TemplateContentTest, WorkbooksCarryTheirMarkersAndListRow) {
    for (const WorkbookTemplate& t : workbookTemplates()) {
        SCOPED_TRACE(t.name);
        const Workbook book = readWorkbook(TemplateBytes(t.name));
        ASSERT_TRUE(book.ok);
        // A cell is framed when its style exists and uses a border other than id 0.
        auto framed = [&](const Cell& c) {
            return c.style < static_cast<int>(book.borderOfStyle.size()) && book.borderOfStyle[c.style] != 0;
        };
        QStringList texts;
        std::vector<int> dbfRows;
        for (const auto& [pos, cell] : book.cells) {
            texts << cell.text;
            // Cells whose trimmed text is #DBF, in any letter case, mark the list row.
            if (cell.text.trimmed().toUpper() == "#DBF") dbfRows.push_back(pos.first);
        }
        for (const QString& marker : t.markers)
            EXPECT_TRUE(texts.join(u'\n').contains(marker)) << marker.toStdString();

        // Lists filled cell by cell have no #DBF row. Instead, each of the first fixedColumns
        // cells of fixedRow must be framed and empty, under a non-empty heading.
        if (t.fixedRow) {
            EXPECT_TRUE(dbfRows.empty());
            for (int col = 1; col <= t.fixedColumns; ++col) {
                const auto cell = book.cells.find({t.fixedRow, col});
                ASSERT_NE(cell, book.cells.end()) << "column " << col;
                EXPECT_TRUE(framed(cell->second));
                EXPECT_TRUE(cell->second.text.isEmpty());
                const auto heading = book.cells.find({t.fixedRow - 1, col});
                ASSERT_NE(heading, book.cells.end());
                EXPECT_FALSE(heading->second.text.isEmpty());
            }
            continue;
        }

        // Otherwise there must be exactly one list row, and its cells are keyed by their trimmed
        // capitals.
        ASSERT_EQ(dbfRows.size(), 1u);
        std::map<QString, Cell> row;
        for (const auto& [pos, cell] : book.cells)
            if (pos.first == dbfRows[0] && !cell.text.isEmpty()) row[cell.text.trimmed().toUpper()] = cell;
        QStringList wanted = t.columns;
        wanted << "%NRCRT";
        for (const QString& column : wanted) {
            // Query columns appear as #NAME, while %NRCRT stands as written.
            const QString key = column.startsWith(u'%') ? column : "#" + column;
            ASSERT_TRUE(row.count(key)) << key.toStdString();
            EXPECT_TRUE(framed(row[key])) << key.toStdString();
            const int format = book.numFmtOfStyle.at(row[key].style);
            // A column counts as a date when its custom number format contains yyyy, and that must
            // match the template's list of date columns.
            const bool isDate = book.formats.count(format) && book.formats.at(format).contains("yyyy");
            EXPECT_EQ(isDate, t.dates.contains(column)) << key.toStdString();
        }
        // The row holds the wanted cells plus the #DBF cell itself. OpisCas wants NUME1, NUME2, NR
        // and %NRCRT, so it has five cells.
        EXPECT_EQ(row.size(), static_cast<size_t>(wanted.size()) + 1) << "a list row cell names no query column";
    }
}

TEST(TemplateContentTest, ListEngineFillsEveryWorkbookTemplate) {
    QTemporaryDir work;
    for (const WorkbookTemplate& t : workbookTemplates()) {
        // Lists filled cell by cell are not filled from a query, so they are skipped here.
        if (t.fixedRow) continue;
        SCOPED_TRACE(t.name);
        const QString path = work.path() + "/" + t.name + ".xlsx";
        writeFile(path, TemplateBytes(t.name));
        TExportXLSModel list;
        ASSERT_TRUE(list.OpenTemplate(path));
        for (const QString& marker : t.markers) list.ReplaceMarker(marker, QStringLiteral("VALOARE"));
        dbase::Rows rows;
        // Two query rows: date columns get 2010-01-01, and every other column gets T followed by
        // its name, such as TNR.
        for (const QString& column : t.columns) rows.columns.push_back(column.toStdString());
        for (int r = 0; r < 2; ++r) {
            std::vector<dbase::Value> row;
            for (const QString& column : t.columns)
                row.push_back(t.dates.contains(column) ? dbase::Value(std::string("2010-01-01"))
                                                       : dbase::Value("T" + column.toStdString()));
            rows.rows.push_back(row);
        }
        list.FillFromQuery(rows);
        // The filled workbook is saved and read back through readWorkbook.
        list.XCell.save(work.path() + "/filled.xlsx");

        const Workbook book = readWorkbook(readFile(work.path() + "/filled.xlsx"));
        ASSERT_TRUE(book.ok);
        std::map<QString, int> seen;
        int dates = 0;
        for (const auto& [pos, cell] : book.cells) {
            ++seen[cell.text];
            // 40179 is the day number a spreadsheet stores for 2010-01-01, so each such cell is a
            // filled date and must carry a custom number format.
            if (cell.value == "40179") {
                ++dates;
                EXPECT_TRUE(book.formats.count(book.numFmtOfStyle.at(cell.style)));
            }
            // No marker, list-row name or %NRCRT may be left in any cell text.
            EXPECT_FALSE(cell.text.contains(u'#') || cell.text.contains(u'%') || cell.text.contains(u'['))
                << cell.text.toStdString();
        }
        for (const QString& column : t.columns) {
            if (t.dates.contains(column)) continue;
            EXPECT_EQ(seen["T" + column], 2) << column.toStdString();
        }
        // Two rows times the number of date columns.
        EXPECT_EQ(dates, 2 * t.dates.size());
    }
}

// ---------------------------------------------------------------- a word processor and a spreadsheet program

TEST(TemplateContentTest, OfficeSuiteOpensAnRtfTemplateAndAWorkbook) {
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty()) GTEST_SKIP() << "soffice is not installed";
    QTemporaryDir work, profile;
    writeFile(work.path() + "/ExtrasN.rtf", TemplateBytes("ExtrasN"));
    writeFile(work.path() + "/BordCI.xlsx", TemplateBytes("BordCI"));
    // Converts a file using a private profile and kills the process after three minutes. Success
    // needs a normal exit with code zero.
    auto convert = [&](const QString& to, const QString& file) {
        QProcess p;
        p.start(office, {"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(), "--headless",
                         "--convert-to", to, "--outdir", work.path(), work.path() + "/" + file});
        const bool done = p.waitForFinished(180000);
        if (!done) p.kill();
        return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // The text shows both the placeholder and the heading. The spreadsheet's markers remain
    // readable as cell text.
    ASSERT_TRUE(convert("txt:Text", "ExtrasN.rtf"));
    const QByteArray text = readFile(work.path() + "/ExtrasN.txt");
    EXPECT_TRUE(text.contains("[NUMEP]"));
    EXPECT_TRUE(text.contains("EXTRAS"));
    ASSERT_TRUE(convert("csv", "BordCI.xlsx"));
    const QByteArray csv = readFile(work.path() + "/BordCI.csv");
    EXPECT_TRUE(csv.contains("#PERIOADA"));
    EXPECT_TRUE(csv.contains("%NRCRT"));
}

// Each side of a bulletin form fits one A4 page: two bulletins on the both-sides
// form, separated by a page break, print on four pages with every value in place.
TEST(TemplateContentTest, BulletinFormsPrintOneSidePerPage) {
    const QString office = OfficeProgram();
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir work, profile;
    struct Form {
        int lastFront, firstBack, last;
    };
    // For each both-sides form: the last box on the front, the first box on the back and the last
    // box overall, matching the single-side ranges in rtfTemplates.
    const std::map<QString, Form> forms = {{"StatNasV12", {58, 59, 138}}, {"StatNasM12", {33, 34, 76}},
                                           {"StatCas12", {33, 59, 107}}, {"StatDec12", {53, 54, 99}}};
    // Values as short as the boxes' own (a tick, a two-digit code) fit without wrapping.
    const auto token = [](int bulletin, int slot) {
        // Bulletin 2, box 7 gives Z007.
        return QString(bulletin == 1 ? "Q" : "Z") + QStringLiteral("%1").arg(slot, 3, 10, QLatin1Char('0'));
    };
    QStringList documents;
    for (const auto& [form, boxes] : forms) {
        writeFile(work.filePath(form + ".rtf"), TemplateBytes(form));
        TRTFReplace rtf;
        rtf.RTFSursa = work.filePath(form + ".rtf");
        rtf.RTFDest = work.filePath(form + "Doc.rtf");
        ASSERT_TRUE(rtf.BeginDocument(form == "StatNasV12"));
        // Two bulletins in one document: values for every box, one body each, and a page break
        // before the second.
        for (int bulletin = 1; bulletin <= 2; ++bulletin) {
            if (bulletin > 1) rtf.AppendPageBreak();
            for (int slot = 0; slot <= boxes.last; ++slot)
                rtf.AddValue(QStringLiteral(".%1.").arg(slot), token(bulletin, slot));
            rtf.AppendBody(1);
        }
        rtf.EndDocument();
        documents << rtf.RTFDest;
    }
    QProcess convert;
    convert.start(office, QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                                      "--headless", "--convert-to", "pdf", "--outdir", work.path()} +
                              documents);
    ASSERT_TRUE(convert.waitForFinished(300000)) << "LibreOffice did not finish";
    for (const auto& [form, boxes] : forms) {
        SCOPED_TRACE(form.toStdString());
        const QString pdf = work.filePath(form + "Doc.pdf");
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        // pdftotext separates pages with form feeds, so four pages mean each side of each bulletin
        // took exactly one page.
        const QStringList pages = out.split(u'\f', Qt::SkipEmptyParts);
        ASSERT_EQ(pages.size(), 4);
        for (int bulletin = 1; bulletin <= 2; ++bulletin) {
            // Pages alternate front and back: bulletin 1 fills the first two pages and bulletin 2
            // the last two.
            const QString& front = pages[2 * bulletin - 2];
            const QString& back = pages[2 * bulletin - 1];
            // A whole-word match, so a token counts only when it stands alone.
            const auto has = [bulletin, &token](const QString& page, int slot) {
                return page.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(token(bulletin, slot))));
            };
            EXPECT_TRUE(has(front, 0) && has(front, boxes.lastFront)) << bulletin;
            EXPECT_TRUE(has(back, boxes.firstBack) && has(back, boxes.last)) << bulletin;
            // Front and back must not share boxes: the back's first box must be absent from the
            // front, and box 0 from the back.
            EXPECT_FALSE(has(front, boxes.firstBack) || has(back, 0)) << bulletin;
        }
        // No .N. box may remain unfilled anywhere in the document.
        EXPECT_FALSE(out.contains(QRegularExpression(R"(\.\d+\.)")));
    }
}
