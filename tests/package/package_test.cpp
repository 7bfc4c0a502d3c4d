// The Debian package as an office gets it: the validators of Debian and of the
// desktop menus find no error in it, and unpacked into a scratch root its programs
// run from there, the installed program keeping its folders in the user's data
// folder and reaching the sign-in bar.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kDeb = QStringLiteral(ORVELIN_DEB);
const QString kSource = QStringLiteral(ORVELIN_SOURCE_DIR);
const QString kDesktopFile = QStringLiteral("usr/share/applications/ro.tarvenic.Orvelin.desktop");
const QString kMetainfo = QStringLiteral("usr/share/metainfo/ro.tarvenic.Orvelin.metainfo.xml");

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

Ran run(const QString& program, const QStringList& args,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 300000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran r;
    r.finished = p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The keys of a desktop file's [Desktop Entry] group, as written.
QMap<QString, QString> desktopEntry(const QString& path) {
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(contents(path)).split('\n')) {
        if (line.startsWith('[')) inGroup = line == "[Desktop Entry]";
        const qsizetype equals = line.indexOf('=');
        if (inGroup && equals > 0) keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

class PackageTest : public ::testing::Test {
protected:
    // The package is unpacked once; the tests only read the scratch root.
    static void SetUpTestSuite() {
        root_ = std::make_unique<QTemporaryDir>();
        if (!QFileInfo::exists(kDeb)) {
            problem_ = "no package " + kDeb + ": make it with scripts/package";
            return;
        }
        const Ran x = run("dpkg-deb", {"-x", kDeb, root_->path()});
        if (!x.finished || x.exitCode != 0) problem_ = "dpkg-deb -x failed: " + x.err;
    }
    static void TearDownTestSuite() { root_.reset(); }
    void SetUp() override { ASSERT_TRUE(problem_.isEmpty()) << problem_.toStdString(); }

    static QString root(const QString& path = QString()) { return root_->path() + "/" + path; }

    // A user of the office: a home folder of their own and no display.
    QProcessEnvironment clerk() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        env.insert("HOME", home_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    static inline std::unique_ptr<QTemporaryDir> root_;
    static inline QString problem_;
    QTemporaryDir home_;
};

TEST_F(PackageTest, ValidatorsReportNoError) {
    struct Check {
        const char* program;
        QStringList args;
    };
    const Check checks[] = {
        {"desktop-file-validate", {root(kDesktopFile)}},
        {"appstreamcli", {"validate", "--no-net", root(kMetainfo)}},
        {"lintian", {"--fail-on", "error", kDeb}},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.program);
        const Ran r = run(QString::fromLatin1(c.program), c.args);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
    }
}

// What a desktop menu and the program look for, where they look for it, and the
// dependencies that bring the libraries the programs were linked with.
TEST_F(PackageTest, HoldsWhatTheMenuAndTheProgramNeed) {
    const QMap<QString, QString> entry = desktopEntry(root(kDesktopFile));
    const QString exec = entry.value("Exec");
    const QString icon = entry.value("Icon");
    EXPECT_EQ(entry.value("Categories"), "Office;");
    ASSERT_FALSE(exec.isEmpty());
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_TRUE(QFileInfo(root("usr/bin/" + exec)).isExecutable()) << exec.toStdString();
    EXPECT_TRUE(QFileInfo(root("usr/bin/orvelin-admin")).isExecutable());
    for (const QString size : {"scalable", "16x16", "32x32", "48x48", "256x256"}) {
        const QString file = root("usr/share/icons/hicolor/" + size + "/apps/" + icon) +
                             (size == "scalable" ? ".svg" : ".png");
        EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
    }
    for (const QString page : {"orvelin.1.gz", "orvelin-admin.1.gz"})
        EXPECT_TRUE(QFileInfo::exists(root("usr/share/man/man1/" + page))) << page.toStdString();

    for (const QString annex : {"inhumare.rtf", "refrectif.rtf"}) {
        const QByteArray carried = contents(kSource + "/src/templates/anexe/" + annex);
        ASSERT_FALSE(carried.isEmpty());
        EXPECT_EQ(contents(root("usr/share/orvelin/Anexe/" + annex)), carried) << annex.toStdString();
    }

    const Ran depends = run("dpkg-deb", {"--field", kDeb, "Depends"});
    ASSERT_EQ(depends.exitCode, 0) << depends.err.toStdString();
    for (const char* library : {"libqt6widgets6", "libqt6printsupport6", "libsqlite3-0"})
        EXPECT_TRUE(depends.out.contains(QString::fromLatin1(library) + " (")) << library << " in " << depends.out.toStdString();
}

// The manual page has a section for every command the tool's usage names, and
// for no other.
TEST_F(PackageTest, ManualPageOfTheToolNamesEveryCommandOfItsUsage) {
    const Ran usage = run(root("usr/bin/orvelin-admin"), {"--help"});
    ASSERT_EQ(usage.exitCode, 0) << usage.err.toStdString();
    const Ran page = run("gzip", {"-dc", root("usr/share/man/man1/orvelin-admin.1.gz")});
    ASSERT_EQ(page.exitCode, 0) << page.err.toStdString();

    const auto names = [](const QString& text, const QString& pattern) {
        QSet<QString> found;
        for (const QRegularExpressionMatch& m :
             QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text))
            found.insert(m.captured(1));
        return found;
    };
    const QSet<QString> commands = names(usage.out, R"(^  orvelin-admin (\S+))");
    ASSERT_FALSE(commands.isEmpty()) << usage.out.toStdString();
    EXPECT_EQ(names(page.out, R"(^\.SS (\S+))"), commands) << page.out.toStdString();
    EXPECT_TRUE(page.out.contains(".SH EXIT STATUS"));
    EXPECT_TRUE(page.out.contains(".SH EXAMPLES"));
}

TEST_F(PackageTest, AdminMakesADataFolderFromTheScratchRoot) {
    const QString data = home_.path() + "/Date";
    const Ran init = run(root("usr/bin/orvelin-admin"), {"init", data}, clerk());
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_TRUE(init.out.contains("created Nastere.dbf")) << init.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(data + "/ExtrasN.rtf"));

    const Ran count = run(root("usr/bin/orvelin-admin"), {"sql", data, "SELECT COUNT(*) AS N FROM Nastere"}, clerk());
    EXPECT_EQ(count.exitCode, 0) << count.err.toStdString();
    EXPECT_EQ(count.out, "N\r\n0\r\n");
}

