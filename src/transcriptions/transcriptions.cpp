/*
 * Keeps the transcription requests of table Transcrieri. It describes the register for the editor
 * and grid, and it turns the filter panel into bound SQL terms. Each write runs inside one
 * Transaction together with its stored scan. Add, modify and delete commit only after every step
 * succeeds; an early return or an exception leaves without calling commit. The same file also
 * fills the address letter's placeholders from the request's row, and builds the period summary
 * query and heading markers, which the rectifications' summary uses too.
 */
#include "transcriptions/transcriptions.h"

#include "transcriptions/identifiers.h"

#include "registers/common/search.h"

#include "core/scans.h"
#include "core/tables.h"
#include "core/workspace.h"

#include <QFile>

namespace orvelin::transcriptions {

using registers::AddNumber;
using registers::GridColumn;
using registers::RegisterDescription;
using registers::TableSet;
using registers::Transaction;

namespace {

// Every date in letters and summary headings is shown this way: 2025-06-01 becomes "01.06.2025".
const QString kDmy = QStringLiteral("dd.MM.yyyy");
const QString kTable = QStringLiteral("Transcrieri");

// db().select takes the SQL as std::string, so SummaryRows converts the text it built.
std::string s(const QString& q) { return q.toStdString(); }

// Stores the scan inside the open transaction; the clerk's words when it cannot.
QString storeScan(qint64 id, const QString& file, const QDate& date) {
    // StoreScan may fail without filling the problem, so a generic text is used; the error is then
    // never empty on failure, and callers test it to skip the commit.
    QString problem;
    if (!StoreScan(QString::number(id), file, date, &problem))
        return problem.isEmpty() ? QStringLiteral("Actul scanat nu a putut fi memorat.") : problem;
    return {};
}

}  // namespace

const RegisterDescription& TranscriptionRegister() {
    // Built once by the lambda on first call; every later call returns the same object.
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.current = TableSet{kTable, QString(), QString()};
        r.keyField = QStringLiteral("TRID");
        // The same word is written as TIPACT of the Arhiva rows that DeleteTranscription removes,
        // so the two must stay equal.
        r.scanWord = kScanTranscriere;
        r.gridOrder = QStringLiteral("TRID");
        r.gridColumns = {
            {QStringLiteral("Dosar\nNumar"), QStringLiteral("NRDOS")},
            {QStringLiteral("Dosar\nData"), QStringLiteral("DINDATA")},
            {QStringLiteral("Adresa\nNumar"), QStringLiteral("ADRNR")},
            {QStringLiteral("Adresa\nData"), QStringLiteral("ADRDATA")},
            {QStringLiteral("Certificat\nTipul"), QStringLiteral("TIP")},
            {QStringLiteral("Certificat\nSeria"), QStringLiteral("CSERIA")},
            {QStringLiteral("Certificat\nNumar"), QStringLiteral("CNR")},
            {QStringLiteral("Certificat\nNume si prenume"), QStringLiteral("NUME_P")},
            {QStringLiteral("Stare"), QStringLiteral("APROBAT")},
            {QStringLiteral("Eliberat de autoritatile"), QStringLiteral("ELIBDE")},
            {QStringLiteral("Solicitant"), QStringLiteral("SOLIC")},
            {QStringLiteral("Catre\nPrimaria"), QStringLiteral("PRIMDEST")},
            {QStringLiteral("Catre\nJudetul"), QStringLiteral("JUDDEST")},
            {QStringLiteral("Serv.Pub.Comunitar"), QStringLiteral("SPC")},
        };
        // The editor's fields in the form's order; the state is set by its own commands.
        r.bindings = registers::BindingsFromLayout(
            TranscriptionFields(),
            {QStringLiteral("NRDOS"), QStringLiteral("DINDATA"), QStringLiteral("TIP"), QStringLiteral("CSERIA"),
             QStringLiteral("CNR"), QStringLiteral("ELIBDE"), QStringLiteral("PRIMDEST"), QStringLiteral("JUDDEST"),
             QStringLiteral("SPC"), QStringLiteral("ADRNR"), QStringLiteral("ADRDATA"), QStringLiteral("NUME_P"),
             QStringLiteral("SOLIC"), QStringLiteral("SOLLOC"), QStringLiteral("SOLSTR"), QStringLiteral("SOLNR"),
             QStringLiteral("SOLBL"), QStringLiteral("SOLSC"), QStringLiteral("SOLET"), QStringLiteral("SOLAP")});
        return r;
    }();
    return d;
}

