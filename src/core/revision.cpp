#include "core/revision.h"

#include "core/cnp.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "dbase/cp1250.h"
#include "dbase/sql.h"
#include "statistics/bulletin_tables.h"
#include "templates/template_resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace orvelin {

namespace fs = std::filesystem;
using dbase::Char;
using dbase::Date;
using dbase::Decimal;
using dbase::FieldDef;
using dbase::Value;

namespace {

// ---------------------------------------------------------------- tables of the data folder

QString fileOf(const QString& table) {
    return table.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) ? table : table + QStringLiteral(".dbf");
}
QString pathOf(const QString& table) { return dataPath(fileOf(table)); }
fs::path fsPathOf(const QString& table) { return toPath(pathOf(table)); }
bool tableExists(const QString& table) { return QFileInfo::exists(pathOf(table)); }

std::vector<FieldDef> fieldsOf(const QString& table) { return dbase::readFields(fsPathOf(table)); }

const FieldDef* findField(const std::vector<FieldDef>& fields, const QString& name) {
    for (const FieldDef& f : fields)
        if (QString::fromStdString(f.name).compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}
bool has(const std::vector<FieldDef>& fields, const char* name) {
    return findField(fields, QLatin1String(name)) != nullptr;
}
// The declared width of a field; 0 when the table lacks it.
int widthOf(const std::vector<FieldDef>& fields, const char* name) {
    const FieldDef* f = findField(fields, QLatin1String(name));
    return f ? f->width : 0;
}
bool tableHas(const QString& table, const char* field) { return tableExists(table) && has(fieldsOf(table), field); }

// Statements name the program's own tables and fields only; every value is bound.
std::int64_t exec(const QString& sql, const std::vector<Value>& params = {}) {
    return db().exec(sql.toStdString(), params);
}

// "ADD ..." clauses: fields appended at the end of the record, blank in every row.
// A field the table already has is left as it is (an earlier, interrupted revision
// may have added it).
void addFields(const QString& table, std::initializer_list<FieldDef> fields) {
    for (const FieldDef& f : fields) {
        if (has(fieldsOf(table), f.name.c_str())) continue;
        dbase::addField(fsPathOf(table), f);
    }
}

// "DROP ..." clauses; a field the table no longer has is passed over.
void dropFields(const QString& table, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (!has(fieldsOf(table), name)) continue;
        dbase::dropField(fsPathOf(table), name);
    }
}

// A source value for a field `width` characters wide. The engine refuses a text that
// does not fit, it never cuts one: an old field wider than its new home is cut here,
// on purpose, to the new width (one character is one byte in the tables' code page).
QString fitted(const QString& table, const QString& alias, const char* field, int width) {
    const QString name = alias.isEmpty() ? QLatin1String(field) : alias + u'.' + QLatin1String(field);
    if (widthOf(fieldsOf(table), field) > width) return QStringLiteral("SUBSTR(%1, 1, %2)").arg(name).arg(width);
    return name;
}

QString joined(const std::vector<FieldDef>& fields) {
    QStringList names;
    for (const FieldDef& f : fields) names << QString::fromStdString(f.name);
    return names.join(QStringLiteral(", "));
}

// Puts a table built elsewhere (the temporary folder) in place of `target` of the
// data folder: copied beside the target first, so the last move is one rename on the
// same disk and readers see either the old table or the new one. With `replace`
// false an existing target (made meanwhile by another workstation) is kept and the
// built table dropped; returns whether the built table was put in place.
bool installTable(const QString& built, const QString& target, bool replace) {
    const QString staged = target + QStringLiteral(".nou");
    QFile::remove(staged);
    if (!QFile::copy(built, staged)) throw dbase::Error(FileFailure(FileAction::Copy, staged, errno, QStringLiteral("tabela")).toStdString());
    {
        QFile f(staged);
        if (f.open(QIODevice::ReadWrite)) ::fsync(f.handle());
    }
    const QByteArray from = QFile::encodeName(staged), to = QFile::encodeName(target);
    int rc = 0;
    if (replace) {
        rc = ::rename(from.constData(), to.constData());
    } else {
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A network disk without the no-replace rename: a hard link never replaces.
            rc = ::link(from.constData(), to.constData());
            if (rc == 0) ::unlink(from.constData());
        }
    }
    const int error = errno;
    QFile::remove(built);
    if (rc != 0) {
        QFile::remove(staged);
        if (!replace && error == EEXIST) return false;
        throw dbase::Error(FileFailure(FileAction::Write, target, error, QStringLiteral("tabela")).toStdString());
    }
    db().refresh();
    return true;
}

// A work table in the temporary folder, presented to SQL under `name` while it lives.
class WorkTable {
public:
    WorkTable(const QString& prefix, const QString& name, const std::vector<FieldDef>& layout)
        : name_(name.toStdString()) {
        path_ = FreeTempFileName(prefix, QStringLiteral(".dbf"));
        if (path_.isEmpty()) throw dbase::Error("Nu gasesc un nume liber pentru o tabela de lucru in " +
                                                workspace().tempDir.toStdString() + ".");
        if (!CreateTableIfMissing(toPath(path_), layout))
            throw dbase::Error("Tabela de lucru " + path_.toStdString() + " exista deja.");
        db().attach(name_, toPath(path_));
    }
    ~WorkTable() {
        try {
            db().detach(name_);
        } catch (const dbase::Error&) {
        }
        if (!path_.isEmpty()) QFile::remove(path_);
    }
    WorkTable(const WorkTable&) = delete;
    WorkTable& operator=(const WorkTable&) = delete;