// The installed program, run by whoever runs the tests (root in CI, so its own
// folder could be written), keeps its folders in the user's data folder, leaves
// the installed folders as they came, and reaches the sign-in bar. A second start
// only brings the first copy forward.
TEST_F(PackageTest, ProgramReachesTheSignInBarWithItsFoldersInTheUsersDataFolder) {
    const QStringList programs = entries(root("usr/bin"));
    const QStringList shared = entries(root("usr/share/orvelin"));
    QProcessEnvironment env = clerk();
    env.insert("QT_LOGGING_RULES", "orvelin.startup.info=true");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(root("usr/bin/orvelin"), {});
    ASSERT_TRUE(first.waitForStarted());
    QString err;
    const QRegularExpression shown(R"(sign-in bar shown; program folder (.*); data folder (.*)\n)");
    QRegularExpressionMatch m;
    const QDeadlineTimer deadline(120000);
    while (!(m = shown.match(err)).hasMatch() && first.state() == QProcess::Running && !deadline.hasExpired()) {
        first.waitForReadyRead(500);
        err += QString::fromUtf8(first.readAllStandardError());
    }
    ASSERT_TRUE(m.hasMatch()) << "the program ended or hung before the sign-in bar: " << err.toStdString();

    const QString appDir = home_.path() + "/.local/share/Orvelin";
    EXPECT_EQ(m.captured(1), appDir);
    EXPECT_EQ(m.captured(2), appDir + "/Date");
    EXPECT_TRUE(QFileInfo::exists(appDir + "/Date/Nastere.dbf"));
    EXPECT_TRUE(QFileInfo(appDir + "/TEMP").isDir());
    EXPECT_EQ(entries(root("usr/bin")), programs);
    EXPECT_EQ(entries(root("usr/share/orvelin")), shared);

    const Ran second = run(root("usr/bin/orvelin"), {}, env, 30000);
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_FALSE(second.err.contains("sign-in bar shown"));
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
