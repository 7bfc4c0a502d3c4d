// The lists a registered death sets off: identity documents to hand over,
// military booklets of deceased men, and the succession annexes.
#include "registers/deaths/death_register.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/template_store.h"

#include <QDir>

#include <exception>

namespace orvelin::registers::deaths {

namespace {

QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }
// Database dates come back as ISO text; anything else parses to an invalid date, which callers
// test.
QDate dateOf(const dbase::Value& v) { return QDate::fromString(TextOf(v), Qt::ISODate); }

// The non-empty trimmed parts, one blank between them.
QString joinParts(std::initializer_list<QString> parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    return kept.join(QLatin1Char(' '));
}

// An empty choice or kIndiferent means the filter is not applied.
bool any(const QString& choice) { return choice.trimmed().isEmpty() || choice == kIndiferent; }

}  // namespace

// ---------------------------------------------------------------- identity documents

std::optional<Problem> IdentityListProblem(const Period& p) {
    // Only a reversed interval is refused; a single-day period, with from equal to to, is
    // accepted.
    if (p.from > p.to) return Problem{QStringLiteral("DataA1"), QStringLiteral("Interval de timp incorect!")};
    return std::nullopt;
}

// The LEFT OUTER JOIN keeps acts with no certificate, whose certificate columns come back empty.
// An act with two certificates appears on two rows.
dbase::Rows IdentityDocumentList(const Period& period, const QString& county, const QString& locality) {
    const auto& d = DeathRegister();
    std::vector<dbase::Value> values{DateValue(period.from), DateValue(period.to)};
    QString sql = QStringLiteral("SELECT D.NUME, D.PRENUME, D.CNP, D.BISERIA, D.BINR, D.NR, D.DINDATA, D.DECDATA, "
                                 "D.ADRESA, D.DOMLOC, D.DOMJUD, C.CERTIFS, C.CERTIFNR, D.CAUZA "
                                 "FROM %1 D LEFT OUTER JOIN %2 C ON D.CRT = C.CRT "
                                 "WHERE D.DINDATA >= ?1 AND D.DINDATA <= ?2")
                      .arg(d.current.acts, d.current.certificates);
    if (!any(county)) {
        // Placeholders are numbered by the vector's size right after the push. With both filters,
        // the county is ?3 and the locality ?4; with only a locality, it becomes ?3.
        values.push_back(TextValue(county.trimmed()));
        sql += QStringLiteral(" AND D.DOMJUD = ?%1").arg(values.size());
    }
    if (!any(locality)) {
        values.push_back(TextValue(locality.trimmed()));
        sql += QStringLiteral(" AND D.DOMLOC = ?%1").arg(values.size());
    }
    sql += QStringLiteral(" ORDER BY D.NR, D.DECDATA");
    const dbase::Rows found = db().select(sql.toStdString(), values);

    dbase::Rows out;
    // Nine output columns built from the fourteen selected ones. The indexes below follow the
    // SELECT order: 11 is CERTIFS and 12 is CERTIFNR.
    out.columns = {"NUME_P", "CNP", "BI", "NR", "DINDATA", "DECDATA", "DOMICIL", "CERTIF", "CAUZA"};
    for (const auto& f : found.rows) {
        // Empty when there is neither a series nor a number. A zero number is omitted, so only the
        // series shows.
        const QString certificate =
            TextOf(f[11]).trimmed().isEmpty() && IntOf(f[12]) == 0
                ? QString()
                : joinParts({TextOf(f[11]), IntOf(f[12]) ? QString::number(IntOf(f[12])) : QString()});
        out.rows.push_back({
            TextValue(joinParts({TextOf(f[0]), TextOf(f[1])})),
            TextValue(TextOf(f[2])),
            TextValue(joinParts({TextOf(f[3]), TextOf(f[4])})),
            f[5],
            f[6],
            f[7],
            TextValue(joinParts({TextOf(f[8]), TextOf(f[9]), TextOf(f[10])})),
            TextValue(certificate),
            TextValue(TextOf(f[13]).toLower()),
        });
    }
    return out;
}

