/*
 * Builds the list of birth communications for a period and the summary sheet that goes with it.
 * The query reads the current act table, and adds the earlier years' table with UNION ALL only
 * when the period starts before this year. Each result row becomes a CommunicationRow carrying its
 * DUPA15 and RECUN marks. PrintSequence turns a chosen range of list positions into the print
 * order. WriteCommunicationsSummary finds the template, then fills it with SummaryMarkers and
 * SummaryRows, both drawn from the same CommunicationList.
 */
#include "registers/births/birth_communications.h"

#include "core/office_settings.h"
#include "core/services.h"
#include "core/workspace.h"
#include "documents/certificate_layouts.h"
#include "documents/export_xls.h"

namespace orvelin::registers::births {

namespace {

const QString kDmy = QStringLiteral("dd.MM.yyyy");

// One table set's part of the list; `old` tells the rows where they came from.
QString listPart(const QString& table, bool old) {
    // Both parts yield the same columns in the same order, which UNION ALL requires, and share the
    // bounds ?1 and ?2. FROMOLD is a literal 1 or 0, so every row records its table. NR is cast to
    // integer and back to text before the letter is appended, so number 12 with letter "A" gives
    // "12A".
    return QStringLiteral("SELECT CRT, COALESCE(CNUME, '') || ' ' || COALESCE(CPRENUME, '') AS NUME_P, "
                          "upper(substr(COALESCE(CSEX, ''), 1, 1)) AS SEX, CAST(NR AS INTEGER) AS NRNR, "
                          "COALESCE(NRDET, '') AS LITERA, CAST(CAST(NR AS INTEGER) AS TEXT) || COALESCE(NRDET, '') AS NR, "
                          "DINDATA, COALESCE(CMENTIUNE, '') AS OBS, CANUL, CLUNA, CZIUA, COALESCE(CTARA, '') AS CTARA, "
                          "%2 AS FROMOLD FROM %1 WHERE DINDATA >= ?1 AND DINDATA <= ?2")
        .arg(table, old ? QStringLiteral("1") : QStringLiteral("0"));
}

// "X" stands for a condition that holds and "-" for one that does not, in both the DUPA15 and
// RECUN columns.
QString mark(bool on) { return on ? QStringLiteral("X") : QStringLiteral("-"); }

}  // namespace

bool RegisteredAfter30Days(const QDate& actDate, const QDate& born) {
    // Born 1 March with the act on 31 March gives daysTo 30, which is not marked; an act on 1
    // April gives 31, which is. An invalid date on either side gives false.
    return actDate.isValid() && born.isValid() && born.daysTo(actDate) > 30;
}

// The match is a substring anywhere in the remarks, so any word containing these five letters
// counts.
bool RecognitionDeclared(const QString& remarks) { return remarks.contains(QLatin1String("RECUN"), Qt::CaseInsensitive); }

CommunicationList BirthCommunications(const Period& period, int currentYear) {
    const auto& d = BirthRegister();
    QString sql = listPart(d.current.acts, false);
    // An invalid start date never adds the earlier years' table, because isValid fails first.
    if (period.from.isValid() && period.from < QDate(currentYear, 1, 1))
        sql += QStringLiteral(" UNION ALL ") + listPart(d.old->acts, true);
    // The ORDER BY sorts the whole union, so rows from both tables interleave by date, then
    // letter, then number, with CRT breaking ties.
    sql += QStringLiteral(" ORDER BY DINDATA, LITERA, NRNR, CRT");
    const dbase::Rows rows = db().select(sql.toStdString(), {DateValue(period.from), DateValue(period.to)});

    CommunicationList list{period, {}};
    list.rows.reserve(rows.rows.size());
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        const QueryRow q(rows, i);
        CommunicationRow r;
        // nrcrt is the row's 1-based position in the sorted result; PrintSequence ranges refer to
        // these positions.
        r.nrcrt = int(i) + 1;
        r.crt = q.number("CRT");
        r.numeP = q.text("NUME_P");
        r.sex = q.text("SEX");
        r.nrnr = q.number("NRNR");
        r.litera = q.text("LITERA");
        r.nr = q.text("NR");
        r.dindata = q.date("DINDATA");
        r.obs = q.text("OBS");
        r.ctara = q.text("CTARA");
        // Parts that do not form a date, such as month 0, give an invalid QDate, so DUPA15 becomes
        // "-".
        const QDate born(int(q.number("CANUL")), int(q.number("CLUNA")), int(q.number("CZIUA")));
        r.dupa15 = mark(RegisteredAfter30Days(r.dindata, born));
        r.recun = mark(RecognitionDeclared(r.obs));
        r.old = q.number("FROMOLD") != 0;
        list.rows.push_back(std::move(r));
    }
    return list;
}

