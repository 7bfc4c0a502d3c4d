#include "registers/common/papers.h"

#include "core/ui_seam.h"
#include "core/workspace.h"
#include "documents/rtf_replace.h"

#include <QDir>
#include <QFileInfo>

namespace orvelin::registers {

QString ReportTemplate(const QString& title, const QString& file) {
    const QString path = dataPath(file);
    if (QFileInfo(path).isFile()) return path;
    Mesaj(title, QStringLiteral("\rNu exista fisierul model Date\\") + file + QStringLiteral("!\rActualizati programul !"),
          mbOK, mkError);
    return {};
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