Paper WriteIdentityDocumentList(const Period& period, const QString& county, const QString& locality,
                                const QString& numar, const QDate& today, const OfficeTexts& office) {
    const QString title = QStringLiteral("Borderou Buletine");
    const Paper model = FindTemplate(title, QStringLiteral("BordCI.xlsx"));
    if (!model.ok()) return model;
    const dbase::Rows rows = IdentityDocumentList(period, county, locality);
    return WriteList(title, model.file, [&](TExportXLSModel& xls) {
        xls.ReplaceMarker(QStringLiteral("#PERIOADA"), dmy(period.from) + QStringLiteral(" - ") + dmy(period.to));
        // Without a number, dots leave room to write it by hand; the date is always today's.
        xls.ReplaceMarker(QStringLiteral("#NRDATA"), numar.trimmed().isEmpty()
                                                         ? QStringLiteral("........  din ") + dmy(today)
                                                         : numar.trimmed() + QStringLiteral(" din ") + dmy(today));
        xls.ReplaceMarker(QStringLiteral("#JUDET"), QStringLiteral("JUDETUL ") + office.judet);
        xls.ReplaceMarker(QStringLiteral("#LOCALIT"), office.localitate);
        xls.FillFromQuery(rows);
    });
}

// ---------------------------------------------------------------- military booklets

BookletRequest ProposedBookletRequest(const QDate& today) {
    BookletRequest r;
    // NRTAB is kept as text and only peeked. The recipient is the one last accepted, and the
    // period runs from one month back to today.
    r.nrTab = PeekIndex(QStringLiteral("NRTAB"));
    r.dataTab = today;
    r.catre = ReadIni(QStringLiteral("CONST"), QStringLiteral("LIVRETCATRE"));
    r.period = {today.addMonths(-1), today};
    return r;
}

std::optional<Problem> BookletRequestProblem(const BookletRequest& r) {
    // A single-day period is allowed; only an end before the start is refused.
    if (r.period.to < r.period.from) return Problem{QStringLiteral("PanaLa"), QStringLiteral("Interval incorect!")};
    return std::nullopt;
}

void BookletRequestAccepted(const BookletRequest& r) {
    // The same number is proposed again: the clerk moves it when a new list starts.
    const qint64 whole = qint64(r.nrTab.trimmed().toDouble());
    WriteIni({{QStringLiteral("INDEX"), QStringLiteral("NRTAB"), QString::number(whole)},
              {QStringLiteral("CONST"), QStringLiteral("LIVRETCATRE"), CleanText(r.catre)}});
}

BookletList MilitaryBooklets(const Period& period) {
    // Excludes acts whose sex reads FEMININ, ignoring case and blanks, so empty or NULL sex is
    // kept. Keeps only citizenship text starting with ROM.
    const QString sql = QStringLiteral("SELECT NUME, PRENUME, TPRENUME, CNP, DECDATA, DOMLOC, NR, DINDATA, LIVRET, "
                                       "ANUL, LUNA, ZIUA FROM %1 WHERE DINDATA >= ?1 AND DINDATA <= ?2 "
                                       "AND upper(trim(COALESCE(SEX, ''))) <> 'FEMININ' "
                                       "AND upper(trim(COALESCE(CETAT, ''))) LIKE 'ROM%' ORDER BY NUME, PRENUME")
                            .arg(DeathRegister().current.acts);
    const dbase::Rows found = db().select(sql.toStdString(), {DateValue(period.from), DateValue(period.to)});
    BookletList out;
    for (const auto& f : found.rows) {
        // Birth comes from the separate ANUL, LUNA and ZIUA columns. A zero or impossible part
        // makes it invalid, and the act is counted in withoutDates instead of listed.
        const QDate born(int(IntOf(f[9])), int(IntOf(f[10])), int(IntOf(f[11])));
        const QDate death = dateOf(f[4]);
        if (!born.isValid() || !death.isValid()) {
            ++out.withoutDates;
            continue;
        }
        // Liable to military records from the day after the 18th birthday to the
        // day before the 60th.
        if (!(death > born.addMonths(216) && death < born.addMonths(720))) continue;
        BookletRow row;
        // The name is built as NUME, TPRENUME, PRENUME, then passed through CleanText.
        row.nume = CleanText(TextOf(f[0]) + QLatin1Char(' ') + TextOf(f[2]) + QLatin1Char(' ') + TextOf(f[1]));
        row.cnp = TextOf(f[3]);
        row.decData = dmy(death);
        // The act is shown as its number, a slash and its registration date, such as
        // "15/dd.MM.yyyy".
        row.act = TextOf(f[6]) + QLatin1Char('/') + dmy(dateOf(f[7]));
        row.livret = TextOf(f[8]);
        row.domLoc = TextOf(f[5]);
        out.rows.push_back(row);
    }
    return out;
}

