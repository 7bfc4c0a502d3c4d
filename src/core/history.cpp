/*
 * Reads the change history that the database engine writes into the Istoric table, and records the
 * office's own settings changes into it. Queries are built as parameterised SQL from a Filter, and
 * the value pieces of each change are joined back into one HistoryEntry. The static register list
 * maps each table to its register, so whole acts can be followed across their certificates,
 * mentions and bulletins. ExportHistory turns entries into a minimal .xlsx package of five pugixml
 * documents. The settings writers read each old value, write the new ones, and only then record
 * the keys whose values differ.
 */
#include "core/history.h"

#include "core/services.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "dbase/disk_index.h"
#include "documents/workbook_package.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <pugixml.hpp>

#include <stdexcept>

namespace orvelin {

namespace {

// The author for every connection of this process; the program's own name until SetHistoryUser is
// called with a signed-in user.
QString g_user = kProgramUser;

const QString kSharedSettings = QStringLiteral("SETARI");
const QString kLocalSettings = QStringLiteral("SETARI LOCALE");

// One "?" per value, comma-separated; for example, n = 3 gives "?, ?, ?", which is used inside IN
// (...) together with texts() on the same list.
QString placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Text values in list order, so they bind one-to-one to the placeholders built from the same
// list's size.
std::vector<dbase::Value> texts(const QStringList& list) {
    std::vector<dbase::Value> v;
    for (const QString& s : list) v.push_back(TextValue(s));
    return v;
}

// Readers check for the history file first and return nothing when it is absent, rather than
// querying a table that a folder without history does not have.
bool hasHistory(dbase::Database& db) {
    return QFileInfo::exists(FindDataFile(fromPath(db.dataDir()), kHistoryFile));
}

// The order is fixed because entriesOf reads by index: 0 DATA, 5 TABELA, 6 CHEIE, 7 CRT, 8 CAMP, 9
// PARTE, 10 VECHI, 11 NOU.
constexpr const char* kColumns = "DATA, ORA, STATIE, UTZ, ACTIUNE, TABELA, CHEIE, CRT, CAMP, PARTE, VECHI, NOU";

// The rows of a query over the history, each value's pieces joined into one entry.
// Every piece but a value's last fills its field: its blanks at the end are the value's.
std::vector<HistoryEntry> entriesOf(dbase::Database& db, const Filter& f) {
    std::vector<HistoryEntry> out;
    if (!hasHistory(db)) return out;
    // Ordering by rowid keeps a value's pieces adjacent and in written order, which the joining
    // below depends on.
    const std::string sql = QStringLiteral("SELECT %1 FROM Istoric %2 ORDER BY rowid")
                                .arg(QLatin1String(kColumns), f.where())
                                .toStdString();
    dbase::Statement st = db.prepare(sql);
    st.bindAll(f.params());
    // The earlier piece is padded back to the full piece width before the next piece is appended,
    // because a stored piece loses its trailing blanks.
    const auto padded = [](QString& s) {
        if (s.size() < dbase::kHistoryValueWidth) s += QString(dbase::kHistoryValueWidth - s.size(), u' ');
    };
    while (st.next()) {
        const qint64 part = IntOf(st.value(9));
        const QString table = TextOf(st.value(5)), key = TextOf(st.value(6)), field = TextOf(st.value(8));
        // A piece after the first continues the previous entry only if that entry has the same
        // table, key and field; otherwise it starts a new entry.
        if (part > 1 && !out.empty() && out.back().table == table && out.back().key == key &&
            out.back().field == field) {
            HistoryEntry& e = out.back();
            const QString before = TextOf(st.value(10)), after = TextOf(st.value(11));
            // Padding happens only when this side has more text, so a before value that ended in
            // an earlier piece gains no trailing blanks while the after value goes on.
            if (!before.isEmpty()) padded(e.before);
            if (!after.isEmpty()) padded(e.after);
            e.before += before;
            e.after += after;
            continue;
        }
        HistoryEntry e;
        // The date is stored as yyyy-MM-dd text; text in any other form leaves an invalid QDate.
        e.date = QDate::fromString(TextOf(st.value(0)), QStringLiteral("yyyy-MM-dd"));
        e.time = TextOf(st.value(1));
        e.workstation = TextOf(st.value(2));
        e.user = TextOf(st.value(3));
        e.action = TextOf(st.value(4));
        e.table = table;
        e.key = key;
        e.act = IntOf(st.value(7));
        e.field = field;
        e.before = TextOf(st.value(10));
        e.after = TextOf(st.value(11));
        out.push_back(std::move(e));
    }
    return out;
}

// The CRTs of the acts numbered `number` in the register, as the history knows them
// (so a deleted act is found too).
std::vector<dbase::Value> actsNumbered(dbase::Database& db, const HistoryRegister& r, qint64 number) {
    // The binding order matches the SQL: the act-table names first, then the number twice, once
    // for NOU and once for VECHI, both compared as text.
    std::vector<dbase::Value> params = texts(r.actTables);
    params.push_back(TextValue(QString::number(number)));
    params.push_back(TextValue(QString::number(number)));
    const std::string sql =
        QStringLiteral("SELECT DISTINCT CRT FROM Istoric WHERE TABELA IN (%1) AND CAMP = 'NR' AND (NOU = ? OR VECHI = ?)")
            .arg(placeholders(r.actTables.size()))
            .toStdString();
    std::vector<dbase::Value> crts;
    for (const auto& row : db.select(sql, params).rows)
        if (IntOf(row[0]) != 0) crts.push_back(row[0]);
    return crts;
}

}  // namespace

// Each declaration gives the table, its record-key field, its act field ("" when the records have
// no act, so their CRT stays 0) and the fields whose values are never written out.
void DeclareTableHistory() {
    using dbase::declareHistory;
    for (const char* acts : {"Nastere", "NastereOld", "Casatorie", "Decese"}) declareHistory(acts, {"CRT", "CRT", {}});
    for (const char* certificates : {"CNastere", "CNastereOld", "CCAS", "CDEC"})
        declareHistory(certificates, {"CRT", "CRT", {}});
    // Mentions are keyed by their own IDMENT but belong to an act through CRT, so ActHistory finds
    // them along with the act.
    for (const char* mentions : {"MentN", "MentNOld", "MentC", "MentD"}) declareHistory(mentions, {"IDMENT", "CRT", {}});
    for (const char* bulletins : {"StatNasV", "StatNasM", "StatCas", "StatDec"})
        declareHistory(bulletins, {"IDEXT", "CRT", {}});
    declareHistory("Transcrieri", {"TRID", "", {}});
    declareHistory("Rectificari", {"CRT", "CRT", {}});
    declareHistory("RectifDet", {"NRR", "CRT", {}});
    declareHistory("Arhiva", {"CODARH", "", {}});
    declareHistory("Siruta", {"IDSIR", "", {}});
    declareHistory("MentSTAS", {"IDM", "", {}});
    // A password is recorded as changed, never with its stored form.
    declareHistory("PS", {"UTZ", "", {"PSD"}});
}

void SetHistoryUser(const QString& user) {
    // An empty name falls back to the program user; the author sent to the database also carries
    // this machine's host name.
    g_user = user.isEmpty() ? kProgramUser : user;
    SetDatabaseAuthor({g_user.toStdString(), QSysInfo::machineHostName().toStdString()});
}

QString HistoryUser() { return g_user; }

const std::vector<HistoryRegister>& HistoryRegisters() {
    // Built once on first call; RegisterOfTable returns pointers into it, and they stay valid for
    // the whole run. The Setari register lists the same source names that recordSettings writes as
    // the table.
    static const std::vector<HistoryRegister> registers = {
        {QStringLiteral("Nasteri"),
         {"Nastere", "NastereOld", "CNastere", "CNastereOld", "MentN", "MentNOld", "StatNasV", "StatNasM"},
         {"Nastere", "NastereOld"}},
        {QStringLiteral("Casatorii"), {"Casatorie", "CCAS", "MentC", "StatCas"}, {"Casatorie"}},
        {QStringLiteral("Decese"), {"Decese", "CDEC", "MentD", "StatDec"}, {"Decese"}},
        {QStringLiteral("Transcrieri"), {"Transcrieri"}, {}},
        {QStringLiteral("Rectificari"), {"Rectificari", "RectifDet"}, {}},
        {QStringLiteral("Utilizatori"), {"PS"}, {}},
        {QStringLiteral("Setari"), {kSharedSettings, kLocalSettings}, {}},
        {QStringLiteral("Alte tabele"), {"Arhiva", "Siruta", "MentSTAS"}, {}},
    };
    return registers;
}

const HistoryRegister* RegisterOfTable(const QString& table) {
    for (const HistoryRegister& r : HistoryRegisters())
        if (r.tables.contains(table, Qt::CaseInsensitive)) return &r;
    return nullptr;
}

std::vector<HistoryEntry> ReadHistory(dbase::Database& db, const HistoryFilter& filter) {
    Filter f;
    if (filter.from.isValid()) f.add(QStringLiteral("(DATA >= ?)"), {DateValue(filter.from)});
    if (filter.to.isValid()) f.add(QStringLiteral("(DATA <= ?)"), {DateValue(filter.to)});
    if (!filter.user.isEmpty()) f.add(QStringLiteral("(UTZ = ?)"), {TextValue(filter.user)});
    if (!filter.table.isEmpty()) f.add(QStringLiteral("(TABELA = ?)"), {TextValue(filter.table)});
    if (!filter.key.isEmpty()) {
        bool numeric = false;
        const qint64 crt = filter.key.toLongLong(&numeric);
        // A numeric key also matches the act's CRT. For a non-numeric key the second value is
        // null, and CRT = NULL matches nothing in SQL, so "AB" matches only CHEIE while "123"
        // matches CHEIE '123' or CRT 123.
        f.add(QStringLiteral("(CHEIE = ? OR CRT = ?)"), {TextValue(filter.key), numeric ? dbase::Value(crt) : dbase::Value()});
    }
    std::vector<const HistoryRegister*> registers;
    for (const HistoryRegister& r : HistoryRegisters())
        if (filter.registerName.isEmpty() || r.name == filter.registerName) registers.push_back(&r);
    if (!filter.registerName.isEmpty()) {
        // A register name that is not in the list gives no entries.
        if (registers.empty()) return {};
        f.add("(TABELA IN (" + placeholders(registers.front()->tables.size()) + "))", texts(registers.front()->tables));
    }
    // For act number 5 in Nasteri, finding CRTs 17 and 40 adds "(TABELA IN (eight ?) AND CRT IN
    // (?, ?))", with values bound as the eight table names and then 17 and 40, in placeholder
    // order. Registers without act tables, or with no such act, add no term.
    if (filter.actNumber > 0 && hasHistory(db)) {
        // The acts of that number, each with everything of its register.
        QStringList terms;
        std::vector<dbase::Value> values;
        for (const HistoryRegister* r : registers) {
            if (r->actTables.isEmpty()) continue;
            const auto crts = actsNumbered(db, *r, filter.actNumber);
            if (crts.empty()) continue;
            terms << "(TABELA IN (" + placeholders(r->tables.size()) + ") AND CRT IN (" + placeholders(qsizetype(crts.size())) + "))";
            for (const auto& v : texts(r->tables)) values.push_back(v);
            values.insert(values.end(), crts.begin(), crts.end());
        }
        // No act with that number in any of the chosen registers means no entries.
        if (terms.isEmpty()) return {};
        f.add("(" + terms.join(QStringLiteral(" OR ")) + ")", values);
    }
    return entriesOf(db, f);
}

std::vector<HistoryEntry> ActHistory(dbase::Database& db, const HistoryEntry& entry) {
    Filter f;
    const HistoryRegister* r = RegisterOfTable(entry.table);
    // An entry with an act whose table belongs to a register gets every change carrying that CRT
    // in the register; otherwise only changes to its own table and key are returned.
    if (entry.act != 0 && r) {
        f.add("(TABELA IN (" + placeholders(r->tables.size()) + "))", texts(r->tables));
        f.add(QStringLiteral("(CRT = ?)"), {dbase::Value(std::int64_t(entry.act))});
    } else {
        f.add(QStringLiteral("(TABELA = ?)"), {TextValue(entry.table)});
        f.add(QStringLiteral("(CHEIE = ?)"), {TextValue(entry.key)});
    }
    return entriesOf(db, f);
}

QStringList HistoryUsers(dbase::Database& db) {
    QStringList users;
    if (!hasHistory(db)) return users;
    for (const auto& row : db.select("SELECT DISTINCT UTZ FROM Istoric WHERE UTZ <> '' ORDER BY UTZ").rows)
        users << TextOf(row[0]);
    return users;
}

// ---------------------------------------------------------------- the workbook

namespace {

workbook::Part xmlPart(const std::string& name, const pugi::xml_document& doc) { return {name, workbook::XmlText(doc)}; }

// Empty texts get no cell element. Inline strings avoid a shared-strings part, and
// xml:space="preserve" keeps the trailing blanks that joined values can carry.
void cell(pugi::xml_node row, int r, int c, const QString& text) {
    if (text.isEmpty()) return;
    auto x = row.append_child("c");
    x.append_attribute("r") = workbook::RefName(r, c).c_str();
    x.append_attribute("t") = "inlineStr";
    auto t = x.append_child("is").append_child("t");
    t.append_attribute("xml:space") = "preserve";
    t.text() = text.toStdString().c_str();
}

}  // namespace

void ExportHistory(const std::vector<HistoryEntry>& entries, const QString& path) {
    pugi::xml_document sheet;
    auto ws = sheet.append_child("worksheet");
    ws.append_attribute("xmlns") = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    auto data = ws.append_child("sheetData");
    const QStringList header = {"Data", "Ora", "Statia", "Utilizator", "Actiunea", "Tabela", "Cheia", "CRT",
                                "Campul", "Valoarea veche", "Valoarea noua"};
    // Row 1 is the header; entry rows start at 2, and columns start at 1.
    int r = 1;
    auto row = data.append_child("row");
    row.append_attribute("r") = r;
    for (int c = 0; c < header.size(); ++c) cell(row, r, c + 1, header[c]);
    for (const HistoryEntry& e : entries) {
        ++r;
        row = data.append_child("row");
        row.append_attribute("r") = r;
        // The act column is left empty when act is 0.
        const QStringList values = {e.date.toString(QStringLiteral("dd.MM.yyyy")), e.time, e.workstation, e.user,
                                    e.action, e.table, e.key, e.act ? QString::number(e.act) : QString(), e.field,
                                    e.before, e.after};
        for (int c = 0; c < values.size(); ++c) cell(row, r, c + 1, values[c]);
    }

    // A package needs these parts besides the sheet: the content types, the root relationships
    // pointing to the workbook, and the workbook's relationships, whose rId1 the sheet's r:id
    // refers to.
    pugi::xml_document types, rels, book, bookRels;
    {
        auto t = types.append_child("Types");
        t.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/content-types";
        auto d = t.append_child("Default");
        d.append_attribute("Extension") = "rels";
        d.append_attribute("ContentType") = "application/vnd.openxmlformats-package.relationships+xml";
        d = t.append_child("Default");
        d.append_attribute("Extension") = "xml";
        d.append_attribute("ContentType") = "application/xml";
        auto o = t.append_child("Override");
        o.append_attribute("PartName") = "/xl/workbook.xml";
        o.append_attribute("ContentType") = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
        o = t.append_child("Override");
        o.append_attribute("PartName") = "/xl/worksheets/sheet1.xml";
        o.append_attribute("ContentType") = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
    }
    // Creates the Relationships root, with its namespace, on the first relation added to a
    // document.
    auto relation = [](pugi::xml_document& doc, const char* id, const char* type, const char* target) {
        auto root = doc.child("Relationships");
        if (!root) {
            root = doc.append_child("Relationships");
            root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
        }
        auto r = root.append_child("Relationship");
        r.append_attribute("Id") = id;
        r.append_attribute("Type") = type;
        r.append_attribute("Target") = target;
    };
    relation(rels, "rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
             "xl/workbook.xml");
    relation(bookRels, "rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet",
             "worksheets/sheet1.xml");
    {
        auto wb = book.append_child("workbook");
        wb.append_attribute("xmlns") = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        wb.append_attribute("xmlns:r") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        auto s = wb.append_child("sheets").append_child("sheet");
        s.append_attribute("name") = "Istoric";
        s.append_attribute("sheetId") = 1;
        s.append_attribute("r:id") = "rId1";
    }
    // The part names must match the paths used in the content-type overrides and the relationship
    // targets above.
    const workbook::Part parts[] = {
        xmlPart("[Content_Types].xml", types),        xmlPart("_rels/.rels", rels),
        xmlPart("xl/workbook.xml", book),             xmlPart("xl/_rels/workbook.xml.rels", bookRels),
        xmlPart("xl/worksheets/sheet1.xml", sheet),
    };
    // The pointers refer to the local parts array, which lives until WritePackage returns.
    std::vector<const workbook::Part*> list;
    for (const auto& p : parts) list.push_back(&p);
    try {
        workbook::WritePackage(QFile::encodeName(path).toStdString(), list);
    } catch (const workbook::PackageError& e) {
        // A file error keeps its own message; any other package error is prefixed with "Nu pot
        // scrie" and the path.
        if (e.fileError) throw std::runtime_error(e.what());
        throw std::runtime_error("Nu pot scrie " + path.toStdString() + ": " + e.what());
    }
}

// ---------------------------------------------------------------- settings

namespace {

// before[i] holds the value stored before entries[i] was written. Each differing key becomes one
// change with the source as table and "SECTION/KEY" in capitals as key, for example
// "SETARI/COMUNA", no field and act 0.
void recordSettings(const QString& source, const std::vector<IniEntry>& entries, const QStringList& before) {
    std::vector<dbase::HistoryChange> changes;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (before[qsizetype(i)] == entries[i].value) continue;
        changes.push_back({source.toStdString(), (entries[i].section + u'/' + entries[i].key).toUpper().toStdString(),
                           dbase::kHistoryChanged, "", before[qsizetype(i)].toStdString(), entries[i].value.toStdString(),
                           0});
    }
    if (changes.empty()) return;
    // By this point the settings are already written, so a failure to record them is shown as a
    // warning rather than thrown.
    try {
        db().recordOutside(changes);
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Istoric modificari"),
              QStringLiteral("Setarile au fost memorate, dar nu au putut fi trecute in istoric:\r") +
                  QString::fromUtf8(e.what()),
              mbOK, mkWarning);
    }
}

}  // namespace

void WriteIniRecorded(const std::vector<IniEntry>& entries) {
    QStringList before;
    // The old values are read before writing; if WriteIni throws, nothing is recorded.
    for (const IniEntry& e : entries) before << ReadIni(e.section, e.key);
    WriteIni(entries);
    recordSettings(kSharedSettings, entries, before);
}

void WriteLocalIniRecorded(const QString& section, const QString& key, const QString& value) {
    const QStringList before = {ReadLocalIni(section, key)};
    WriteLocalIni(section, key, value);
    recordSettings(kLocalSettings, {{section, key, value}}, before);
}

}  // namespace orvelin
