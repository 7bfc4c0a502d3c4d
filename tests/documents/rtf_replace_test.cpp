/*
 * Drives TRTFReplace, the RTF template filler, through small templates in temporary folders and
 * compares each result, read back as Windows-1250 text whose lines must end in CR LF, with the
 * expected document. Calls follow one order: set RTFSursa and RTFDest, call BeginDocument, add the
 * values the next AppendBody uses, optionally call AppendPageBreak, then call EndDocument. Other
 * tests cover refusals that leave earlier files whole, choosing a free numbered destination beside
 * documents held open, and opening or printing through the ScriptedUi seam or an external program.
 * With the office suite installed, filled documents are converted back to text to check the values
 * in place.
 */
#include "documents/rtf_replace.h"

#include "core/gui/desktop_ui.h"
#include "core/gui/scripted_ui.h"
#include "dbase/cp1250.h"
#include "documents/template_store.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

using namespace orvelin;

// GoogleTest prints the operands of a failed assertion through a PrintTo overload when it finds
// one; this one shows a QString as its UTF-8 text in double quotes rather than as raw bytes.
// Nothing here calls it directly, hence maybe_unused.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Replaces the whole file with the given bytes. A failed ASSERT returns from this helper only, so
// the calling test keeps running and fails later on the missing content.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// The document as text: every line must end with CR LF; lines come back joined by
// LF and the Windows-1250 bytes decoded.
QString readDocument(const QString& path) {
    QFile f(path);
    // A document that cannot be opened yields a text that no expected document equals, so the
    // comparison fails and shows it.
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    QByteArray bytes = f.readAll();
    // Removing every CR LF pair from a copy leaves an LF only where a line ended without its CR;
    // such a document is reported as a whole instead of being compared line by line.
    const QByteArray lf = QByteArray(bytes).replace("\r\n", "");
    if (lf.contains('\n')) return QStringLiteral("<bare LF>");
    // Only after that check are the CR LF ends turned into LF, so the expected texts can be
    // written with plain line breaks.
    bytes.replace("\r\n", "\n");
    // The filler writes Windows-1250 bytes, so the text is decoded from that code page rather than
    // from UTF-8 or Latin-1.
    return QString::fromStdString(dbase::fromCp1250(bytes.toStdString()));
}

// One call on TRTFReplace in a case's script: Add uses key and value, Body uses copies, Break uses
// neither.
struct Step {
    enum Kind { Add, Body, Break } kind;
    QString key, value;
    int copies = 1;
};
Step add(const QString& key, const QString& value) { return {Step::Add, key, value}; }
Step body(int copies = 1) { return {Step::Body, {}, {}, copies}; }
Step pageBreak() { return {Step::Break, {}, {}}; }

// One template run: model is written to model.rtf, steps are replayed after
// BeginDocument(prepare), and doc.rtf is compared with expected through readDocument.
struct Case {
    const char* name;
    QByteArray model;  // LF line ends; written with CR LF when crlf is set
    std::vector<Step> steps;
    QString expected;  // the whole document; "" when BeginDocument must fail
    bool prepare = true;
    bool crlf = false;
};

// The RTF opening shared by every case: one outer group declaring code page 1250 and a font table,
// ending in a line break so each model's own text starts on the next line. It is pure ASCII, so
// kHeadText holds the same text, and each expected document begins with it unchanged.
const QByteArray kHead = R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0 Arial;}}
)";
const QString kHeadText = QString::fromLatin1(kHead);

