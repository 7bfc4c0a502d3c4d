// The birth register's extracts and lists as files: templates found in the data
// folder, filled and handed on.
#include "registers/births/birth_reports.h"

#include "core/ui_seam.h"
#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/rtf_replace.h"

#include <QFileInfo>

#include <functional>

namespace orvelin::registers::births {

namespace {

QString dmy(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

QString periodText(const Period& p) { return dmy(p.from) + QStringLiteral(" - ") + dmy(p.to); }

// Fills the workbook template with the markers and the rows, then shows it. The
// rows are read only once the template is found.
bool fillList(const QString& title, const char* file, const std::vector<std::pair<QString, QString>>& markers,
              const std::function<dbase::Rows()>& rows) {
    const QString path = ReportTemplate(title, QLatin1String(file));
    if (path.isEmpty()) return false;
    TExportXLSModel& xls = ExportXLSModel();
    if (!xls.OpenTemplate(path)) return false;
    for (const auto& [marker, value] : markers) xls.ReplaceMarker(marker, value);
    xls.FillFromQuery(rows());
    xls.FinishSheet();
    return true;
}

}  // namespace

bool ListBirthsAbroad(const dbase::Rows& rows, const Period& period) {
    return fillList(QStringLiteral("Nasteri in strainatate"), kAbroadTemplate,
                    {{QStringLiteral("#PERIOADA"), QStringLiteral("in perioada ") + periodText(period)}},
                    [&rows] { return rows; });
}

bool ListForeignParents(const Period& period, const QString& consiliul) {
    return fillList(QStringLiteral("Parinti straini"), kForeignParentsTemplate,
                    {{QStringLiteral("#CONSILIU"),
                      QStringLiteral("CONSILIUL LOCAL ") + consiliul + QStringLiteral(" - Serviciul de Orvelin")},
                     {QStringLiteral("#PERIOADA"), QStringLiteral("din perioada ") + periodText(period)}},
                    [&period] { return ForeignParents(period); });
}

bool ListMaternityCertificates(const Period& period, int currentYear) {
    const dbase::Rows rows = MaternityCertificates(period, currentYear);
    if (rows.rows.empty()) {
        Mesaj(QStringLiteral("Borderou"), QStringLiteral("Nu exista niciun Act constatator in perioada aleasa!"), mbOK,
              mkError);
        return false;
    }
    return fillList(QStringLiteral("Borderou"), kMaternityTemplate, {{QStringLiteral("#PERIOADA"), periodText(period)}},
                    [&rows] { return rows; });
}

}  // namespace orvelin::registers::births