TemplateValues BookletMarkers(const BookletRequest& r, const OfficeTexts& office) {
    return {
        {QStringLiteral("#JUDETUL"), QStringLiteral("JUDETUL ") + office.judet},
        {QStringLiteral("#LOCALIT"), office.uat},
        {QStringLiteral("#INTOCMIT"), office.ofiter},
        {QStringLiteral("#NRDATA"), r.nrTab + QStringLiteral(" din ") + dmy(r.dataTab)},
        {QStringLiteral("#CATRE"), QStringLiteral("CENTRUL MILITAR JUDETEAN ") + office.judet},
        {QStringLiteral("#DESPRE"), QStringLiteral("in ") + office.localitate + QStringLiteral(", in perioada ") +
                                        dmy(r.period.from) + QStringLiteral(" - ") + dmy(r.period.to) +
                                        QLatin1Char('.')},
    };
}

Paper WriteMilitaryBookletList(const BookletRequest& request, const OfficeTexts& office) {
    const QString title = QStringLiteral("Borderou Livrete");
    const BookletList list = MilitaryBooklets(request.period);
    const QString file = FreeTempFileName(QStringLiteral("BordLiv"), QStringLiteral(".xlsx"));
    // An empty name means no free temporary file could be chosen in the temp folder.
    if (file.isEmpty()) return NoPaper(title, QStringLiteral("\rNu pot scrie in %1!!").arg(workspace().tempDir));
    try {
        // The model is copied out of the template store into the temporary file; a failure's text
        // becomes the refusal message.
        ExtractTemplate(QStringLiteral("BordLiv"), QStringLiteral("MODEL"), file);
    } catch (const std::exception& e) {
        return NoPaper(title, QString::fromUtf8(e.what()));
    }
    Paper made = WriteList(title, file, [&](TExportXLSModel& xls) {
        for (const auto& [marker, text] : BookletMarkers(request, office)) xls.ReplaceMarker(marker, text);
        // Row 16 is the model: each act gets a copy of it, filled cell by cell.
        int row = 16, n = 0;
        for (const BookletRow& b : list.rows) {
            xls.CopyRow(row);
            xls.XCell.setNumber(row, 1, ++n);
            const QString cells[] = {b.nume, b.cnp, b.decData, b.act, b.livret, b.domLoc};
            for (int c = 0; c < 6; ++c) xls.XCell.setText(row, c + 2, cells[c]);
            ++row;
        }
        // Removes the row just past the last filled one. With no acts, that is row 16 itself.
        xls.XCell.deleteRow(row);
    });
    // The note is added only to a written list, to say how many acts were left out for lacking a
    // valid date.
    if (made.ok() && list.withoutDates > 0)
        made.note = QStringLiteral("%1 acte fara data nasterii sau a decesului valida nu au fost trecute in tabel.")
                        .arg(list.withoutDates);
    return made;
}

// ---------------------------------------------------------------- succession annexes

AnnexRequest ProposedAnnex(const std::optional<ActRecord>& current, const QDate& today) {
    AnnexRequest r;
    // The period is the calendar month of the current act's registration date, or of today when
    // there is no valid date: a date in a leap-year February gives the 1st to the 29th.
    const QDate around = current && current->date("DINDATA").isValid() ? current->date("DINDATA") : today;
    r.period.from = QDate(around.year(), around.month(), 1);
    r.period.to = r.period.from.addMonths(1).addDays(-1);
    // The range is narrowed to the current act's number only when that act has a valid date;
    // otherwise both bounds stay at the AnnexRequest defaults.
    if (current && current->date("DINDATA").isValid()) r.nr0 = r.nr1 = current->number("NR");
    return r;
}