TEST(RtfReplaceTest, FillsTemplates) {
    const std::vector<Case> cases = {
        {"header text before \\pard ends the header",
         kHead + R"({\info{\title T}} \f0\fs24 \pard\plain Nume: [NUME]\par

Sfarsit\par
})",
         {add("[NUME]", "Ion"), body()},
         kHeadText + R"({\info{\title T}} \f0\fs24
\pard\plain Nume: ION\par
Sfarsit\par
}
)",
         true, true},
        {"capitals of the placeholder decide the case of the value",
         kHead + R"(\pard [Primaria] / [PRIMARIA] / [MENTIUNI]\par
})",
         {add("[PRIMARIA]", "Primăria Română"), add("[MENTIUNI]", "linia unu\rlinia doi\r\nși trei"), body()},
         kHeadText + R"(\pard Prim{\uc1\u259\'e3}ria Rom{\uc1\u226\'e2}n{\uc1\u259\'e3} / PRIM{\uc1\u258\'c3}RIA ROM{\uc1\u194\'c2}N{\uc1\u258\'c3} / LINIA UNU \par LINIA DOI \par {\uc1\u536\'aa}I TREI\par
}
)"},
        {"four-character placeholders are never raised; unfilled ones stay",
         kHead + R"(\pard [NR] [CNP] [nr] [NEDAT]\par
})",
         {add("[NR]", "12bis"), add("[CNP]", "abc1"), body()},
         kHeadText + R"(\pard 12bis ABC1 12bis [NEDAT]\par
}
)"},
        {"backslashes and braces print as typed; letters outside ASCII as Unicode with a fallback",
         kHead + R"(\pard [X]\par
})",
         {add("[X]", "{a} c:\\x\\par Şb Ţc ț"), body()},
         kHeadText + R"(\pard \{a\} c:\\x\\par {\uc1\u350\'aa}b {\uc1\u354\'de}c {\uc1\u539\'fe}\par
}
)"},
        {"empty value prints ten full stops, a blank stays a blank",
         kHead + R"(\pard <[A]|[B]>\par
})",
         {add("[A]", ""), add("[B]", " "), body()},
         kHeadText + R"(\pard <..........| >\par
}
)"},
        {"a key added three times repeats its line once per value",
         kHead + R"(\pard Lista:\par
Nr [R] fin\par
Gata\par
})",
         {add("[R]", "unu"), add("[R]", "doi"), add("[R]", "trei"), body()},
         kHeadText + R"(\pard Lista:\par
Nr unu fin\par
Nr doi fin\par
Nr trei fin\par
Gata\par
}
)"},
        {"a value holding its own placeholder is put in once",
         kHead + R"(\pard [A] [A]\par
[L]\par
})",
         {add("[A]", "x[A]y"), add("[L]", "p[L]"), add("[L]", "q[L]"), body()},
         kHeadText + R"(\pard x[A]y x[A]y\par
p[L]\par
q[L]\par
}
)"},
        {"two lists in one line end instead of looping",
         kHead + R"(\pard [A] [B]\par
})",
         {add("[A]", "a1"), add("[A]", "a2"), add("[B]", "b1"), add("[B]", "b2"), body()},
         kHeadText + R"(\pard a1 b1\par
}
)"},
        {"two occurrences of a list's key in one line take successive values",
         kHead + R"(\pard [R] si [R]\par
})",
         {add("[R]", "unu"), add("[R]", "doi"), add("[R]", "trei"), add("[R]", "patru"), body()},
         kHeadText + R"(\pard unu si doi\par
\pard trei si patru\par
}
)"},
        {"a list's line that closes an enclosing group keeps what follows it",
         kHead + R"(\pard {\b Mentiuni:\par
{\i [M]}}
\par Semnatura\par
})",
         {add("[M]", "m1"), add("[M]", "m2"), body()},
         kHeadText + R"(\pard {\b Mentiuni:\par
{\i m1} \par 
{\i m2}}
\par Semnatura\par
}
)"},
        {"two copies are separated by \\page",
         kHead + R"(\pard Ana [X]\par
})",
         {add("[X]", "v"), body(2)},
         kHeadText + R"(\pard Ana v\par
\page
\pard Ana v\par
}
)"},
        {"records separated by page breaks; values end with each body",
         kHead + R"(\pard Act [X]\par
})",
         {add("[X]", "1"), body(), pageBreak(), add("[X]", "2"), body(), pageBreak(), body()},
         kHeadText + R"(\pard Act 1\par
 \par \page 
\pard Act 2\par
 \par \page 
\pard Act [X]\par
}
)"},
        {"markers before placeholders are removed, the letter S stays",
         kHead + R"(\pard Nume: {\'aa}{\i [NUME]}, str. \'aatefan Voda\par
Data: {\'aa}
{\i [DATA]}\par
})",
         {add("[NUME]", "Ion"), add("[DATA]", "01.02.2009"), body()},
         kHeadText + R"(\pard Nume: {ION}, str. \'aatefan Voda\par
