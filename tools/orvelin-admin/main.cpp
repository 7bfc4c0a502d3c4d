// orvelin-admin: command-line maintenance of an Orvelin data folder, for the
// office's IT staff, the tests and the benchmarks.
//
//   orvelin-admin init DIR                        create the missing tables
//   orvelin-admin sql [--stats] DIR "STATEMENTS"|- [VALUE...]
//                                                 run statements in order, rows as CSV
//   orvelin-admin dump FILE.dbf                   field list and rows of one table
//   orvelin-admin history DIR [--from DATE] [--to DATE] [--user NAME] [--table T] [--key N]
//                                                 the history of changes as CSV
//   orvelin-admin backup DIR ARCHIVE              save the data folder into an archive
//   orvelin-admin restore [--force] ARCHIVE DIR   put an archive's files in place of DIR's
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
#include "core/history.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "documents/template_store.h"
#include "dbase/dbase.h"
#include "dbase/disk_index.h"
#include "dbase/sql.h"
#include "statistics/export.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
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

using orvelin::admin::appendCsvValue;
using orvelin::admin::csvLine;
using orvelin::admin::endCsvLine;
using Args = std::span<const std::string>;

// Steps a statement to its end, writing its rows to `out` as CSV under a line
// of column names, after `before` (what separates it from an earlier result).
// A statement without result columns writes nothing and returns false. The
// header waits for the first step, so a statement that fails at once leaves
// stdout as it was.
bool writeRows(dbase::Statement& statement, std::ostream& out, std::string_view before = {}) {
    bool more = statement.next();
    const int columns = statement.columnCount();
    if (columns == 0) return false;

    out << before;
    std::vector<std::string> names(columns);
    for (int c = 0; c < columns; ++c) names[c] = statement.columnName(c);
    out << csvLine(names);
    // The rows go out a block at a time, each column's values read into the same room.
    std::string block;
    const auto flush = [&] {
        out.write(block.data(), std::streamsize(block.size()));
        block.clear();
    };
    std::vector<dbase::Value> values(columns);  // a column's values are mostly of one kind
    try {
        for (; more; more = statement.next()) {
            const std::size_t start = block.size();
            for (int c = 0; c < columns; ++c) {
                if (c) block += ',';
                statement.valueInto(c, values[c]);
                appendCsvValue(block, values[c]);
            }
            endCsvLine(block, start, columns);
            if (block.size() >= 64 * 1024) flush();
        }
    } catch (...) {
        flush();  // the rows read before the failure are out, as each was before it
        throw;
    }
    flush();
    return true;
}

// A statement as named in a message: on one line, cut after 200 characters.
std::string shortened(const std::string& statement) {
    std::string line;
    for (const char c : statement) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.size() > 200) line = line.substr(0, 200) + "...";
    return "\"" + line + "\"";
}

// The name under which this tool's changes stand in the history.
const dbase::Author kAuthor{"ORVELIN-ADMIN", dbase::hostName()};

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
    db.setAuthor(kAuthor);
    // "-": the statements come on standard input (a script too long for a command line).
    const std::string text = args[1] == "-" ? std::string(std::istreambuf_iterator<char>(std::cin), {}) : args[1];
    const Args values = args.subspan(2);
    // Values belong to one statement: with values the text is prepared whole, and a
    // second statement in it is refused rather than run without them.
    const std::vector<std::string> statements = values.empty() ? dbase::splitStatements(text)
                                                               : std::vector<std::string>{text};
    if (statements.empty()) throw std::runtime_error("no SQL statement given");

    // A statement that fails ends the run; a transaction it leaves open is rolled
    // back, so "BEGIN; ...; COMMIT" is kept whole or not at all.
    const auto rollBackOpen = [&db] {
        if (!db.inTransaction()) return false;
        db.exec("ROLLBACK");
        return true;
    };
    bool printed = false;
    for (std::size_t n = 0; n < statements.size(); ++n) {
        try {
            dbase::Statement statement = db.prepare(statements[n]);
            for (std::size_t i = 0; i < values.size(); ++i) {
                const int index = static_cast<int>(i + 1);
                try {
                    statement.bind(index, dbase::Value(values[i]));
                } catch (const std::exception& e) {
                    // Mostly a value too many: name it, the engine's word alone is cryptic.
                    throw std::runtime_error("cannot bind value " + std::to_string(index) + " to ?" +
                                             std::to_string(index) + ": " + e.what());
                }
            }
            // Results of several queries are parted by an empty line.
            printed = writeRows(statement, std::cout, printed ? "\r\n" : "") || printed;
        } catch (const std::exception& e) {
            std::string message = "statement " + std::to_string(n + 1) + " of " + std::to_string(statements.size()) +
                                  " failed: " + shortened(statements[n]) + ": " + e.what();
            if (rollBackOpen()) message += "; the open transaction was rolled back";
            throw std::runtime_error(message);
        }
    }
    if (rollBackOpen())
        throw std::runtime_error("a transaction was begun and not committed; it was rolled back (end it with COMMIT)");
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