const QStringList& CertificateKinds() {
    static const QStringList k{QStringLiteral("NASTERE"), QStringLiteral("CASATORIE"), QStringLiteral("DECES"),
                               QStringLiteral("SCHIMB NUME"), QStringLiteral("MENTIUNE")};
    return k;
}

Filter TranscriptionFilter::build() const {
    Filter f;
    // An empty kind or kIndiferent adds no term, so "INDIFERENT" lists every kind.
    if (!tip.isEmpty() && tip != kIndiferent) f.add(QStringLiteral("(TIP = ?)"), {TextValue(tip)});
    if (!nume.trimmed().isEmpty()) {
        // Both the stored and the typed name go through fold(), so they meet in the same form;
        // otherwise the typed name is first put in stored form by AsStored and then matched
        // exactly.
        if (withoutDiacritics)
            f.add(QStringLiteral("(fold(NUME_P) = fold(?))"), {TextValue(nume.trimmed())});
        else
            f.add(QStringLiteral("(NUME_P = ?)"), {TextValue(registers::AsStored(nume.trimmed()))});
    }
    if (!elibDe.isEmpty() && elibDe != kIndiferent) f.add(QStringLiteral("(ELIBDE = ?)"), {TextValue(elibDe)});
    // Trimmed first, so a typed " 12" looks for numbers beginning with "12".
    registers::AddPrefixTerm(f, QStringLiteral("ADRNR"), adrNr.trimmed());
    if (adrData) f.add(QStringLiteral("(ADRDATA = ?)"), {DateValue(*adrData)});
    return f;
}