Data: {01.02.2009}\par
}
)",
         true, true},
        {"the body closing on its own last line", kHead + R"(\pard [X] {\b gata}})", {add("[X]", "v"), body()},
         kHeadText + R"(\pard v {\b gata}
}
)"},
        {"template without \\pard", kHead + "{\\f0 text}\n}\n", {}, ""},
        {"empty template", "", {}, ""},
    };

    // Each case gets its own temporary folder, so doc.rtf and tmp.rtf never carry over from an
    // earlier case. SCOPED_TRACE adds the case name to every failure inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString model = dir.filePath("model.rtf"), doc = dir.filePath("doc.rtf");
        // With crlf set, every LF of the model becomes CR LF, so both line-end styles are read.
        // The written document is checked for CR LF either way.
        writeFile(model, c.crlf ? QByteArray(c.model).replace("\n", "\r\n") : c.model);
        TRTFReplace rtf;
        rtf.RTFSursa = model;
        rtf.RTFDest = doc;
        // BeginDocument must succeed exactly when the case expects a document. A refused template
        // must also leave no doc.rtf behind.
        const bool begun = rtf.BeginDocument(c.prepare);
        EXPECT_EQ(begun, !c.expected.isEmpty());
        if (begun) {
            // Steps run in the order listed. A body uses the values added since the previous body,
            // so moving an Add past its Body changes the output; the page-break case shows a body
            // with no new values leaving [X] in place.
            for (const Step& s : c.steps) {
                switch (s.kind) {
                case Step::Add: rtf.AddValue(s.key, s.value); break;
                case Step::Body: rtf.AppendBody(s.copies); break;
                case Step::Break: rtf.AppendPageBreak(); break;
                }
            }
            // The document is read only after EndDocument, and the comparison covers the whole
            // file, header included.
            rtf.EndDocument();
            EXPECT_EQ(readDocument(doc), c.expected);
        } else {
            EXPECT_FALSE(QFile::exists(doc));
        }
        // Whether begun or not, the run must leave no tmp.rtf in the folder, and RTFSursa must
        // still name the template the case set.
        EXPECT_FALSE(QFile::exists(dir.filePath("tmp.rtf")));
        EXPECT_EQ(rtf.RTFSursa, model);
    }
}