    // Puts the work table in place of a table of the data folder; with `replace`
    // false a table made meanwhile by another workstation is kept instead.
    bool installAs(const QString& table, bool replace = true) {
        db().detach(name_);
        const QString target = pathOf(table);
        const QString built = path_;
        path_.clear();
        return installTable(built, target, replace);
    }

private:
    std::string name_;
    QString path_;
};

// Rewrites a table of the data folder with the rows the query gives, in `layout`.
void rebuildTable(const QString& table, const QString& prefix, const std::vector<FieldDef>& layout,
                  const QString& select, const std::vector<Value>& params) {
    WorkTable work(prefix, QStringLiteral("RevizieLucru"), layout);
    exec(QStringLiteral("INSERT INTO RevizieLucru (%1) %2").arg(joined(layout), select), params);
    work.installAs(table);
}

// ---------------------------------------------------------------- numbers of the settings

double StoredVersion() {
    bool ok = false;
    const double v = ReadIni(QStringLiteral("Server"), QStringLiteral("Versiune")).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

qint64 IndexNumber(const QString& key) {
    bool ok = false;
    const qint64 v = PeekIndex(key).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// ---------------------------------------------------------------- the mention models

// One model line "L - text" as a row; false for a line too short to hold a model.
struct ModelRow {
    QString tip, lin1, lin2;
};
bool ModelOfLine(const QString& line, ModelRow& row) {
    if (line.size() <= 10) return false;
    const QChar letter = line.at(0).toUpper();
    row.tip = QStringLiteral("CDNX").contains(letter) ? QString(letter) : QStringLiteral("X");
    const QString text = CleanText(line.mid(4));
    row.lin1 = text.left(254);
    // The catalogue keeps 508 characters of a model; the rest of a longer line is cut.
    row.lin2 = text.mid(254, 254);
    return true;
}

// ---------------------------------------------------------------- the inspection

// A table of birth acts as the inspection found it. The steps that change the layout
// of Nastere change NastereOld the same way, each by what that table itself holds:
// a move copies acts from one into the other, so the two must not drift apart.
struct BirthTable {
    QString name;
    std::vector<FieldDef> fields;
    bool oldSexWords = false;  // sex words ending in "esc"
};

BirthTable InspectBirthTable(const QString& name) {
    BirthTable b{name, fieldsOf(name), false};
    if (has(b.fields, "CSEX"))
        b.oldSexWords = IntOf(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CSEX LIKE ?1").arg(name).toStdString(),
                                          {std::string("%esc")})) > 0;
    return b;
}

struct Inspection {
    std::vector<FieldDef> nastere, decese, casatorie, transcrieri, statDec;
    bool oldSexWords = false;  // Nastere holds sex words ending in "esc"
    bool singleMentions = false;
    std::vector<BirthTable> births;  // Nastere, then NastereOld when the folder has it
};

Inspection Inspect() {
    Inspection in;
    in.births.push_back(InspectBirthTable(QStringLiteral("Nastere")));
    if (tableExists(QStringLiteral("NastereOld"))) in.births.push_back(InspectBirthTable(QStringLiteral("NastereOld")));
    in.nastere = in.births.front().fields;
    in.oldSexWords = in.births.front().oldSexWords;
    in.decese = fieldsOf(QStringLiteral("Decese"));
    in.casatorie = fieldsOf(QStringLiteral("Casatorie"));
    in.statDec = fieldsOf(QStringLiteral("StatDec"));
    if (!tableHas(QStringLiteral("Transcrieri"), "JUDDEST"))
        dbase::addField(fsPathOf(QStringLiteral("Transcrieri")), Char("JUDDEST", 64));
    WriteLog(QStringLiteral("   >>> Verific E7 in Transcrieri.dbf..."));
    in.transcrieri = fieldsOf(QStringLiteral("Transcrieri"));
    in.singleMentions = tableExists(QStringLiteral("Mentiuni"));
    WriteLog(QStringLiteral("   >>>  ok."));
    return in;
}

// ---------------------------------------------------------------- step helpers

// Widens a character field in place; a restructure that fails is passed over.
bool Widen(const QString& table, const char* field, int width) {
    try {
        FieldDef d = ReadFieldDesc(table, QLatin1String(field));
        d.width = width;
        AlterFieldDesc(table, QLatin1String(field), d);
        return true;
    } catch (const dbase::Error&) {
        return false;
    }
}

// The old sex words: "femeiesc" is female, any other word male. A blank sex stays
// blank: the office's old engine read a blank field as null, which no comparison matches.
void NewSexWords(const QString& table, const char* field) {
    if (!tableHas(table, field)) return;
    const QString f = QLatin1String(field);
    exec(QStringLiteral("UPDATE %1 SET %2 = 'feminin' WHERE %2 = 'femeiesc'").arg(table, f));
    exec(QStringLiteral("UPDATE %1 SET %2 = 'masculin' WHERE %2 <> 'feminin' AND %2 <> ''").arg(table, f));
}

// Dates of birth decoded from stored personal numeric codes, as SQL function
// NASCUT_LA(code): NULL when the code gives no date.
struct CodeDecoder {
    qint64 calls = 0, rows = 0;
    const std::function<void(qint64, qint64)>* progress = nullptr;
};

void NascutLaFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* d = static_cast<CodeDecoder*>(sqlite3_user_data(ctx));
    ++d->calls;
    if (d->progress && *d->progress && d->calls % 2000 == 0) (*d->progress)(d->calls / 2, d->rows);
    const unsigned char* text = sqlite3_value_text(argv[0]);
    const QString code = text ? QString::fromUtf8(reinterpret_cast<const char*>(text)).trimmed() : QString();
    const QDate born = cnp::NascutLa(code);
    // The decoder's stand-ins for "no date" (30.12.1899, and 01.01.1900 for digits
    // that form no calendar date) are not stored as anyone's birthday.
    if (!born.isValid() || born == cnp::DataZero() ||
        (born == QDate(1900, 1, 1) && code.mid(1, 6) != QLatin1String("000101"))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray iso = born.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    sqlite3_result_text(ctx, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
}

void FillParentBirthDates(const QString& table, const RevisionOptions& o) {
    CodeDecoder decoder;
    decoder.rows = IntOf(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table).toStdString()));
    decoder.progress = &o.rowProgress;
    sqlite3* h = db().handle();
    if (sqlite3_create_function_v2(h, "NASCUT_LA", 1, SQLITE_UTF8, &decoder, NascutLaFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw dbase::Error(sqlite3_errmsg(h));
    struct Unregister {
        sqlite3* h;
        ~Unregister() { sqlite3_create_function_v2(h, "NASCUT_LA", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
    } unregister{h};
    exec(QStringLiteral("UPDATE %1 SET TDATAN = NASCUT_LA(TCNP), MDATAN = NASCUT_LA(MCNP)").arg(table));
    if (o.rowProgress) o.rowProgress(decoder.rows, decoder.rows);
}

// The bulletins registered from the first day of this month on get NREXT 1, 2, 3 ...
// in the order of the table file (the statistics number them).
void RenumberBulletins(const RevisionOptions& o) {
    if (o.bulletins.renumber) o.bulletins.renumber(QDate(o.today.year(), o.today.month(), 1));
}

// Step 26: the village fields of the death bulletins and their registration date.
void BulletinLocalityFields(const RevisionOptions& o) {
    const QString statDec = QStringLiteral("StatDec");
    addFields(statDec, {Char("DOMSAT", 32), Decimal("DOMSATSIR", 6), Char("RESSAT", 32), Decimal("RESSATSIR", 6),
                        Date("DINDATA")});
    dropFields(statDec, {"DATAIN"});
    exec(QStringLiteral("UPDATE StatDec SET DOMSAT = '', DOMSATSIR = 0, RESSAT = '', RESSATSIR = 0"));
    for (const char* t : {"StatNasV", "StatNasM", "StatCas"}) dropFields(QLatin1String(t), {"DATAIN"});
    const dbase::Rows rows = db().select("SELECT rowid, INRGANUL, INRGLUNA, INRGZIUA FROM StatDec");
    for (const auto& row : rows.rows) {
        const QDate d(int(IntOf(row[1])), int(IntOf(row[2])), int(IntOf(row[3])));
        db().exec("UPDATE StatDec SET DINDATA = ?1 WHERE rowid = ?2", {DateValue(d), row[0]});
    }
    RenumberBulletins(o);
}

// Step 27: every bulletin is linked to its act by number and date; only those of
// the last 60 days that match an act are kept (the statistics link them).
void LinkBulletinsToActs(const Inspection& in, const RevisionOptions& o) {
    for (const char* t : {"StatNasV", "StatNasM", "StatDec"}) {
        addFields(QLatin1String(t), {Decimal("CRT", 10)});
        exec(QStringLiteral("UPDATE %1 SET CRT = -1").arg(QLatin1String(t)));
    }
    addFields(QStringLiteral("StatCas"), {Decimal("CRT", 10), Decimal("TRANSCRIS", 6)});
    exec(QStringLiteral("UPDATE StatCas SET CRT = -1, TRANSCRIS = 2"));
    if (o.bulletins.link) o.bulletins.link(o.today);
    if (has(in.statDec, "DOMSAT")) RenumberBulletins(o);
}

// Step 29: the one mentions table of old versions, split by the register of the act.
void SplitSingleMentions() {
    const QString m = QStringLiteral("Mentiuni");
    const QString cols = QStringLiteral("CRT, IDMENT, MDATA, MENTIUNE1, MENTIUNE2");
    const QString values = QStringLiteral("B.CRT, B.IDMENT, B.MDATA, %1, %2")
                               .arg(fitted(m, QStringLiteral("B"), "MENTIUNE1", 254),
                                    fitted(m, QStringLiteral("B"), "MENTIUNE2", 254));
    // Birth acts of earlier years are in NastereOld: their mentions go to MentNOld,
    // or they would be lost with the old table.
    const char* const pairs[][2] = {
        {"MentN", "Nastere"}, {"MentNOld", "NastereOld"}, {"MentC", "Casatorie"}, {"MentD", "Decese"}};
    for (const auto& p : pairs) {
        const QString into = QLatin1String(p[0]), acts = QLatin1String(p[1]);
        // A mention already copied (by a run stopped half-way) is not copied again.
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM Mentiuni B "
                            "WHERE B.CRT IN (SELECT CRT FROM %4) "
                            "AND B.IDMENT NOT IN (SELECT IDMENT FROM %1 WHERE IDMENT IS NOT NULL)")
                 .arg(into, cols, values, acts));
    }
    const QString file = pathOf(m);
    if (!QFile::remove(file)) throw dbase::Error(FileFailure(FileAction::Delete, file, errno, QStringLiteral("tabela")).toStdString());
    db().refresh();
}

// ---------------------------------------------------------------- the running layouts

struct RunningLayout {
    const char* table;
    std::vector<FieldDef> (*fields)();
};

const std::vector<RunningLayout>& BirthLayouts() {
    static const std::vector<RunningLayout> l = {
        {"Nastere", BirthFields},        {"NastereOld", BirthFields},        {"CNastere", CertificateFields},
        {"CNastereOld", CertificateFields}, {"MentN", MentionFields},       {"MentNOld", MentionFields},
    };
    return l;
}

const std::vector<RunningLayout>& OtherLayouts() {
    static const std::vector<RunningLayout> l = {
        {"Casatorie", MarriageFields},   {"CCAS", CertificateFields},   {"MentC", MarriageMentionFields},
        {"Decese", DeathFields},         {"CDEC", CertificateFields},   {"MentD", MentionFields},
        {"Transcrieri", TranscriptionFields}, {"StatNasV", StatNasVFields}, {"StatNasM", StatNasMFields},
        {"StatCas", StatCasFields},      {"StatDec", StatDecFields},
    };
    return l;
}

// Brings a table to the running program's layout once the upgrade steps are done:
// fields the program uses and the table lacks are appended (blank), and a table
// holding exactly the program's fields in another order (the steps append at the
// end) is rewritten in the program's order, every row kept. A table with fields of
// its own, or with a field of another type or width, keeps its layout.
void AlignTable(const RunningLayout& l) {
    const QString table = QLatin1String(l.table);
    if (!tableExists(table)) return;
    const std::vector<FieldDef> target = l.fields();
    for (const FieldDef& f : target)
        if (!has(fieldsOf(table), f.name.c_str())) dbase::addField(fsPathOf(table), f);
    const std::vector<FieldDef> now = fieldsOf(table);
    if (now == target || now.size() != target.size()) return;
    for (const FieldDef& f : target) {
        const FieldDef* g = findField(now, QString::fromStdString(f.name));
        if (!g || g->type != f.type || g->width != f.width || g->decimals != f.decimals) return;
    }
    rebuildTable(table, table, target,
                 QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(joined(target), table), {});
}

void AlignTables(const std::vector<RunningLayout>& layouts) {
    for (const RunningLayout& l : layouts) AlignTable(l);
}

// ---------------------------------------------------------------- the upgrade steps

void StepsTo30(const Inspection& in, const RevisionOptions& o) {
    const QString decese = QStringLiteral("Decese"), casatorie = QStringLiteral("Casatorie"),
                  transcrieri = QStringLiteral("Transcrieri");
    const QDate today = o.today;

    // 1
    if (!has(in.decese, "CAUZA")) {
        WriteLog(QStringLiteral("Upgrade Expirat ..."));
        addFields(decese, {Char("CAUZA", 100)});
        WriteLog(QStringLiteral(" >>> ok."));
    }
    // 2
    if (has(in.decese, "PRIMARIE")) {
        WriteLog(QStringLiteral("Upgrade E2 ..."));
        addFields(decese, {Char("INCHLOC", 32)});
        exec(QStringLiteral("UPDATE Decese SET INCHLOC = %1").arg(fitted(decese, QString(), "PRIMARIE", 32)));
        dropFields(decese, {"PRIMARIE"});
        WriteLog(QStringLiteral(" >>> ok."));
    }
    // 3
    if (!has(in.decese, "INRGLOC")) {
        WriteLog(QStringLiteral("Upgrade E3 ..."));
        addFields(decese, {Char("INRGLOC", 32), Char("INRGJUD", 32), Char("SEX", 10), Decimal("ANUL", 6),
                           Decimal("LUNA", 6), Decimal("ZIUA", 6)});
        WriteLog(QStringLiteral(" >>> ok."));
    }
    // 4: the running program has no INCHLOC / INCHJUD in Decese. Looked at now, since
    // step 2 may have just made INCHLOC; the town hall a death was registered at is
    // its place of registration, so a value there is kept in a blank INRGLOC / INRGJUD
    // rather than dropped.
    if (tableHas(decese, "INCHLOC") || tableHas(decese, "INCHJUD")) {
        const std::vector<FieldDef> f = fieldsOf(decese);
        if (has(f, "INCHLOC"))
            exec(QStringLiteral("UPDATE Decese SET INRGLOC = %1 WHERE INRGLOC = '' AND INCHLOC <> ''")
                     .arg(fitted(decese, QString(), "INCHLOC", widthOf(f, "INRGLOC"))));
        if (has(f, "INCHJUD"))
            exec(QStringLiteral("UPDATE Decese SET INRGJUD = %1 WHERE INRGJUD = '' AND INCHJUD <> ''")
                     .arg(fitted(decese, QString(), "INCHJUD", widthOf(f, "INRGJUD"))));
        dropFields(decese, {"INCHLOC", "INCHJUD"});
    }
    // 5: the county of the old layout is the county where the marriage was concluded;
    // it is kept there (INCHJUD, which step 7 would add empty) rather than dropped.
    if (tableHas(casatorie, "JUDET")) {
        addFields(casatorie, {Char("INCHJUD", 32)});
        exec(QStringLiteral("UPDATE Casatorie SET INCHJUD = %1 WHERE INCHJUD = ''")
                 .arg(fitted(casatorie, QString(), "JUDET", widthOf(fieldsOf(casatorie), "INCHJUD"))));
        dropFields(casatorie, {"JUDET"});
    }
    // 6
    if (has(in.casatorie, "PRIMARIE")) {
        addFields(casatorie, {Char("INCHLOC", 32)});
        exec(QStringLiteral("UPDATE Casatorie SET INCHLOC = %1").arg(fitted(casatorie, QString(), "PRIMARIE", 32)));
        dropFields(casatorie, {"PRIMARIE"});
    }
    // 7
    if (!has(in.casatorie, "INCHJUD")) {
        addFields(casatorie, {Char("INCHJUD", 32), Char("INRGLOC", 32), Char("INRGJUD", 32), Char("FSEX", 10),
                              Decimal("FANUL", 6), Decimal("FLUNA", 6), Decimal("FZIUA", 6), Char("MSEX", 10),
                              Decimal("MANUL", 6), Decimal("MLUNA", 6), Decimal("MZIUA", 6)});
    }
    // 8
    if (!has(in.casatorie, "INCHDATA")) addFields(casatorie, {Date("INCHDATA")});
    // 9 (looked at now)
    for (const BirthTable& b : in.births) {
        if (tableHas(b.name, "INRGLOC")) continue;
        addFields(b.name, {Char("INRGLOC", 32), Char("INRGJUD", 32), Char("CSEX", 10), Decimal("CANUL", 6),
                           Decimal("CLUNA", 6), Decimal("CZIUA", 6)});
    }
    // 10
    if (!has(in.transcrieri, "PRIMARIA")) {
        addFields(transcrieri, {Char("PRIMARIA", 32)});
        try {
            AlterFieldDesc(transcrieri, QStringLiteral("NRDOS"), Char("NRDOS", 16));
        } catch (const dbase::Error&) {
            const QString phone = SupportTelephone();
            Mesaj(QStringLiteral("Actualizare"),
                  QStringLiteral("Actualizare esuata! Anuntati reprezentatul Tarvenic") +
                      (phone.isEmpty() ? QString() : QStringLiteral(" : ") + phone) + QStringLiteral("!"),
                  mbOK, mkError);
        }
    }
    // 11
    if (!has(in.decese, "LIVRET")) addFields(decese, {Char("LIVRET", 32)});
    // 12
    if (!has(in.transcrieri, "PRIMDEST")) {
        dropFields(transcrieri, {"TARA"});
        addFields(transcrieri, {Char("ELIBDE", 32), Char("PRIMDEST", 24), Char("ADRNR", 12), Date("ADRDATA"),
                                Char("CSERIA", 10), Char("CNR", 16), Char("SOLIC", 32), Char("SOLLOC", 24),
                                Char("SOLSTR", 32), Char("SOLNR", 8), Char("SOLBL", 8), Char("SOLSC", 8),
                                Char("SOLET", 6), Char("SPC", 32)});
        if (tableHas(transcrieri, "PRIMARIA")) {
            exec(QStringLiteral("UPDATE Transcrieri SET ELIBDE = %1").arg(fitted(transcrieri, QString(), "PRIMARIA", 32)));
            // The running program keeps PRIMARIA as an empty last field; the
            // alignment after the steps appends it again.
            dropFields(transcrieri, {"PRIMARIA"});
        }
    }
    // 13: CLOC, TLOC and MLOC widened to 60 (in place: the alignment puts every field
    // where the running program has it, so the copy through XX1..XX3 is not needed).
    for (const BirthTable& b : in.births) {
        if (widthOf(b.fields, "CLOC") >= 60) continue;
        for (const char* f : {"CLOC", "TLOC", "MLOC"}) {
            FieldDef d = ReadFieldDesc(b.name, QLatin1String(f));
            d.width = std::max(d.width, 60);
            AlterFieldDesc(b.name, QLatin1String(f), d);
        }
    }
    // 14
    if (!has(in.nastere, "NRINREG")) {
        for (const QString& t : {casatorie, decese}) {
            addFields(t, {Decimal("NRINREG", 10)});
            exec(QStringLiteral("UPDATE %1 SET NRINREG = 0").arg(t));
        }
    }
    for (const BirthTable& b : in.births) {
        if (has(b.fields, "NRINREG")) continue;
        addFields(b.name, {Decimal("NRINREG", 10)});
        exec(QStringLiteral("UPDATE %1 SET NRINREG = 0").arg(b.name));
    }
    // 15
    for (const BirthTable& b : in.births)
        if (!has(b.fields, "NUMEANT") && b.oldSexWords) addFields(b.name, {Char("NUMEANT", 32), Char("BICI", 16)});
    // 16. Step 19 puts the new words in capitals, as the program writes and compares
    // them; where it will not run (the marriages have FACTNR already) that is done here.
    std::vector<std::pair<QString, const char*>> sexFields;
    if (in.oldSexWords) sexFields = {{decese, "SEX"}, {casatorie, "FSEX"}, {casatorie, "MSEX"}};
    for (const BirthTable& b : in.births)
        if (b.oldSexWords) sexFields.emplace_back(b.name, "CSEX");
    for (const auto& [table, field] : sexFields) {
        NewSexWords(table, field);
        if (has(in.casatorie, "FACTNR") && tableHas(table, field))
            exec(QStringLiteral("UPDATE %1 SET %2 = UPPER(%2)").arg(table, QLatin1String(field)));
    }
    // 17
    for (const BirthTable& b : in.births) {
        if (has(b.fields, "TDATAN")) continue;
        addFields(b.name, {Date("TDATAN"), Date("MDATAN")});
        FillParentBirthDates(b.name, o);
    }
    // 18: an act whose country of birth is not Romania was transcribed. A blank
    // country says nothing (the old engine's null), so it is left alone.
    for (const BirthTable& b : in.births) {
        if (has(b.fields, "CMENTIUNE")) continue;
        addFields(b.name, {Char("CMENTIUNE", 32)});
        exec(QStringLiteral("UPDATE %1 SET CMENTIUNE = 'ACT TRANSCRIS' WHERE NOT (CTARA LIKE 'ROM%') AND CTARA <> ''")
                 .arg(b.name));
    }
    // 19
    if (!has(in.casatorie, "FACTNR")) {
        addFields(casatorie, {Char("FACTNR", 12), Date("FACTDATA"), Char("MACTNR", 12), Date("MACTDATA")});
        exec(QStringLiteral("UPDATE Casatorie SET FACTDATA = ?1, MACTDATA = ?1, FSEX = UPPER(FSEX), MSEX = UPPER(MSEX)"),
             {DateValue(today)});
        for (const BirthTable& b : in.births) exec(QStringLiteral("UPDATE %1 SET CSEX = UPPER(CSEX)").arg(b.name));
        exec(QStringLiteral("UPDATE Decese SET SEX = UPPER(SEX)"));
    }
    // 20: widened in place, as step 13.
    if (widthOf(in.transcrieri, "JUDDEST") < 50) {
        FieldDef d = ReadFieldDesc(transcrieri, QStringLiteral("JUDDEST"));
        d.width = 64;
        AlterFieldDesc(transcrieri, QStringLiteral("JUDDEST"), d);
    }
    // 21
    for (const BirthTable& b : in.births) {
        if (has(b.fields, "NUMEANTM")) continue;
        addFields(b.name, {Char("NUMEANTM", 32)});
        if (tableHas(b.name, "NUMEANT")) {
            exec(QStringLiteral("UPDATE %1 SET NUMEANTM = %2").arg(b.name, fitted(b.name, QString(), "NUMEANT", 32)));
            dropFields(b.name, {"NUMEANT"});
        }
    }
    // 22
    for (const BirthTable& b : in.births)
        if (!has(b.fields, "NUMEANTT")) addFields(b.name, {Char("NUMEANTT", 32)});
    // 23
    if (!has(in.decese, "ACTNR")) addFields(decese, {Char("ACTNR", 12), Date("ACTDATA")});
    // 24
    for (const BirthTable& b : in.births)
        if (!has(b.fields, "CCNR")) addFields(b.name, {Char("CCNR", 16), Date("CCDATA"), Char("CCLOC", 32)});
    // 25
    if (!has(in.nastere, "NRDET")) addFields(casatorie, {Char("NRDET", 2)});
    for (const BirthTable& b : in.births)
        if (!has(b.fields, "NRDET")) addFields(b.name, {Char("NRDET", 2)});
    // 26
    if (!has(in.statDec, "DOMSAT")) BulletinLocalityFields(o);
    // 27
    if (!has(in.statDec, "CRT")) LinkBulletinsToActs(in, o);
    // 28
    if (!has(in.transcrieri, "SOLAP")) addFields(transcrieri, {Char("SOLAP", 8)});
    // 29
    if (in.singleMentions) SplitSingleMentions();
    // 30
    for (const BirthTable& b : in.births)
        if (widthOf(b.fields, "CJUD") < 60) Widen(b.name, "CJUD", 60);
}

void StepsFrom31(const Inspection& in) {
    const QString decese = QStringLiteral("Decese"), casatorie = QStringLiteral("Casatorie");
    // 31
    if (widthOf(in.decese, "ADRESA") < 50) Widen(decese, "ADRESA", 50);
    // 32
    if (widthOf(in.casatorie, "FJUD") < 60) {
        Widen(casatorie, "FJUD", 60);
        Widen(casatorie, "MJUD", 60);
        addFields(QStringLiteral("MentC"), {Char("MENTIUNE3", 254)});
    }
    // 33
    if (widthOf(in.casatorie, "INRGJUD") < 60) Widen(casatorie, "INRGJUD", 60);
    // 34
    if (widthOf(in.casatorie, "INCHJUD") < 60) Widen(casatorie, "INCHJUD", 60);
    // 35
    if (widthOf(in.casatorie, "FNUME") < 50) {
        for (const char* f : {"FNUME", "MNUME", "FPRENUME", "MPRENUME", "FTATAN", "FTATAP", "FMAMAN", "FMAMAP",
                              "MTATAN", "MTATAP", "MMAMAN", "MMAMAP", "FNUMEF", "MNUMEF"})
            Widen(casatorie, f, 50);
    }
}

// ---------------------------------------------------------------- the yearly move

const char* const kBirthTables[] = {"Nastere", "NastereOld", "CNastere", "CNastereOld", "MentN", "MentNOld"};

enum class Move { NotDue, Done, Postponed };

// The "Old" table takes the rows of its current twin as they are: a field of
// `copied` that the current table has wider (or that the old one lacks, a layout
// change an earlier program made to one table only) is widened or added there
// first, so a move never fails on a width.
void FitOldTwin(const QString& current, const QString& old, const std::vector<FieldDef>& copied) {
    if (!tableExists(current) || !tableExists(old)) return;
    const std::vector<FieldDef> from = fieldsOf(current);
    for (const FieldDef& field : copied) {
        const FieldDef* src = findField(from, QString::fromStdString(field.name));
        if (!src) continue;
        const std::vector<FieldDef> to = fieldsOf(old);
        const FieldDef* dst = findField(to, QString::fromStdString(field.name));
        if (!dst) {
            dbase::addField(fsPathOf(old), *src);
            continue;
        }
        if (dst->type != src->type || (dst->width >= src->width && dst->decimals >= src->decimals)) continue;
        FieldDef wider = *dst;
        wider.width = std::max(dst->width, src->width);
        wider.decimals = std::max(dst->decimals, src->decimals);
        AlterFieldDesc(old, QString::fromStdString(dst->name), wider);
    }
}

// The birth acts dated before 1 January of this year go to NastereOld, with their
// certificates and mentions. Every part copies before anything is deleted, and a
// part already done is not done again: an act whose CRT is in NastereOld is not
// copied again, nor are certificates and mentions whose CRT is already in the old
// tables, and only acts found in NastereOld are deleted. A move stopped half-way
// (a crash, a full disk) is finished by the next start, each act once. ANARHIVAT is
// written at the end, so that next start knows the move is still due.
Move MoveEarlierYears(const QDate& today, QString& problem) {
    if (IndexNumber(QStringLiteral("ANARHIVAT")) >= today.year()) return Move::NotDue;
    for (const char* t : kBirthTables) {
        const QString table = QLatin1String(t);
        if (!tableExists(table)) continue;
        try {
            dbase::ExclusiveTable held(fsPathOf(table));
        } catch (const dbase::Error& e) {
            problem = QString::fromUtf8(e.what());
            return Move::Postponed;
        }
    }
    FitOldTwin(QStringLiteral("Nastere"), QStringLiteral("NastereOld"), BirthFields());
    FitOldTwin(QStringLiteral("CNastere"), QStringLiteral("CNastereOld"), CertificateFields());
    FitOldTwin(QStringLiteral("MentN"), QStringLiteral("MentNOld"), MentionFields());

    const Value cut = DateValue(QDate(today.year(), 1, 1));
    const QString moved = QStringLiteral("(SELECT CRT FROM Nastere WHERE DINDATA < ?1)");
    // Certificates and mentions of acts that stay: those dated this year and those
    // without a date. Those whose act is in neither table are dropped.
    const QString staying = QStringLiteral("(SELECT CRT FROM Nastere WHERE DINDATA >= ?1 OR DINDATA IS NULL)");

    const QString acts = joined(BirthFields());
    exec(QStringLiteral("INSERT INTO NastereOld (%1) SELECT %1 FROM Nastere WHERE DINDATA < ?1 "
                        "AND CRT NOT IN (SELECT CRT FROM NastereOld WHERE CRT IS NOT NULL)")
             .arg(acts),
         {cut});

    struct Children {
        const char *current, *old;
        std::vector<FieldDef> (*fields)();
    };
    const Children children[] = {{"CNastere", "CNastereOld", CertificateFields}, {"MentN", "MentNOld", MentionFields}};
    for (const Children& c : children) {
        const QString current = QLatin1String(c.current), old = QLatin1String(c.old);
        const QString cols = joined(c.fields());
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE CRT IN %4 "
                            "AND CRT NOT IN (SELECT CRT FROM %1 WHERE CRT IS NOT NULL)")
                 .arg(old, cols, current, moved),
             {cut});
        rebuildTable(current, current, c.fields(),
                     QStringLiteral("SELECT %1 FROM %2 WHERE CRT IN %3 ORDER BY rowid").arg(cols, current, staying),
                     {cut});
        BuildIndex(pathOf(old), QStringLiteral("CRT"));
    }

    exec(QStringLiteral("DELETE FROM Nastere WHERE DINDATA < ?1 AND CRT IN (SELECT CRT FROM NastereOld)"), {cut});
    PackTable(pathOf(QStringLiteral("Nastere")));
    SetIndex(QStringLiteral("ANARHIVAT"), QString::number(today.year()));
    return Move::Done;
}

