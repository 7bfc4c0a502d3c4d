#include "documents/rtf_replace.h"

#include "core/gui/scripted_ui.h"
#include "dbase/cp1250.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orvelin;

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// The document as text: every line must end with CR LF; lines come back joined by
// LF and the Windows-1250 bytes decoded.
QString readDocument(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    QByteArray bytes = f.readAll();
    const QByteArray lf = QByteArray(bytes).replace("\r\n", "");
    if (lf.contains('\n')) return QStringLiteral("<bare LF>");
    bytes.replace("\r\n", "\n");
    return QString::fromStdString(dbase::fromCp1250(bytes.toStdString()));
}

struct Step {
    enum Kind { Add, Body, Break } kind;
    QString key, value;
    int copies = 1;
};
Step add(const QString& key, const QString& value) { return {Step::Add, key, value}; }
Step body(int copies = 1) { return {Step::Body, {}, {}, copies}; }
Step pageBreak() { return {Step::Break, {}, {}}; }

struct Case {
    const char* name;
    QByteArray model;  // LF line ends; written with CR LF when crlf is set
    std::vector<Step> steps;
    QString expected;  // the whole document; "" when BeginDocument must fail
    bool prepare = true;
    bool crlf = false;
};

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
         {add("[PRIMARIA]", "Primăria Ştefăneşti"), add("[MENTIUNI]", "linia unu \\par linia doi"), body()},
         kHeadText + R"(\pard Primăria \'aatefăneşti / PRIMăRIA \'aaTEFăNEşTI / LINIA UNU \par LINIA DOI\par
}
)"},
        {"four-character placeholders are never raised; unfilled ones stay",
         kHead + R"(\pard [NR] [CNP] [nr] [NEDAT]\par
})",
         {add("[NR]", "12bis"), add("[CNP]", "abc1"), body()},
         kHeadText + R"(\pard 12bis ABC1 12bis [NEDAT]\par
}
)"},
        {"braces become parentheses, S and T with cedilla are escaped",
         kHead + R"(\pard [X]\par
})",
         {add("[X]", "{a} Şb Ţc Șd ț\\i"), body()},
         kHeadText + R"(\pard (a) \'aab \'dec \'aad ţ\i\par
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

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString model = dir.filePath("model.rtf"), doc = dir.filePath("doc.rtf");
        writeFile(model, c.crlf ? QByteArray(c.model).replace("\n", "\r\n") : c.model);
        TRTFReplace rtf;
        rtf.RTFSursa = model;
        rtf.RTFDest = doc;
        const bool begun = rtf.BeginDocument(c.prepare);
        EXPECT_EQ(begun, !c.expected.isEmpty());
        if (begun) {
            for (const Step& s : c.steps) {
                switch (s.kind) {
                case Step::Add: rtf.AddValue(s.key, s.value); break;
                case Step::Body: rtf.AppendBody(s.copies); break;
                case Step::Break: rtf.AppendPageBreak(); break;
                }
            }
            rtf.EndDocument();
            EXPECT_EQ(readDocument(doc), c.expected);
        } else {
            EXPECT_FALSE(QFile::exists(doc));
        }
        EXPECT_FALSE(QFile::exists(dir.filePath("tmp.rtf")));
        EXPECT_EQ(rtf.RTFSursa, model);
    }
}

TEST(RtfReplaceTest, RefusesWhatTheDocumentCannotHold) {
    QTemporaryDir dir;
    TRTFReplace rtf;
    try {
        rtf.AddValue("[NUME]", QStringLiteral("Ion Ωmega"));
        FAIL() << "a letter outside Windows-1250 was accepted";
    } catch (const RtfError& e) {
        EXPECT_NE(std::string(e.what()).find("[NUME]"), std::string::npos) << e.what();
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("Ω")), -1) << e.what();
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
    rtf.RTFSursa = rtf.RTFDest = dir.filePath("model.rtf");
    EXPECT_FALSE(rtf.BeginDocument(false));
    QFile kept(dir.filePath("model.rtf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), model);
}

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
        if (row.expected < 0) {
            EXPECT_EQ(rtf.RTFDest, "neschimbat");
            EXPECT_TRUE(QFile::exists(dir.filePath("AdvInh0.rtf")));
            continue;
        }
        EXPECT_EQ(rtf.RTFDest, dir.filePath(QStringLiteral("AdvInh%1.rtf").arg(row.expected)));
        EXPECT_FALSE(QFile::exists(rtf.RTFDest));
        if (row.locked > 0) {
            EXPECT_TRUE(QFile::exists(dir.filePath("AdvInh0.rtf")));
        }
    }
}

TEST(RtfReplaceTest, OpensAndPrintsThroughTheDesktop) {
    QTemporaryDir dir;
    ScriptedUi seam;
    const QString doc = dir.filePath("Extras N; 1.rtf");
    writeFile(doc, "{\\rtf1 x}");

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
    EXPECT_TRUE(PrintRtfFile(doc, QString()));
    EXPECT_EQ(seam.opened, QStringList{doc});

    // With it, the path reaches the program as one argument, in the document's folder.
    const QString office = dir.filePath("office");
    writeFile(office, "#!/bin/sh\npwd > \"$0.cwd\"\nprintf '%s\\n' \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n");
    QFile::setPermissions(office, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(PrintRtfFile(doc, office));
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(office + ".args") && !deadline.hasExpired()) QThread::msleep(20);
    QFile args(office + ".args"), cwd(office + ".cwd");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    ASSERT_TRUE(cwd.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), "--headless\n-p\n" + doc + "\n");
    EXPECT_EQ(QString::fromUtf8(cwd.readAll()).trimmed(), QDir(dir.path()).canonicalPath());
}

// LibreOffice reads the filled document back as plain text: the values stand where
// the placeholders were, with the template's letters and line breaks.
TEST(RtfReplaceTest, WordProcessorShowsTheValuesInPlace) {
    const QString soffice = OfficeProgram();
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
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
    ASSERT_TRUE(rtf.NextFreeDest(dir.filePath("Extras")));
    ASSERT_TRUE(rtf.BeginDocument(true));
    rtf.AddValue("[PRIMARIA]", QStringLiteral("Ştefăneşti"));
    rtf.AddValue("[NUME]", QStringLiteral("Ţuţea {Ion}"));
    rtf.AddValue("[Mentiune]", QString());
    rtf.AddValue("[R]", QStringLiteral("Rând unu"));
    rtf.AddValue("[R]", QStringLiteral("Rând doi"));
    rtf.AppendBody(1);
    rtf.EndDocument();

    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    convert.start(soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                            "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir.path(),
                            rtf.RTFDest});
    ASSERT_TRUE(convert.waitForFinished(180000)) << "LibreOffice did not finish";
    QFile text(dir.filePath("Extras0.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << convert.readAllStandardError().toStdString();
    QString shown = QString::fromUtf8(text.readAll());
    shown.remove(QChar(0xFEFF)).replace("\r\n", "\n");
    EXPECT_EQ(shown.trimmed(), QStringLiteral("Primaria: ŞTEFăNEşTI\n"
                                              "Nume: ŢUţEA (ION)\n"
                                              "Mentiuni: ..........\n"
                                              "Rând unu\n"
                                              "Rând doi\n"
                                              "Ştefan cel Mare"));
}

}  // namespace