// Refusals: a value holding a letter Windows-1250 lacks, a template that cannot be read, a page
// break with no document begun, and a destination equal to its template.
TEST(RtfReplaceTest, RefusesWhatTheDocumentCannotHold) {
    QTemporaryDir dir;
    TRTFReplace rtf;
    try {
        // AddValue checks the value's letters even before any document is begun. The error text
        // must name both the key and the refused letter, the latter encoded as UTF-8.
        rtf.AddValue("[NUME]", QStringLiteral("Ion Ωmega"));
        FAIL() << "a letter outside Windows-1250 was accepted";
    } catch (const RtfError& e) {
        EXPECT_NE(std::string(e.what()).find("[NUME]"), std::string::npos) << e.what();
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("Ω")), -1) << e.what();
    }

    // A fill refused half-way leaves neither a partial document nor the cleaned
    // template copy; the document of an earlier fill under that name stays whole.
    {
        // The refusal comes after one body and a page break were already appended, yet doc.rtf
        // must keep its earlier bytes, so nothing appended reaches RTFDest before the fill
        // completes.
        QTemporaryDir work;
        writeFile(work.filePath("model.rtf"), kHead + "\\pard [A] [B]\\par\n}\n");
        writeFile(work.filePath("doc.rtf"), "document vechi");
        TRTFReplace fill;
        fill.RTFSursa = work.filePath("model.rtf");
        fill.RTFDest = work.filePath("doc.rtf");
        ASSERT_TRUE(fill.BeginDocument(true));
        fill.AddValue("[A]", "bun");
        fill.AppendBody(1);
        fill.AppendPageBreak();
        // AppendBody after the refusal throws too, so a refused fill cannot be continued.
        // QDir::Hidden in the listing makes any hidden leftover file fail the check.
        EXPECT_THROW(fill.AddValue("[B]", QStringLiteral("Ωmega")), RtfError);
        EXPECT_THROW(fill.AppendBody(1), RtfError);
        EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"doc.rtf", "model.rtf"}));
        EXPECT_EQ(readDocument(work.filePath("doc.rtf")), "document vechi");
        EXPECT_EQ(fill.RTFSursa, work.filePath("model.rtf"));
    }

    // A template that cannot be read, and appending to a document never begun.
    rtf.RTFSursa = dir.filePath("lipsa.rtf");
    rtf.RTFDest = dir.filePath("doc.rtf");
    EXPECT_FALSE(rtf.BeginDocument(true));
    EXPECT_THROW(rtf.AppendPageBreak(), RtfError);
    EXPECT_FALSE(QFile::exists(rtf.RTFDest));

    // The document may never overwrite its own template.
    const QByteArray model = kHead + "\\pard x\\par\n}\n";
    writeFile(dir.filePath("model.rtf"), model);
    // With RTFDest naming the template itself, BeginDocument refuses even without preparation, and
    // the template keeps every byte.
    rtf.RTFSursa = rtf.RTFDest = dir.filePath("model.rtf");
    EXPECT_FALSE(rtf.BeginDocument(false));
    QFile kept(dir.filePath("model.rtf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), model);
}

// NextFreeDest tries base0.rtf, base1.rtf and so on, going no further than base99.rtf, as the
// hundred-name row shows. It takes the first name with no .~lock.<name># file beside it, the lock
// file that marks a document as open.
TEST(RtfReplaceTest, NextFreeDestSkipsFilesTheWordProcessorHolds) {
    struct Row {
        const char* name;
        int existing, locked;  // base0 .. existing-1 exist; the first `locked` of them are open
        int expected;          // the number chosen, -1 for none
    } rows[] = {
        {"free folder", 0, 0, 0},
        {"an old closed document is replaced", 2, 0, 0},
        {"an open document is kept", 2, 1, 1},
        {"all hundred names open", 100, 100, -1},
    };
    // Worked row: with two files and one lock, AdvInh0.rtf is held and AdvInh1.rtf is closed and
    // gets taken. It must no longer exist after the call, so a closed old document under the
    // chosen name is removed, while the held AdvInh0.rtf stays.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        for (int n = 0; n < row.existing; ++n) {
            writeFile(dir.filePath(QStringLiteral("AdvInh%1.rtf").arg(n)), "vechi");
            if (n < row.locked) writeFile(dir.filePath(QStringLiteral(".~lock.AdvInh%1.rtf#").arg(n)), "lock");
        }
        TRTFReplace rtf;
        rtf.RTFDest = QStringLiteral("neschimbat");
        const bool found = rtf.NextFreeDest(dir.filePath("AdvInh"));
        EXPECT_EQ(found, row.expected >= 0);
        // When every name is held, the call returns false, RTFDest keeps its earlier value and no
        // file is removed.
        if (row.expected < 0) {
            EXPECT_EQ(rtf.RTFDest, "neschimbat");
            EXPECT_TRUE(QFile::exists(dir.filePath("AdvInh0.rtf")));
            continue;
        }
        // The chosen path is the base followed by the number and .rtf, and no file stands under it
        // after the call.
        EXPECT_EQ(rtf.RTFDest, dir.filePath(QStringLiteral("AdvInh%1.rtf").arg(row.expected)));
        EXPECT_FALSE(QFile::exists(rtf.RTFDest));
        if (row.locked > 0) {
            EXPECT_TRUE(QFile::exists(dir.filePath("AdvInh0.rtf")));
        }
    }
}