std::optional<std::vector<int>> PrintSequence(int count, int first, int last, bool descending) {
    // Accepted only when 1 <= first <= last <= count. For example, count 10, first 3, last 5 and
    // descending gives 5, 4, 3; a count of 0 always gives nullopt.
    if (first <= 0 || last <= 0 || last < first || first > count || last > count) return std::nullopt;
    std::vector<int> order;
    order.reserve(std::size_t(last - first + 1));
    if (descending)
        for (int i = last; i >= first; --i) order.push_back(i);
    else
        for (int i = first; i <= last; ++i) order.push_back(i);
    return order;
}

std::vector<std::pair<QString, QString>> SummaryMarkers(const CommunicationList& list, const OfficeValues& office,
                                                        const QDate& today) {
    const QString count = QString::number(list.rows.size());
    return {
        {QStringLiteral("[JUDET]"), office.judet},
        {QStringLiteral("[PRIMARIA]"), office.consiliul},
        {QStringLiteral("[ZI]"), today.toString(QStringLiteral("dd"))},
        {QStringLiteral("[LUNA]"), today.toString(QStringLiteral("MM"))},
        {QStringLiteral("[ANUL]"), today.toString(QStringLiteral("yyyy"))},
        {QStringLiteral("[PERIOADA]"), list.period.from.toString(kDmy) + QStringLiteral(" - ") + list.period.to.toString(kDmy)},
        {QStringLiteral("[OFITER]"), office.ofiter},
        {QStringLiteral("[NRINTOC]"), count},
        // The office's summary carries a second count beside the communications drawn
        // up; the list gives nothing to put there but the difference between two counts
        // of the same rows, which is always nought.
        {QStringLiteral("[NRMOD]"), QStringLiteral("0")},
    };
}

dbase::Rows SummaryRows(const CommunicationList& list) {
    dbase::Rows out;
    // Column names must stay in the same order as the values pushed for each row below.
    out.columns = {"NRCRT", "NUME_P", "SEX", "NR", "DINDATA", "DUPA15", "RECUN", "CTARA", "OBS"};
    out.rows.reserve(list.rows.size());
    for (const CommunicationRow& r : list.rows)
        out.rows.push_back({dbase::Value(std::int64_t(r.nrcrt)), TextValue(r.numeP), TextValue(r.sex), TextValue(r.nr),
                            DateValue(r.dindata), TextValue(r.dupa15), TextValue(r.recun), TextValue(r.ctara),
                            TextValue(r.obs)});
    return out;
}

Paper WriteCommunicationsSummary(const CommunicationList& list, const OfficeValues& office, const QDate& today) {
    const QString title = QStringLiteral("Centralizator Comunicari");
    // A template that is not found returns its Paper unchanged, so the caller receives the problem
    // instead of a sheet.
    const Paper model = FindTemplate(title, kSummaryTemplateFile);
    if (!model.ok()) return model;
    // Every marker is replaced before the table is filled from the rows.
    return WriteList(title, model.file, [&](TExportXLSModel& xls) {
        for (const auto& [marker, value] : SummaryMarkers(list, office, today)) xls.ReplaceMarker(marker, value);
        xls.FillFromQuery(SummaryRows(list));
    });
}

}  // namespace orvelin::registers::births
