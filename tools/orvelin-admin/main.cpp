// orvelin-admin: command-line maintenance of an Orvelin data folder, for the
// office's IT staff, the tests and the benchmarks.
//
//   orvelin-admin init DIR                        create the missing tables
//   orvelin-admin sql [--stats] DIR "STATEMENT" [VALUE...]
//                                                 run one statement, rows as CSV
//   orvelin-admin dump FILE.dbf                   field list and rows of one table
//   orvelin-admin export-stat DIR FORMAT YYYY-MM FOLDER
//                                                 the month's statistical bulletins
//                                                 for the statistics office
//
// Exit codes: 0 done, 1 the work failed (message on stderr), 2 wrong usage.

#include "csv.h"

#include "core/backup.h"
#include "core/services.h"
#include "core/startup.h"
#include "core/ui_seam.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "documents/template_store.h"
#include "dbase/dbase.h"
#include "dbase/disk_index.h"
#include "dbase/sql.h"
#include "statistics/export.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace fs = std::filesystem;

namespace {

using orvelin::admin::csvLine;
using orvelin::admin::csvValue;
using Args = std::span<const std::string>;

// Steps a statement to its end, writing its rows to `out` as CSV under a line
// of column names. A statement without result columns writes nothing. The
// header waits for the first step, so a statement that fails at once leaves
// stdout empty.
void writeRows(dbase::Statement& statement, std::ostream& out) {
    bool more = statement.next();
    const int columns = statement.columnCount();
    if (columns == 0) return;

    std::vector<std::string> fields(columns);
    for (int c = 0; c < columns; ++c) fields[c] = statement.columnName(c);
    out << csvLine(fields);
    for (; more; more = statement.next()) {
        for (int c = 0; c < columns; ++c) fields[c] = csvValue(statement.value(c));
        out << csvLine(fields);
    }
}

fs::path existingFolder(const std::string& dir) {
    if (!fs::is_directory(dir)) throw std::runtime_error("no data folder " + dir);
    return dir;
}

int runInit(Args args) {
    const fs::path dir = args[0];
    fs::create_directories(dir);
    for (const std::string& name : orvelin::CreateTables(dir)) {
        std::cout << "created " << name << '\n';
    }
    // The document templates, as the program's start-up writes them.
    for (const QString& name : orvelin::ExportTemplates(QString::fromStdString(dir.string()))) {
        std::cout << "wrote " << QFileInfo(name).fileName().toStdString() << '\n';
    }
    return 0;
}

int usageError();

int runSql(Args args) {
    // --stats: the bytes read and written from table and index files, on stderr.
    const bool stats = args[0] == "--stats";
    if (stats) args = args.subspan(1);
    if (args.size() < 2) return usageError();
    struct Report {
        bool on;
        ~Report() {
            if (!on) return;
            const dbase::IoCounts io = dbase::ioCounts();
            std::cerr << "read: tables " << io.tableRead << " bytes, indexes " << io.indexRead
                      << " bytes; written: tables " << io.tableWritten << " bytes, indexes " << io.indexWritten
                      << " bytes\n";
        }
    } report{stats};
    dbase::Database db(existingFolder(args[0]));
    dbase::Statement statement = db.prepare(args[1]);
    for (std::size_t i = 2; i < args.size(); ++i) {
        const int index = static_cast<int>(i - 1);
        try {
            statement.bind(index, dbase::Value(args[i]));
        } catch (const std::exception& e) {
            // Mostly a value too many: name it, the engine's word alone is cryptic.
            throw std::runtime_error("cannot bind value " + std::to_string(index) + " to ?" +
                                     std::to_string(index) + ": " + e.what());
        }
    }
    writeRows(statement, std::cout);
    return 0;
}

int runDump(Args args) {
    const fs::path file = args[0];
    if (!fs::is_regular_file(file)) throw std::runtime_error("no table file " + file.string());

    std::cout << csvLine({"field", "type", "width", "decimals"});
    for (const dbase::FieldDef& f : dbase::readFields(file)) {
        std::cout << csvLine({f.name, std::string(1, f.type), std::to_string(f.width),
                              std::to_string(f.decimals)});
    }
    std::cout << "\r\n";

    // The file is read under a name of its own, whatever its stem and folder.
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    dbase::Database db(folder);
    db.attach("ORVELIN_ADMIN_DUMP", file);
    dbase::Statement statement = db.prepare("SELECT * FROM ORVELIN_ADMIN_DUMP");
    writeRows(statement, std::cout);
    return 0;
}

// backup DIR ARCHIVE and restore ARCHIVE DIR: the same code as the program's backup window.
int runArchive(const char* name, Args args) {
    std::vector<const char*> argv{name};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return orvelin::runBackupCommand(int(argv.size()), argv.data());
}
int runBackup(Args args) { return runArchive("backup", args); }
int runRestore(Args args) { return runArchive("restore", args); }

// export-stat DIR FORMAT YYYY-MM FOLDER: the export the statistics window makes, for
// a scheduled job. Nobody is there to answer: acts without a bulletin are named on
// stderr (the report stays in the temporary folder) and the export goes on; the
// month's old files in FOLDER are replaced.
int runExportStat(Args args) {
    using namespace orvelin::statistics;
    ExportFormat format;
    if (args[1] == "timisoara") format = ExportFormat::Timisoara;
    else if (args[1] == "complete") format = ExportFormat::Complete;
    else return usageError();
    const QDate month = QDate::fromString(QString::fromStdString(args[2]) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!month.isValid() || args[2].size() != 7) return usageError();
    const fs::path dir = existingFolder(args[0]);
    if (!fs::is_directory(args[3])) throw std::runtime_error("no export folder " + args[3]);

    auto& ws = orvelin::workspace();
    if (ws.tempDir.isEmpty()) ws.tempDir = QDir::tempPath();
    orvelin::useDataDir(QString::fromStdString(dir.string()), false);
    auto shown = [](QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed().toStdString(); };

    const QDate today = orvelin::Today();
    const MissingBulletins missing = FindMissingBulletins(PeriodOfMonth(ExportFormat::Complete, month, today));
    if (!missing.empty()) {
        std::cerr << "acts without a bulletin, listed in " << WriteMissingReport(missing).toStdString() << '\n';
    }
    ExportRequest request;
    request.format = format;
    request.period = PeriodOfMonth(format, month, today);
    request.folder = orvelin::WithoutTrailingSeparator(QString::fromStdString(fs::absolute(args[3]).lexically_normal().string()));
    const ExportOutcome out = WriteExport(request);
    for (const Notice& n : out.notices) {
        if (out.status == ExportOutcome::Saved && n.kind == orvelin::mkInformation) continue;
        std::cerr << shown(n.title) << ": " << shown(n.text) << '\n';
    }
    for (const QString& file : out.written) std::cout << "wrote " << file.toStdString() << '\n';
    for (const QString& file : out.removed) std::cout << "removed " << file.toStdString() << '\n';
    return out.status == ExportOutcome::Saved ? 0 : 1;
}

struct Command {
    std::string_view name;
    std::string_view synopsis;
    std::string_view help;
    std::size_t minArgs;
    bool moreArgs;  // further arguments allowed after the first minArgs
    int (*run)(Args);
};

constexpr Command kCommands[] = {
    {"init", "init DIR", "create DIR and every missing table of the data folder in it", 1, false,
     runInit},
    {"sql", "sql [--stats] DIR \"STATEMENT\" [VALUE...]",
     "run one SQL statement on the tables of DIR; VALUEs are bound as text to ?1, ?2, ...;\n"
     "result rows go to stdout as CSV with a header line; --stats prints on stderr the\n"
     "bytes read and written from table and index files",
     2, true, runSql},
    {"dump", "dump FILE.dbf", "print the field list, a blank line, then the rows as CSV", 1, false,
     runDump},
    {"backup", "backup DIR ARCHIVE", "save every file of the data folder DIR into the archive (.orv)", 2, false,
     runBackup},
    {"restore", "restore ARCHIVE DIR",
     "put the archive's files in place of the data folder's; on any fault DIR stays as it was", 2, false,
     runRestore},
    {"export-stat", "export-stat DIR FORMAT YYYY-MM FOLDER",
     "write the statistical bulletins of the month into FOLDER for the statistics office: FORMAT\n"
     "timisoara (the office's layout) or complete (the bulletin tables cut to the month; the\n"
     "current month runs from its first day on); old files are replaced, acts without a\n"
     "bulletin are named on stderr; exit 0 only when every file was written",
     4, false, runExportStat},
};

void printUsage(std::ostream& out) {
    out << "usage: orvelin-admin COMMAND ARGUMENTS\n\n";
    for (const Command& c : kCommands) {
        out << "  orvelin-admin " << c.synopsis << '\n';
        std::string_view help = c.help;
        while (!help.empty()) {
            const std::size_t end = help.find('\n');
            out << "      " << help.substr(0, end) << '\n';
            help = end == std::string_view::npos ? std::string_view{} : help.substr(end + 1);
        }
    }
    out << "\nExit status: 0 done, 1 failed (message on stderr), 2 wrong usage.\n";
}

int usageError() {
    printUsage(std::cerr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // CSV lines end in CRLF already; text mode would double the CR.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);

    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty()) return usageError();
    if (args[0] == "help" || args[0] == "-h" || args[0] == "--help") {
        printUsage(std::cout);
        return 0;
    }

    const Command* command = nullptr;
    for (const Command& c : kCommands) {
        if (c.name == args[0]) command = &c;
    }
    if (!command) return usageError();
    const Args rest = Args(args).subspan(1);
    if (rest.size() < command->minArgs || (!command->moreArgs && rest.size() > command->minArgs)) {
        return usageError();
    }

    try {
        orvelin::DeclareTableIndexes();
        const int status = command->run(rest);
        std::cout.flush();
        if (!std::cout) throw std::runtime_error("cannot write the output");
        return status;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "orvelin-admin: " << e.what() << '\n';
        return 1;
    }
}