void RunMove(const QDate& today, RevisionReport& report) {
    switch (MoveEarlierYears(today, report.problem)) {
    case Move::NotDue: break;
    case Move::Done: report.moved = true; break;
    case Move::Postponed: report.movePostponed = true; break;
    }
}

}  // namespace

// ---------------------------------------------------------------- public

FieldDef ReadFieldDesc(const QString& table, const QString& field) {
    return dbase::readFieldDesc(fsPathOf(table), field.toStdString());
}

void AlterFieldDesc(const QString& table, const QString& field, const FieldDef& desc) {
    dbase::alterFieldDesc(fsPathOf(table), field.toStdString(), desc);
}

bool CreeazaModele() {
    const QString target = pathOf(QStringLiteral("MentSTAS"));
    if (QFileInfo::exists(target)) return false;
    initTemplateResources();
    QFile resource(QStringLiteral(":/templates/MENTIUNIT/MODEL"));
    if (!resource.open(QIODevice::ReadOnly)) throw dbase::Error("Programul nu contine modelele de mentiuni.");
    const QByteArray bytes = resource.readAll();
    const QString text = QString::fromStdString(dbase::fromCp1250(std::string_view(bytes.constData(), size_t(bytes.size()))));

    WorkTable work(QStringLiteral("MentT"), QStringLiteral("ModeleNoi"), MentionModelFields());
    qint64 idm = 0;
    {
        dbase::Statement insert = db().prepare("INSERT INTO ModeleNoi (IDM, TIP, LIN1, LIN2) VALUES (?1, ?2, ?3, ?4)");
        for (QString line : text.split(u'\n')) {
            if (line.endsWith(u'\r')) line.chop(1);
            ModelRow row;
            if (!ModelOfLine(line, row)) continue;
            insert.reset();
            insert.bindAll({++idm, TextValue(row.tip), TextValue(row.lin1), TextValue(row.lin2)});
            while (insert.next()) {
            }
        }
    }
    if (!work.installAs(QStringLiteral("MentSTAS"), false)) return false;
    // The counter only rises: models added by hand on another catalogue keep theirs.
    IniFile(dataPath(QStringLiteral("Orvelin.ini"))).update(QStringLiteral("INDEX"), QStringLiteral("IDM"),
                                                          [idm](const QString& old) {
                                                              bool ok = false;
                                                              const qint64 v = old.trimmed().toLongLong(&ok);
                                                              return QString::number(ok ? std::max(v, idm + 1) : idm + 1);
                                                          });
    return true;
}