Outcome AddTranscription(const ActRecord& request, const QString& scanFile) {
    const RegisterDescription& d = TranscriptionRegister();
    // Cleaned by the editor's bindings before any write, so insert and update store the same form
    // of a field.
    const ActRecord clean = registers::CleanRecord(d.bindings, request);
    Outcome out;
    try {
        Transaction tx;
        // Taken inside the transaction, so a request that is not committed does not keep its
        // number written.
        const qint64 trid = TakeIdentifier(QStringLiteral("TRID"), kTable, QStringLiteral("TRID"));
        registers::ActStore(d, d.current).insert(trid, clean);
        // The bindings leave APROBAT out, so this separate UPDATE is what starts every new request
        // in kLucru.
        db().exec("UPDATE Transcrieri SET APROBAT = ?1 WHERE TRID = ?2", {TextValue(kLucru), std::int64_t(trid)});
        if (!scanFile.isEmpty()) {
            // The scan is stored under the new TRID and dated by the request's DINDATA.
            out.error = storeScan(trid, scanFile, clean.date(QStringLiteral("DINDATA")));
            // Returns with saved false and id 0, before the commit.
            if (!out.error.isEmpty()) return out;
        }
        tx.commit();
        out.saved = true;
        // The id is set only after the commit, so a failed add reports id 0.
        out.id = trid;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

Outcome ModifyTranscription(qint64 trid, const ActRecord& request, const std::optional<QString>& scanFile) {
    const RegisterDescription& d = TranscriptionRegister();
    const ActRecord clean = registers::CleanRecord(d.bindings, request);
    Outcome out;
    // Set before any step, so a failed modification still reports which request it was.
    out.id = trid;
    try {
        Transaction tx;
        // update gives false when no row has this TRID; the fields are then left unwritten and no
        // commit follows.
        if (!registers::ActStore(d, d.current).update(trid, clean)) {
            out.error = QStringLiteral("Transcrierea nu mai exista: a fost stearsa de pe alt calculator.");
            return out;
        }
        // nullopt leaves the scan as it is; any given value, empty or not, goes to storeScan.
        if (scanFile) {
            out.error = storeScan(trid, *scanFile, clean.date(QStringLiteral("DINDATA")));
            if (!out.error.isEmpty()) return out;
        }
        tx.commit();
        out.saved = true;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

Outcome DeleteTranscription(qint64 trid) {
    Outcome out;
    out.id = trid;
    try {
        // Looked up before the rows go, so the path is still known after they are deleted.
        const QString stored = FindScan(QString::number(trid));
        Transaction tx;
        db().exec("DELETE FROM Transcrieri WHERE TRID = ?1", {std::int64_t(trid)});
        // The scan's row is matched by the register's scan word and by the TRID stored as CRT.
        db().exec("DELETE FROM Arhiva WHERE TIPACT = ?1 AND CRT = ?2", {TextValue(kScanTranscriere), std::int64_t(trid)});
        tx.commit();
        out.saved = true;
        // A file cannot be taken back by ROLLBACK: it goes only once the rows are gone.
        if (!stored.isEmpty()) QFile::remove(stored);
    } catch (const std::exception& e) {
        // An exception before the commit keeps the stored scan file, because the remove is never
        // reached.
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

QString StateOf(qint64 trid) {
    // Trimmed so the comparisons in SetAprobat and LetterRefusal match the bare state words.
    return TextOf(db().scalar("SELECT APROBAT FROM Transcrieri WHERE TRID = ?1", {std::int64_t(trid)})).trimmed();
}

bool SetAprobat(qint64 trid, const QString& state) {
    // The state is read and written in one transaction, so the check and the update see the same
    // row.
    Transaction tx;
    // Returns before the commit when nothing would change; for a request that is gone, StateOf
    // gives "" and the UPDATE below touches no row, so the result is false.
    if (StateOf(trid) == state) return false;
    const bool written =
        db().exec("UPDATE Transcrieri SET APROBAT = ?1 WHERE TRID = ?2", {TextValue(state), std::int64_t(trid)}) > 0;
    tx.commit();
    return written;
}

Filter RecentApplicants(const QDate& today) {
    Filter f;
    // Inclusive lower bound: for today 2025-06-01 the term is DINDATA >= 2024-06-01.
    f.add(QStringLiteral("(DINDATA >= ?)"), {DateValue(today.addMonths(-12))});
    return f;
}

std::optional<ApplicantAddress> FindApplicant(const QString& name, const QDate& today) {
    const QString wanted = name.trimmed();
    // A blank name runs no query.
    if (wanted.isEmpty()) return std::nullopt;
    const dbase::Rows rows =
        db().select("SELECT SOLLOC, SOLSTR, SOLNR, SOLBL, SOLSC, SOLET FROM Transcrieri "
                    "WHERE DINDATA >= ?1 AND SOLIC = ?2 ORDER BY DINDATA DESC, TRID DESC LIMIT 1",
                    {DateValue(today.addMonths(-12)), TextValue(wanted)});
    if (rows.rows.empty()) return std::nullopt;
    const auto& r = rows.rows.front();
    return ApplicantAddress{TextOf(r[0]), TextOf(r[1]), TextOf(r[2]), TextOf(r[3]), TextOf(r[4]), TextOf(r[5])};
}

// ---------------------------------------------------------------- address letter

QString LetterModelFile(int model) { return model == 2 ? QStringLiteral("AdresaT2.rtf") : QStringLiteral("AdresaT.rtf"); }

std::optional<QString> LetterRefusal(const QString& state) {
    const QString st = state.trimmed();
    // "APROBAT" gives "Transcrierea este deja APROBATA!" and "RESPINS" gives "...RESPINSA!";
    // kLucru or any other text gives no refusal.
    if (st == kAprobat || st == kRespins) return QStringLiteral("Transcrierea este deja ") + st + QStringLiteral("A!");
    return std::nullopt;
}

std::optional<registers::TemplateValues> LetterValues(qint64 trid, const QString& judet) {
    // SELECT * so that each column of the row becomes a placeholder.
    const dbase::Rows rows = db().select("SELECT * FROM Transcrieri WHERE TRID = ?1", {std::int64_t(trid)});
    if (rows.rows.empty()) return std::nullopt;
    registers::TemplateValues v{{QStringLiteral("[JUDET]"), judet}};
    // Every column of the table, as the table has it: a column the office added
    // later fills its placeholder too.
    for (size_t c = 0; c < rows.columns.size(); ++c) {
        // Upper-cased, so the placeholder is "[NRDOS]" whatever case the column name comes back
        // in.
        const QString name = QString::fromStdString(rows.columns[c]).toUpper();
        QString value = TextOf(rows.rows.front()[c]);
        if (name == QLatin1String("DINDATA") || name == QLatin1String("ADRDATA")) {
            // The date arrives as ISO text: "2025-06-01" becomes "01.06.2025"; text that does not
            // parse leaves the placeholder empty.
            const QDate date = QDate::fromString(value, Qt::ISODate);
            value = date.isValid() ? date.toString(kDmy) : QString();
        }
        v.emplace_back(u'[' + name + u']', value);
    }
    return v;
}

// ---------------------------------------------------------------- summary

const QStringList& ReportStates() {
    // The first item means any state; SummaryRows compares against it.
    static const QStringList k{QStringLiteral("* INDIFERENT *"), kAprobat, kRespins, kLucru};
    return k;
}

dbase::Rows SummaryRows(const QDate& from, const QDate& to, const QString& state) {
    std::vector<dbase::Value> params{DateValue(from), DateValue(to)};
    QString sql = QStringLiteral("SELECT * FROM Transcrieri WHERE DINDATA >= ?1 AND DINDATA <= ?2");
    // Any other item filters on the exact APROBAT text through ?3.
    if (state != ReportStates().front()) {
        sql += QStringLiteral(" AND APROBAT = ?3");
        params.push_back(TextValue(state));
    }
    // Rows come by date, and by TRID within a day.
    return db().select(s(sql + QStringLiteral(" ORDER BY DINDATA, TRID")), params);
}

QString SummaryStateWord(const QString& state) {
    if (state == kAprobat) return QStringLiteral("APROBATE");
    if (state == kRespins) return QStringLiteral("RESPINSE");
    // Also takes the rectifications' states "IN LUCRU" and "FINALIZAT"; an unknown state gives "",
    // so the heading stands alone.
    if (state == kLucru || state == QLatin1String("IN LUCRU")) return QStringLiteral("IN LUCRU");
    if (state == QLatin1String("FINALIZAT")) return QStringLiteral("FINALIZATE");
    return {};
}

std::vector<std::pair<QString, QString>> SummaryMarkers(const QString& uat, const QString& heading,
                                                        const QString& stateWord, const QDate& from, const QDate& to) {
    // For heading "CENTRALIZATOR" and an empty stateWord, #CENTRALIZATOR is the heading alone; for
    // 2025-01-01 to 2025-06-30, #PERIOADA is "din perioada 01.01.2025 - 30.06.2025".
    return {
        {QStringLiteral("#CONSILIU"), QStringLiteral("CONSILIUL LOCAL ") + uat + QStringLiteral(" - Serviciul de Orvelin")},
        {QStringLiteral("#CENTRALIZATOR"), stateWord.isEmpty() ? heading : heading + u' ' + stateWord},
        {QStringLiteral("#PERIOADA"), QStringLiteral("din perioada ") + from.toString(kDmy) + QStringLiteral(" - ") +
                                          to.toString(kDmy)},
    };
}

}  // namespace orvelin::transcriptions