std::optional<Problem> AnnexRequestProblem(const AnnexRequest& r) {
    if (r.period.to < r.period.from) return Problem{QStringLiteral("PanaLa"), QStringLiteral("Interval incorect!")};
    // The number range is checked only when at least one bound is non-zero, matching the filter in
    // AnnexActs.
    if (r.nr0 + r.nr1 > 0 && r.nr1 < r.nr0) return Problem{QStringLiteral("Nr1"), QStringLiteral("Interval incorect!")};
    return std::nullopt;
}

std::vector<ActRecord> AnnexActs(const AnnexRequest& r) {
    const auto& d = DeathRegister();
    std::vector<dbase::Value> values{DateValue(r.period.from), DateValue(r.period.to)};
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE DINDATA >= ?1 AND DINDATA <= ?2").arg(d.current.acts);
    // 0 and 0: every act of the period.
    if (r.nr0 + r.nr1 > 0) {
        AddNumber(values, r.nr0);
        AddNumber(values, r.nr1);
        sql += QStringLiteral(" AND NR >= ?3 AND NR <= ?4");
    }
    sql += QStringLiteral(" ORDER BY NR");
    const dbase::Rows rows = db().select(sql.toStdString(), values);
    std::vector<ActRecord> out;
    // Each row is turned into an ActRecord through the register's bindings, matched by column
    // name.
    for (const auto& row : rows.rows) out.push_back(LoadRecord(d.bindings, rows.columns, row));
    return out;
}

TemplateValues AnnexValues(const ActRecord& a, const OfficeTexts& office) {
    const QString father = a.text("TPRENUME").trimmed();
    // Takes the first letter of the trimmed TPRENUME and adds a dot, so "Ion" gives "I."; an empty
    // field gives " .".
    const QString initial = (father.isEmpty() ? QStringLiteral(" ") : father.left(1)) + QLatin1Char('.');
    return {
        {QStringLiteral("[NRACT]"), QString::number(a.number("NR"))},
        {QStringLiteral("[NUME]"), CleanText(a.text("NUME") + QLatin1Char(' ') + initial + QLatin1Char(' ') + a.text("PRENUME"))},
        {QStringLiteral("[CNP]"), a.text("CNP")},
        {QStringLiteral("[DATADEC]"), dmy(a.date("DECDATA"))},
        {QStringLiteral("[DECLOC]"), a.text("DECLOC")},
        {QStringLiteral("[DECJUD]"), a.text("DECJUD")},
        {QStringLiteral("[DOMLOC]"), a.text("DOMLOC")},
        {QStringLiteral("[DOMJUD]"), a.text("DOMJUD")},
        {QStringLiteral("[ADRESA]"), a.text("ADRESA")},
        {QStringLiteral("[JUDET]"), office.judet},
        {QStringLiteral("[LOCALIT]"), office.localitate},
        {QStringLiteral("[UAT]"), office.uat},
    };
}

QString AnnexEmptyMessage() { return QStringLiteral("\rNu exista nici un act in perioada specificata!"); }

Paper WriteSuccessionAnnex(const QString& annex, const AnnexRequest& request, const OfficeTexts& office,
                           const std::function<void(int, int)>& step) {
    const QString title = QStringLiteral("Listare ") + annex;
    const Paper model = FindTemplate(title, annex + QStringLiteral(".rtf"));
    // The template is checked before the database is read, so a missing model costs no query.
    if (!model.ok()) return model;
    const std::vector<ActRecord> acts = AnnexActs(request);
    if (acts.empty()) return NoPaper(title, AnnexEmptyMessage());
    std::vector<TemplateValues> pages;
    // One set of values per act, in act-number order; WriteDocument receives them all at once,
    // with the step callback.
    for (const ActRecord& act : acts) pages.push_back(AnnexValues(act, office));
    const QString dest = DocumentBesideProgram(QStringLiteral("AnxSuc"));
    // An empty destination is reported with the document folder's path in native separators.
    if (dest.isEmpty()) return NoPaper(title, QStringLiteral("\rNu pot scrie in %1!!").arg(QDir::toNativeSeparators(DocumentFolder())));
    return WriteDocument(title, model.file, dest, pages, step);
}

}  // namespace orvelin::registers::deaths
