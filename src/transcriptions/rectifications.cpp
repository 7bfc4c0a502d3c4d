/*
 * Stores the rectification files (Rectificari) and their entries (RectifDet, tied to a file by
 * CRT), and builds the letter values and summary rows from them. The two register descriptions
 * drive the generic ActStore updates, the grid and record cleaning. Each write runs in a
 * Transaction that is committed only when every step succeeded, and exceptions come back as the
 * Outcome error text. A file's identifier comes from TakeIdentifier inside the same transaction as
 * its insert.
 */
#include "transcriptions/rectifications.h"

#include "transcriptions/identifiers.h"

#include "registers/common/search.h"

#include "core/scans.h"
#include "core/tables.h"
#include "core/workspace.h"

#include <QFile>

namespace orvelin::transcriptions {

using registers::RegisterDescription;
using registers::TableSet;
using registers::Transaction;

namespace {

const QString kDmy = QStringLiteral("dd.MM.yyyy");
const QString kFiles = QStringLiteral("Rectificari");
const QString kEntries = QStringLiteral("RectifDet");

std::string s(const QString& q) { return q.toStdString(); }

// Returns empty text on success. On failure it returns StoreScan's own problem text, or a generic
// message when StoreScan gave none.
QString storeScan(qint64 id, const QString& file, const QDate& date) {
    QString problem;
    if (!StoreScan(QString::number(id), file, date, &problem))
        return problem.isEmpty() ? QStringLiteral("Actul scanat nu a putut fi memorat.") : problem;
    return {};
}

// Stored ISO text is shown day first, for example "2020-03-05" becomes "05.03.2020". Empty or
// unparsable text gives empty text.
QString dmyOf(const dbase::Value& v) {
    const QDate d = QDate::fromString(TextOf(v), Qt::ISODate);
    return d.isValid() ? d.toString(kDmy) : QString();
}

}  // namespace

// Built once on first use. The bindings cover the seven listed fields; STATUT is not among them
// and is written by AddFile and SetStatut with their own SQL.
const RegisterDescription& RectificationRegister() {
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.current = TableSet{kFiles, QString(), QString()};
        r.keyField = QStringLiteral("CRT");
        r.scanWord = kScanRectificare;
        r.gridOrder = QStringLiteral("CRT");
        r.gridColumns = {
            {QStringLiteral("Tip"), QStringLiteral("TIPACT")},
            {QStringLiteral("Nr.act"), QStringLiteral("NRACT")},
            {QStringLiteral("Data act"), QStringLiteral("DINDATA")},
            {QStringLiteral("Nume si prenume"), QStringLiteral("NUME")},
            {QStringLiteral("Nr.adresa"), QStringLiteral("NRADR")},
            {QStringLiteral("Data adresa"), QStringLiteral("DATAADR")},
            {QStringLiteral("Primaria"), QStringLiteral("PRIMARIA")},
            {QStringLiteral("Stare"), QStringLiteral("STATUT")},
        };
        r.bindings = registers::BindingsFromLayout(
            RectificationFields(), {QStringLiteral("TIPACT"), QStringLiteral("NUME"), QStringLiteral("PRIMARIA"),
                                    QStringLiteral("NRACT"), QStringLiteral("DINDATA"), QStringLiteral("NRADR"),
                                    QStringLiteral("DATAADR")});
        return r;
    }();
    return d;
}

// Entries are keyed by NRR. CRT is not bound, and AddEntry writes it in its own INSERT.
const RegisterDescription& RectificationEntryRegister() {
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.current = TableSet{kEntries, QString(), QString()};
        r.keyField = QStringLiteral("NRR");
        r.gridOrder = QStringLiteral("NRR");
        r.bindings = registers::BindingsFromLayout(
            RectificationDetailFields(), {QStringLiteral("RUBRICA"), QStringLiteral("GRESIT"), QStringLiteral("CORECT")});
        return r;
    }();
    return d;
}

const QStringList& ActKinds() {
    static const QStringList k{QStringLiteral("NASTERE"), QStringLiteral("CASATORIE"), QStringLiteral("DECES")};
    return k;
}