// The document name holds a space and a semicolon, so a path split by a shell would reach the
// program as several arguments.
TEST(RtfReplaceTest, OpensAndPrintsThroughTheDesktop) {
    QTemporaryDir dir;
    ScriptedUi seam;
    const QString doc = dir.filePath("Extras N; 1.rtf");
    writeFile(doc, "{\\rtf1 x}");

    // ShowDocument opens nothing for a file that does not exist or for a bare name without a
    // folder. ScriptedUi records each open and each print it is asked for.
    TRTFReplace rtf;
    rtf.RTFDest = dir.filePath("lipsa.rtf");
    rtf.ShowDocument();
    rtf.RTFDest = "doc.rtf";  // no folder
    rtf.ShowDocument();
    EXPECT_TRUE(seam.opened.isEmpty());
    rtf.RTFDest = doc;
    rtf.ShowDocument(true);
    rtf.PrintDocument();
    EXPECT_EQ(seam.opened, QStringList{doc});
    EXPECT_EQ(seam.printed, QStringList{doc});

    // Without the office suite printing falls back to opening the document.
    seam.opened.clear();
    // With an empty program path, PrintWithOffice opens the document instead and still reports
    // success.
    EXPECT_TRUE(PrintWithOffice(doc, QString()));
    EXPECT_EQ(seam.opened, QStringList{doc});

    // With it, the path reaches the program as one argument, in the document's folder.
    const QString office = dir.filePath("office");
    // The script records its working folder and its arguments one per line. It writes the
    // arguments to .tmp and then renames that file to .args, so the file the test waits for
    // appears only once complete.
    writeFile(office, "#!/bin/sh\npwd > \"$0.cwd\"\nprintf '%s\\n' \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n");
    QFile::setPermissions(office, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(PrintWithOffice(doc, office));
    // PrintWithOffice returns without waiting for the program, so the test polls for the .args
    // file for up to ten seconds.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(office + ".args") && !deadline.hasExpired()) QThread::msleep(20);
    QFile args(office + ".args"), cwd(office + ".cwd");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    ASSERT_TRUE(cwd.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), "--headless\n-p\n" + doc + "\n");
    // The folder pwd reports is compared with the canonical path, so a temporary folder reached
    // through a symbolic link still matches.
    EXPECT_EQ(QString::fromUtf8(cwd.readAll()).trimmed(), QDir(dir.path()).canonicalPath());
}

// When no program takes the document, the clerk is told which file it was.
TEST(RtfReplaceTest, SaysWhenNoProgramTakesTheDocument) {
    // Each override records the path through the base class and then reports that no program took
    // it.
    struct NoProgram : ScriptedUi {
        bool openDocument(const QString& path) override {
            ScriptedUi::openDocument(path);
            return false;
        }
        bool printDocument(const QString& path) override {
            ScriptedUi::printDocument(path);
            return false;
        }
    } seam;
    QTemporaryDir dir;
    const QString doc = dir.filePath("Extras0.rtf");
    writeFile(doc, "{\\rtf1 x}");
    TRTFReplace rtf;
    rtf.RTFDest = doc;
    rtf.ShowDocument();
    EXPECT_FALSE(rtf.PrintDocument());
    // The failed open and the failed print each give one error message naming the document with
    // the platform's separators.
    ASSERT_EQ(seam.messages.size(), 2u);
    for (const auto& m : seam.messages) {
        EXPECT_TRUE(m.text.contains(QDir::toNativeSeparators(doc))) << m.text.toStdString();
        EXPECT_EQ(m.kind, mkError);
    }
    EXPECT_EQ(seam.opened, QStringList{doc});
    EXPECT_EQ(seam.printed, QStringList{doc});
}