namespace {
BulletinUpkeep& installedUpkeep() {
    static BulletinUpkeep upkeep;
    return upkeep;
}
}  // namespace

void SetBulletinUpkeep(BulletinUpkeep upkeep) { installedUpkeep() = std::move(upkeep); }
const BulletinUpkeep& InstalledBulletinUpkeep() { return installedUpkeep(); }

RevisionReport ReviseData(const RevisionOptions& o) {
    RevisionReport report;
    report.purged = o.bulletins.purge && o.bulletins.purge(o.today);

    const double version = StoredVersion();
    // The two templates of a much older program are written anew from the carried
    // ones. The extraction only writes missing files, so it runs when one was deleted.
    if (version < 2.27) {
        bool deleted = false;
        if (version < 2.08) deleted = QFile::remove(dataPath(QStringLiteral("Comunicare.rtf"))) || deleted;
        deleted = QFile::remove(dataPath(QStringLiteral("Publicatie.rtf"))) || deleted;
        if (deleted && o.extractTemplates) o.extractTemplates();
    }

    const double running = QString::fromLatin1(ProgramVersion).toDouble();
    if (std::abs(version - running) < 1e-9) {
        // The same version: only the move of a new year may be due. An office that
        // keeps one program version for years must still see its acts moved.
        RunMove(o.today, report);
        return report;
    }
    // Written first: a revision that fails half-way is not repeated at the next start.
    WriteIni(QStringLiteral("Server"), QStringLiteral("Versiune"), QString::fromLatin1(ProgramVersion));
    report.upgraded = true;
    CreeazaModele();

    const Inspection in = Inspect();
    StepsTo30(in, o);
    AlignTables(BirthLayouts());
    RunMove(o.today, report);
    StepsFrom31(in);
    AlignTables(OtherLayouts());
    // The tables whose fields changed are presented anew to the shared connection now,
    // outside any transaction: the first writes into them may come in one.
    db().refresh();
    return report;
}

}  // namespace orvelin