// A term is added only for a set criterion. An empty or kIndiferent act kind adds no TIPACT term.
// The name and town hall are prefix terms, the act number is an exact match after trimming, and
// the act date is an exact match.
Filter RectificationFilter::build() const {
    Filter f;
    if (!tipAct.isEmpty() && tipAct != kIndiferent) f.add(QStringLiteral("(TIPACT = ?)"), {TextValue(tipAct)});
    registers::AddPrefixTerm(f, QStringLiteral("NUME"), nume.trimmed(), withoutDiacritics);
    if (primaria != kIndiferent) registers::AddPrefixTerm(f, QStringLiteral("PRIMARIA"), primaria.trimmed());
    if (!nrAct.trimmed().isEmpty()) f.add(QStringLiteral("(NRACT = ?)"), {TextValue(nrAct.trimmed())});
    if (dinData) f.add(QStringLiteral("(DINDATA = ?)"), {DateValue(*dinData)});
    return f;
}

Outcome AddFile(const ActRecord& file, const QString& scanFile) {
    const RegisterDescription& d = RectificationRegister();
    const ActRecord clean = registers::CleanRecord(d.bindings, file);
    Outcome out;
    try {
        Transaction tx;
        // The identifier is taken inside the transaction that inserts the row.
        const qint64 crt = TakeIdentifier(QStringLiteral("RECTIFCRT"), kFiles, QStringLiteral("CRT"));
        registers::ActStore(d, d.current).insert(crt, clean);
        // A new file always starts in kInLucru.
        db().exec("UPDATE Rectificari SET STATUT = ?1 WHERE CRT = ?2", {TextValue(kInLucru), std::int64_t(crt)});
        if (!scanFile.isEmpty()) {
            out.error = storeScan(crt, scanFile, clean.date(QStringLiteral("DATAADR")));
            // A scan that cannot be stored returns before commit(), so the insert is not
            // committed, and out.id stays unset.
            if (!out.error.isEmpty()) return out;
        }
        tx.commit();
        out.saved = true;
        out.id = crt;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

Outcome ModifyFile(qint64 crt, const ActRecord& file, const std::optional<QString>& scanFile) {
    const RegisterDescription& d = RectificationRegister();
    const ActRecord clean = registers::CleanRecord(d.bindings, file);
    Outcome out;
    out.id = crt;
    try {
        Transaction tx;
        // update returning false means the row no longer exists.
        if (!registers::ActStore(d, d.current).update(crt, clean)) {
            out.error = QStringLiteral("Dosarul nu mai exista: a fost sters de pe alt calculator.");
            return out;
        }
        if (scanFile) {
            // A scan is stored only when the caller passed one, and it is dated here with DINDATA.
            out.error = storeScan(crt, *scanFile, clean.date(QStringLiteral("DINDATA")));
            if (!out.error.isEmpty()) return out;
        }
        tx.commit();
        out.saved = true;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

Outcome DeleteFile(qint64 crt) {
    Outcome out;
    out.id = crt;
    try {
        // The scan path is found before the rows go. The file itself is removed only after
        // commit(), so a failed delete leaves it in place.
        const QString stored = FindScan(QString::number(crt));
        Transaction tx;
        db().exec("DELETE FROM Rectificari WHERE CRT = ?1", {std::int64_t(crt)});
        // The file's entries and its Arhiva row for kScanRectificare are deleted in the same
        // transaction as the file.
        db().exec("DELETE FROM RectifDet WHERE CRT = ?1", {std::int64_t(crt)});
        db().exec("DELETE FROM Arhiva WHERE TIPACT = ?1 AND CRT = ?2", {TextValue(kScanRectificare), std::int64_t(crt)});
        tx.commit();
        out.saved = true;
        if (!stored.isEmpty()) QFile::remove(stored);
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

// Unlike the other writers, this lets exceptions reach the caller.
void SetStatut(qint64 crt, const QString& state) {
    Transaction tx;
    db().exec("UPDATE Rectificari SET STATUT = ?1 WHERE CRT = ?2", {TextValue(state), std::int64_t(crt)});
    tx.commit();
}

// Returns the file's entries in NRR order; ReportValues lists them in the same order.
std::vector<Entry> Entries(qint64 crt) {
    const dbase::Rows rows =
        db().select("SELECT NRR, CRT, RUBRICA, GRESIT, CORECT FROM RectifDet WHERE CRT = ?1 ORDER BY NRR",
                    {std::int64_t(crt)});
    std::vector<Entry> out;
    out.reserve(rows.rows.size());
    for (const auto& r : rows.rows) out.push_back({IntOf(r[0]), IntOf(r[1]), TextOf(r[2]), TextOf(r[3]), TextOf(r[4])});
    return out;
}

Outcome AddEntry(qint64 crt, const ActRecord& entry) {
    const ActRecord clean = registers::CleanRecord(RectificationEntryRegister().bindings, entry);
    Outcome out;
    try {
        Transaction tx;
        // Entry numbers come from the "NRR" counter shared by all files, and out.id returns the
        // new number.
        const qint64 nrr = TakeIdentifier(QStringLiteral("NRR"), kEntries, QStringLiteral("NRR"));
        db().exec("INSERT INTO RectifDet (CRT, NRR, RUBRICA, GRESIT, CORECT) VALUES (?1, ?2, ?3, ?4, ?5)",
                  {std::int64_t(crt), std::int64_t(nrr), TextValue(clean.text(QStringLiteral("RUBRICA"))),
                   TextValue(clean.text(QStringLiteral("GRESIT"))), TextValue(clean.text(QStringLiteral("CORECT")))});
        tx.commit();
        out.saved = true;
        out.id = nrr;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

Outcome ModifyEntry(qint64 nrr, const ActRecord& entry) {
    const RegisterDescription& d = RectificationEntryRegister();
    Outcome out;
    out.id = nrr;
    try {
        Transaction tx;
        // update returning false means the entry was deleted elsewhere.
        if (!registers::ActStore(d, d.current).update(nrr, entry)) {
            out.error = QStringLiteral("Rectificarea nu mai exista: a fost stearsa de pe alt calculator.");
            return out;
        }
        tx.commit();
        out.saved = true;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

Outcome DeleteEntry(qint64 nrr) {
    Outcome out;
    out.id = nrr;
    try {
        Transaction tx;
        // Deleting an NRR that no longer exists still reports saved.
        db().exec("DELETE FROM RectifDet WHERE NRR = ?1", {std::int64_t(nrr)});
        tx.commit();
        out.saved = true;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

std::optional<registers::TemplateValues> ReportValues(qint64 crt, const QString& uat, const QString& judet) {
    const dbase::Rows rows = db().select(
        "SELECT PRIMARIA, NRADR, DATAADR, TIPACT, NRACT, DINDATA, NUME FROM Rectificari WHERE CRT = ?1",
        {std::int64_t(crt)});
    // A missing file gives no values at all.
    if (rows.rows.empty()) return std::nullopt;
    const auto& r = rows.rows.front();
    registers::TemplateValues v{
        {QStringLiteral("[CONSILIU]"), uat},
        {QStringLiteral("[JUDETUL]"), judet},
        {QStringLiteral("[PRIMARIA]"), TextOf(r[0])},
        {QStringLiteral("[NRADR]"), TextOf(r[1])},
        {QStringLiteral("[DATAADR]"), dmyOf(r[2])},
        {QStringLiteral("[TIPACT]"), TextOf(r[3]).trimmed().toLower()},
        {QStringLiteral("[NRACT]"), TextOf(r[4])},
        {QStringLiteral("[DATAACT]"), dmyOf(r[5])},
        {QStringLiteral("[NUME]"), TextOf(r[6])},
    };
    // Each entry adds another [RECTIFICARE] pair, for example "La rubrica “Nume” in loc de X se va
    // inscrie Y", so the key repeats once per entry.
    for (const Entry& e : Entries(crt))
        v.emplace_back(QStringLiteral("[RECTIFICARE]"), QStringLiteral("La rubrica “") + e.rubrica +
                                                            QStringLiteral("” in loc de ") + e.gresit +
                                                            QStringLiteral(" se va inscrie ") + e.corect);
    return v;
}

const QStringList& RectificationReportStates() {
    // The first item stands for any state; RectificationSummaryRows compares with it.
    static const QStringList k{QStringLiteral("* INDIFERENT *"), kFinalizat, kInLucru};
    return k;
}

dbase::Rows RectificationSummaryRows(const QDate& from, const QDate& to, const QString& state) {
    // Both ends of the period count, and it is checked against DATAADR. The STATUT term is added
    // only when a state other than the first was chosen, and rows are ordered by DATAADR, then
    // CRT.
    std::vector<dbase::Value> params{DateValue(from), DateValue(to)};
    QString sql = QStringLiteral("SELECT * FROM Rectificari WHERE DATAADR >= ?1 AND DATAADR <= ?2");
    if (state != RectificationReportStates().front()) {
        sql += QStringLiteral(" AND STATUT = ?3");
        params.push_back(TextValue(state));
    }
    return db().select(s(sql + QStringLiteral(" ORDER BY DATAADR, CRT")), params);
}

}  // namespace orvelin::transcriptions