// LibreOffice reads the filled document back as plain text: the values stand where
// the placeholders were, with the template's letters and line breaks.
TEST(RtfReplaceTest, WordProcessorShowsTheValuesInPlace) {
    const QString soffice = OfficeProgram();
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    // The font declares charset 238. [NUME] follows a braced \'aa escape that the filler removes,
    // while the \'aa starting the last line is part of the word and stays.
    writeFile(dir.filePath("model.rtf"), R"({\rtf1\ansi\ansicpg1250\deff0{\fonttbl{\f0\fswiss\fcharset238 Arial;}}
\pard\plain\f0\fs24 Primaria: [PRIMARIA]\par
Nume: {\'aa}{\b [NUME]}\par
Mentiuni: [Mentiune]\par
[R]\par
\'aatefan cel Mare\par
}
)");
    TRTFReplace rtf;
    rtf.RTFSursa = dir.filePath("model.rtf");
    // In an empty folder the first numbered name is free, so the document is Extras0.rtf and its
    // text Extras0.txt.
    ASSERT_TRUE(rtf.NextFreeDest(dir.filePath("Extras")));
    ASSERT_TRUE(rtf.BeginDocument(true));
    rtf.AddValue("[PRIMARIA]", QStringLiteral("Ştefăneşti"));
    rtf.AddValue("[NUME]", QStringLiteral("Ţuţea {Ion}"));
    // The empty value prints as ten full stops, and the two [R] values fill two lines, as the
    // expected text shows.
    rtf.AddValue("[Mentiune]", QString());
    rtf.AddValue("[R]", QStringLiteral("Rând unu"));
    rtf.AddValue("[R]", QStringLiteral("Rând doi"));
    rtf.AppendBody(1);
    rtf.EndDocument();

    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    // The private profile folder keeps the conversion from using or changing the user's own office
    // profile. txt:Text (encoded):UTF8 asks for UTF-8 text output.
    convert.start(soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                            "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir.path(),
                            rtf.RTFDest});
    ASSERT_TRUE(convert.waitForFinished(180000)) << "LibreOffice did not finish";
    QFile text(dir.filePath("Extras0.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << convert.readAllStandardError().toStdString();
    QString shown = QString::fromUtf8(text.readAll());
    // The byte-order mark and the CR LF ends the converter writes are dropped, so the text
    // compares with LF-joined lines.
    shown.remove(QChar(0xFEFF)).replace("\r\n", "\n");
    EXPECT_EQ(shown.trimmed(), QStringLiteral("Primaria: ŞTEFĂNEŞTI\n"
                                              "Nume: ŢUŢEA {ION}\n"
                                              "Mentiuni: ..........\n"
                                              "Rând unu\n"
                                              "Rând doi\n"
                                              "Ştefan cel Mare"));
}

}  // namespace

namespace {

// Runs LibreOffice headless with a private profile; false when it failed.
bool runOffice(const QString& soffice, const QString& profile, const QStringList& args, QString* error) {
    QProcess office;
    office.start(soffice, QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(), "--headless"} +
                              args);
    // Success needs a finish within ten minutes, a normal exit and exit code zero. The error text
    // is filled only on failure and only when a place for it is given.
    const bool done = office.waitForFinished(600000) && office.exitStatus() == QProcess::NormalExit &&
                      office.exitCode() == 0;
    if (!done && error) *error = QString::fromUtf8(office.readAllStandardError());
    return done;
}

// Lines of a converted text: a missing file gives one line naming it, so expectations fail
// readably. The byte-order mark and blank lines are dropped, and each line is trimmed.
QStringList textLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<missing %1>").arg(path)};
    QString text = QString::fromUtf8(f.readAll());
    text.remove(QChar(0xFEFF)).replace("\r\n", "\n");
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    return lines;
}

}  // namespace