// A date of the command line: "yyyy-mm-dd" or "dd.mm.yyyy".
QDate dateArgument(const std::string& text) {
    const QString t = QString::fromStdString(text);
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid()) throw std::runtime_error("not a date: " + text + " (yyyy-mm-dd or dd.mm.yyyy)");
    return d;
}

int runHistory(Args args) {
    orvelin::HistoryFilter filter;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return usageError();
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        if (option == "--from") filter.from = dateArgument(value);
        else if (option == "--to") filter.to = dateArgument(value);
        else if (option == "--user") filter.user = QString::fromStdString(value).toUpper();
        else if (option == "--table") filter.table = QString::fromStdString(value);
        else if (option == "--key") filter.key = QString::fromStdString(value);
        else return usageError();
    }
    dbase::Database db(existingFolder(args[0]));
    std::cout << csvLine({"DATA", "ORA", "STATIE", "UTZ", "ACTIUNE", "TABELA", "CHEIE", "CRT", "CAMP", "VECHI", "NOU"});
    for (const orvelin::HistoryEntry& e : orvelin::ReadHistory(db, filter)) {
        std::cout << csvLine({e.date.toString(QStringLiteral("yyyy-MM-dd")).toStdString(), e.time.toStdString(),
                              e.workstation.toStdString(), e.user.toStdString(), e.action.toStdString(),
                              e.table.toStdString(), e.key.toStdString(), e.act ? std::to_string(e.act) : std::string(),
                              e.field.toStdString(), e.before.toStdString(), e.after.toStdString()});
    }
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
    {"sql", "sql [--stats] DIR \"STATEMENTS\"|- [VALUE...]",
     "run the SQL statements (separated by ';', or read from stdin with -) on the tables\n"
     "of DIR, in order, stopping at the first that fails; an open transaction is then\n"
     "rolled back. VALUEs are bound as text to ?1, ?2, ... of a single statement.\n"
     "Result rows go to stdout as CSV with a header line, an empty line between two\n"
     "results; --stats prints on stderr the bytes read and written from table and index files",
     2, true, runSql},
    {"dump", "dump FILE.dbf", "print the field list, a blank line, then the rows as CSV", 1, false,
     runDump},
    {"history", "history DIR [--from DATE] [--to DATE] [--user NAME] [--table T] [--key N]",
     "print the history of changes of the data folder DIR as CSV, oldest first: when, which\n"
     "workstation and user, the action, the table and record (its key; CRT the act it belongs\n"
     "to), the field with its old and new value. DATE is yyyy-mm-dd or dd.mm.yyyy; --key N\n"
     "matches a record's key or the CRT of its act. Writes of other programs are not in it",
     1, true, runHistory},
    {"backup", "backup DIR ARCHIVE",
     "save every file of the data folder DIR into the archive (.orv); files a restore could\n"
     "not take back are left out (or saved under another spelling) and named on stderr",
     2, false, runBackup},
    {"restore", "restore [--force] ARCHIVE DIR",
     "put the archive's files in place of the data folder's; on any fault DIR stays as it was;\n"
     "an older archive (without a list of control) that would remove tables of DIR while\n"
     "bringing tables the program does not know is refused unless --force is given",
     2, true, runRestore},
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
