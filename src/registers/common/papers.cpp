#include "registers/common/papers.h"

#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/rtf_replace.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace orvelin::registers {

Paper NoPaper(const QString& title, const QString& message) { return Paper{QString(), title, message}; }

QString DocumentBesideProgram(const QString& stem) {
    TRTFReplace names;
    if (!names.NextFreeDest(QDir(workspace().appDir).filePath(stem))) return {};
    return names.RTFDest;
}

QString TemplateFile(const QString& file) {
    const QString path = dataPath(file);
    return QFileInfo(path).isFile() ? path : QString();
}

QString MissingTemplateText(const QString& file) {
    return QStringLiteral("\rNu exista fisierul model Date\\%1!\rActualizati programul !").arg(file);
}

Paper FindTemplate(const QString& title, const QString& file) {
    const QString path = TemplateFile(file);
    if (path.isEmpty()) return NoPaper(title, MissingTemplateText(file));
    return Paper{path, title, QString()};
}

Paper WriteDocument(const QString& title, const QString& templatePath, const QString& dest,
                    const std::vector<TemplateValues>& pages, const std::function<void(int, int)>& step) {
    if (dest.isEmpty())
        return NoPaper(title, QStringLiteral("\rNu gasesc un nume liber pentru document: toate sunt deschise!\r"
                                             "Inchideti-le si incercati din nou."));
    TRTFReplace rtf;
    rtf.RTFSursa = templatePath;
    rtf.RTFDest = dest;
    try {
        if (!rtf.BeginDocument(true))
            return NoPaper(title, QStringLiteral("\rFisierul model %1 nu poate fi folosit!")
                                      .arg(QDir::toNativeSeparators(templatePath)));
        for (size_t i = 0; i < pages.size(); ++i) {
            for (const auto& [key, value] : pages[i]) rtf.AddValue(key, value);
            rtf.AppendBody(1);
            if (step) step(int(i) + 1, int(pages.size()));
            if (i + 1 < pages.size()) rtf.AppendPageBreak();
        }
        rtf.EndDocument();
    } catch (const std::exception& e) {
        return NoPaper(title, QString::fromUtf8(e.what()));
    }
    return Paper{rtf.RTFDest, title, QString()};
}

Paper WriteList(const QString& title, const QString& workbook, const std::function<void(TExportXLSModel&)>& fill) {
    TExportXLSModel& xls = ExportXLSModel();
    try {
        if (workbook.isEmpty() || !xls.OpenTemplate(workbook))
            return NoPaper(title, MissingTemplateText(QFileInfo(workbook).fileName()));
        fill(xls);
        xls.FinishSheet();
    } catch (const std::exception& e) {
        // A damaged template or a result that cannot be written: the list is given up.
        if (xls.XCell.isOpen()) xls.XCell.close();
        return NoPaper(title, QString::fromUtf8(e.what()));
    }
    Paper made{xls.savedPath(), title, QString()};
    made.handedOn = true;
    return made;
}

}  // namespace orvelin::registers
