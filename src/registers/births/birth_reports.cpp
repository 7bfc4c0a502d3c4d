// The birth register's extracts and lists as files: templates found in the data
// folder, filled and handed on.
#include "registers/births/birth_reports.h"

#include "core/services.h"
#include "core/workspace.h"
#include "documents/export_xls.h"

#include <functional>

namespace orvelin::registers::births {

namespace {

// Formats a date with two-digit day and month and a four-digit year, separated by dots.
QString dmy(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// Joins the period's two ends with " - ", each end in the dmy form; the lists put this text into
// their #PERIOADA markers.
QString periodText(const Period& p) { return dmy(p.from) + QStringLiteral(" - ") + dmy(p.to); }

// Fills the workbook template with the markers and the rows. The rows are read
// only once the template is found.
Paper fillList(const QString& title, const char* file, const std::vector<std::pair<QString, QString>>& markers,
               const std::function<dbase::Rows()>& rows) {
    // FindTemplate searches the data folder for the template by its file name; `title` names the
    // paper in its messages.
    const Paper model = FindTemplate(title, QLatin1String(file));
    // When the template is missing, its paper comes back as it is and `rows` is never called, so a
    // list that reads its rows inside the callback runs no query.
    if (!model.ok()) return model;
    // The callback captures `markers` and `rows` by reference; inside it, every marker is replaced
    // before the rows are filled.
    return WriteList(title, model.file, [&](TExportXLSModel& xls) {
        for (const auto& [marker, value] : markers) xls.ReplaceMarker(marker, value);
        xls.FillFromQuery(rows());
    });
}

}  // namespace

// Fills the extract template with one set of values built from the act, its mentions, the request
// and the office texts.
Paper WriteBirthExtract(const ActRecord& act, const std::vector<Mention>& mentions, const ExtractRequest& request,
                        const OfficeTexts& office) {
    const QString title = QStringLiteral("Extras de nastere");
    const Paper model = FindTemplate(title, QLatin1String(kExtractTemplate));
    if (!model.ok()) return model;
    // The output goes to a free temporary name starting with ExtNas and ending in .rtf; the list
    // holds the extract's only value set.
    return WriteDocument(title, model.file, FreeTempFileName(QStringLiteral("ExtNas"), QStringLiteral(".rtf")),
                         {BirthExtractValues(act, mentions, request, office)});
}

// The rows come from the caller already read, so the callback only hands back the captured
// reference.
Paper ListBirthsAbroad(const dbase::Rows& rows, const Period& period) {
    return fillList(QStringLiteral("Nasteri in strainatate"), kAbroadTemplate,
                    {{QStringLiteral("#PERIOADA"), QStringLiteral("in perioada ") + periodText(period)}},
                    [&rows] { return rows; });
}

// The foreign-parents query runs inside the callback, so it runs only once the template has been
// found.
Paper ListForeignParents(const Period& period, const QString& consiliul) {
    return fillList(QStringLiteral("Parinti straini"), kForeignParentsTemplate,
                    {{QStringLiteral("#CONSILIU"),
                      QStringLiteral("CONSILIUL LOCAL ") + consiliul + QStringLiteral(" - Serviciul de Orvelin")},
                     {QStringLiteral("#PERIOADA"), QStringLiteral("din perioada ") + periodText(period)}},
                    [&period] { return ForeignParents(period); });
}

// The rows are read before the template is looked for, so an empty period gets its own message
// without any template search.
Paper ListMaternityCertificates(const Period& period, int currentYear) {
    const dbase::Rows rows = MaternityCertificates(period, currentYear);
    if (rows.rows.empty())
        return NoPaper(QStringLiteral("Borderou"), QStringLiteral("Nu exista niciun Act constatator in perioada aleasa!"));
    return fillList(QStringLiteral("Borderou"), kMaternityTemplate, {{QStringLiteral("#PERIOADA"), periodText(period)}},
                    [&rows] { return rows; });
}

}  // namespace orvelin::registers::births
