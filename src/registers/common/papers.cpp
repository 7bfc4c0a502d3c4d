#include "registers/common/papers.h"

#include "core/startup.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/rtf_replace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvelin::registers {

QString ReportTemplate(const QString& title, const QString& file) {
    const QString path = dataPath(file);
    if (QFileInfo(path).isFile()) return path;
    Mesaj(title, QStringLiteral("\rNu exista fisierul model Date\\") + file + QStringLiteral("!\rActualizati programul !"),
          mbOK, mkError);
    return {};
}

bool FillList(const QString& title, const QString& file, const std::vector<std::pair<QString, QString>>& markers,
              const dbase::Rows& rows) {
    const QString path = ReportTemplate(title, file);
    if (path.isEmpty()) return false;
    TExportXLSModel& xls = ExportXLSModel();
    if (!xls.OpenTemplate(path)) return false;
    for (const auto& [marker, value] : markers) xls.ReplaceMarker(marker, value);
    xls.FillFromQuery(rows);
    xls.FinishSheet();
    return true;
}

QString DocumentFolder() {
    const QString program = workspace().appDir;
    if (!program.isEmpty() && FolderIsWritable(program)) return program;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(user);
    return user;
}

bool NextDocumentDest(TRTFReplace& rtf, const QString& stem) {
    // A free name is not yet a file that can be made: the folder is tried first.
    const QString folder = DocumentFolder();
    return FolderIsWritable(folder) && rtf.NextFreeDest(folder + QLatin1Char('/') + stem);
}

bool FillDocument(TRTFReplace& rtf, const QString& templatePath, const TemplateValues& values) {
    rtf.RTFSursa = templatePath;
    if (!rtf.BeginDocument(true)) return false;
    for (const auto& [key, value] : values) rtf.AddValue(key, value);
    rtf.AppendBody(1);
    rtf.EndDocument();
    return true;
}

bool MakeDocument(TRTFReplace& rtf, const QString& title, const QString& templatePath, const TemplateValues& values) {
    try {
        if (FillDocument(rtf, templatePath, values)) return true;
        Mesaj(title, QStringLiteral("\rFisierul model ") + QDir::toNativeSeparators(templatePath) +
                         QStringLiteral(" nu poate fi folosit!"), mbOK, mkError);
    } catch (const RtfError& e) {
        Mesaj(title, QString::fromUtf8(e.what()), mbOK, mkError);
    }
    return false;
}

}  // namespace orvelin::registers