// Every RTF template the program carries, once LibreOffice has saved it (as the
// administrator's "Editeaza modelul" does): LibreOffice declares a code page of its
// own and ends a paragraph's group on the line of its text. Filled with values in
// Romanian letters, each value reads back as written, and a list of two mentions
// keeps the certification text and the signature after it.
TEST(RtfReplaceTest, FillsEveryTemplateLastSavedByLibreOffice) {
    const QString soffice = OfficeProgram();
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const QString orig = dir.filePath("orig"), saved = dir.filePath("saved"), filled = dir.filePath("filled"),
                  text = dir.filePath("text");
    for (const QString& d : {orig, saved, filled, text}) ASSERT_TRUE(QDir().mkpath(d));

    // The carried templates by resource name. The two installed annexes from the source tree are
    // added after them, and all are first re-saved as RTF by the office suite into saved.
    QStringList names = {"AdresaT",  "Anexa23",  "Anexa24",  "Anexa55",    "Comunicare", "ExtrasC",
                         "ExtrasCM", "ExtrasD",  "ExtrasDM", "ExtrasN",    "ExtrasNM",   "Mentiuni",
                         "Publicatie", "StatNasV12", "StatNasM12", "StatCas12", "StatDec12"};
    QStringList originals;
    for (const QString& name : names) {
        const QByteArray bytes = TemplateBytes(name);
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        writeFile(orig + "/" + name + ".rtf", bytes);
        originals << orig + "/" + name + ".rtf";
    }
    for (const char* anexa : {"inhumare", "refrectif"}) {
        QFile installed(QDir::cleanPath(QStringLiteral(ORVELIN_TEST_DATA "/../../src/templates/anexe/%1.rtf").arg(anexa)));
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        writeFile(orig + "/" + anexa + ".rtf", installed.readAll());
        originals << orig + "/" + anexa + ".rtf";
        names << anexa;
    }
    QString error;
    ASSERT_TRUE(runOffice(soffice, dir.filePath("profile"), QStringList{"--convert-to", "rtf", "--outdir", saved} + originals,
                          &error))
        << error.toStdString();

    // The placeholders, as the program's templates write them.
    const QRegularExpression bracketed(QStringLiteral(R"(\[[A-Za-z0-9_]{1,20}\])"));
    // Numbered boxes are one to three digits between full stops, such as .12.; bracketed keys hold
    // one to twenty letters, digits or underscores.
    const QRegularExpression numbered(QStringLiteral(R"(\.[0-9]{1,3}\.)"));
    const QString letters = QStringLiteral("ăâîșțĂÂÎȘȚ şţŞŢ");
    std::map<QString, std::vector<QString>> expected;  // template -> values that must read back
    QStringList filledFiles;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile f(orig + "/" + name + ".rtf");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The templates are ASCII, so reading them as Latin-1 keeps every placeholder as written.
        const QString source = QString::fromLatin1(f.readAll());
        QStringList keys;
        auto collect = [&](const QRegularExpression& re) {
            for (auto it = re.globalMatch(source); it.hasNext();) {
                const QString key = it.next().captured();
                if (!keys.contains(key, Qt::CaseInsensitive)) keys << key;
            }
        };
        // Keys come from the original template, each taken once regardless of case, since the
        // filler matches keys that way. Numbered boxes are gathered only for the bulletin forms.
        collect(bracketed);
        if (name.startsWith("Stat")) collect(numbered);
        ASSERT_FALSE(keys.isEmpty());

        TRTFReplace rtf;
        // The re-saved copy is what gets filled; the originals only supply the keys.
        rtf.RTFSursa = saved + "/" + name + ".rtf";
        rtf.RTFDest = filled + "/" + name + ".rtf";
        ASSERT_TRUE(rtf.BeginDocument(true));
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // Every value carries the Romanian letters plus its key's number, so each one can be
            // found on its own. The mention keys get a second value ending in bis, making a
            // two-item list.
            const QString value = letters + QStringLiteral(" v%1").arg(i);
            const bool list = keys[i].compare("[Mentiune]", Qt::CaseInsensitive) == 0 ||
                              keys[i].compare("[Mentiuni]", Qt::CaseInsensitive) == 0;
            rtf.AddValue(keys[i], value);
            expected[name].push_back(value);
            if (list) {
                rtf.AddValue(keys[i], value + QStringLiteral(" bis"));
                expected[name].push_back(value + QStringLiteral(" bis"));
            }
        }
        rtf.AppendBody(1);
        rtf.EndDocument();
        filledFiles << rtf.RTFDest;
    }
    ASSERT_TRUE(runOffice(soffice, dir.filePath("profile"),
                          QStringList{"--convert-to", "txt:Text (encoded):UTF8", "--outdir", text} + filledFiles, &error))
        << error.toStdString();
    ASSERT_TRUE(runOffice(soffice, dir.filePath("profile"),
                          QStringList{"--convert-to", "txt:Text (encoded):UTF8", "--outdir", saved} + originals, &error))
        << error.toStdString();

    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QStringList shown = textLines(text + "/" + name + ".txt");
        const QString all = shown.join(u'\n');
        // A placeholder written in capitals raises its value, so the value counts as found either
        // as added or as RaiseLetters returns it.
        for (const QString& value : expected[name])
            EXPECT_TRUE(all.contains(value) || all.contains(RaiseLetters(value)))
                << value.toStdString() << " is not in\n" << all.toStdString();
        // What follows the last placeholder is still there: the document ends as the
        // template does.
        const QStringList model = textLines(saved + "/" + name + ".txt");
        // The last line of the unfilled re-saved template must also end the filled document,
        // unless that line itself holds a placeholder and so changes when filled.
        ASSERT_FALSE(model.isEmpty());
        if (!model.last().contains(u'[') && !numbered.match(model.last()).hasMatch()) {
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.last(), model.last());
        }
    }
}
