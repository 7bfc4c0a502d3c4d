/*
 * Turns a register's commands into finished papers: RTF documents filled page by page from a
 * template, and spreadsheet lists filled into a workbook template. Each command returns a Paper
 * that holds either the file written or a titled message, and NoPaper builds the message form. A
 * document's name is chosen first, in the program folder or else the user's data folder, through
 * TRTFReplace::NextFreeDest. WriteDocument then hands that name to WritePages, which runs
 * BeginDocument, the pages and EndDocument in that order. WriteList drives the model returned by
 * ExportXLSModel() through OpenTemplate, the caller's fill and FinishSheet.
 */
#include "registers/common/papers.h"

#include "core/startup.h"
#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/rtf_replace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>

namespace orvelin::registers {

// The file is left empty and ok() looks at the message alone, so callers must pass a non-empty
// text for the paper to read as failed.
Paper NoPaper(const QString& title, const QString& message) { return Paper{QString(), title, message}; }

QString DocumentFolder() {
    const QString program = workspace().appDir;
    // The program folder wins whenever it is set and writable; otherwise the user's data folder
    // for the program is used.
    if (!program.isEmpty() && FolderIsWritable(program)) return program;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // The folder and its parents are made when absent, so the writability check and the free-name
    // search that follow run on a folder that exists.
    QDir().mkpath(user);
    return user;
}

bool NextDocumentDest(TRTFReplace& rtf, const QString& stem) {
    // A free name is not yet a file that can be made: the folder is tried first.
    const QString folder = DocumentFolder();
    // The && stops NextFreeDest from running in a folder that cannot be written; on success the
    // chosen name is left in rtf.RTFDest.
    return FolderIsWritable(folder) && rtf.NextFreeDest(folder + QLatin1Char('/') + stem);
}

QString DocumentBesideProgram(const QString& stem) {
    // A throwaway engine, used only to pick the name; the empty result on failure is the value
    // WriteDocument treats as "no free name".
    TRTFReplace names;
    if (!NextDocumentDest(names, stem)) return {};
    return names.RTFDest;
}

QString TemplateFile(const QString& file) {
    const QString path = dataPath(file);
    // isFile() is false both for a missing path and for a folder of that name, and either gives
    // "".
    return QFileInfo(path).isFile() ? path : QString();
}

QString MissingTemplateText(const QString& file) {
    // "\r" starts each line of the message box text; %1 takes the template's name as given.
    return QStringLiteral("\rNu exista fisierul model Date\\%1!\rActualizati programul !").arg(file);
}

Paper FindTemplate(const QString& title, const QString& file) {
    const QString path = TemplateFile(file);
    if (path.isEmpty()) return NoPaper(title, MissingTemplateText(file));
    return Paper{path, title, QString()};
}

DocumentOutcome WritePages(TRTFReplace& rtf, const QString& templatePath, const std::vector<TemplateValues>& pages,
                           const std::function<void(int, int)>& step) {
    DocumentOutcome out;
    // The destination is recorded before anything is attempted, so the outcome names it even when
    // writing fails.
    out.path = rtf.RTFDest;
    // The template must be set before BeginDocument, which opens it.
    rtf.RTFSursa = templatePath;
    try {
        if (!rtf.BeginDocument(true)) {
            out.error = rtf.FailureText();
            // When the engine gives no reason of its own, the message names both the template and
            // the destination in the platform's separators.
            if (out.error.isEmpty())
                out.error = QStringLiteral("Fisierul model %1 nu poate fi folosit sau documentul %2 nu poate fi scris!")
                                .arg(QDir::toNativeSeparators(templatePath), QDir::toNativeSeparators(rtf.RTFDest));
            return out;
        }
        for (size_t i = 0; i < pages.size(); ++i) {
            // Each page's placeholders are added from scratch, in the order of its TemplateValues.
            for (const auto& [key, value] : pages[i]) rtf.AddValue(key, value);
            rtf.AppendBody(1);
            // Breaks go only between pages: 3 pages give 2 breaks, 1 page gives none.
            if (i + 1 < pages.size()) rtf.AppendPageBreak();
            out.pagesWritten = int(i + 1);
            // step sees (1, 3), (2, 3), (3, 3) for three pages; pagesWritten keeps its last value
            // if a later page throws.
            if (step) step(out.pagesWritten, int(pages.size()));
        }
        rtf.EndDocument();
    } catch (const std::exception& e) {
        // The engine has abandoned the document: nothing of it is left on disk.
        out.error = QString::fromUtf8(e.what());
        return out;
    }
    // Set only after EndDocument returns; an empty page list still opens and closes a document and
    // counts as written.
    out.written = true;
    return out;
}

Paper WriteDocument(const QString& title, const QString& templatePath, const QString& dest,
                    const std::vector<TemplateValues>& pages, const std::function<void(int, int)>& step) {
    if (dest.isEmpty())
        return NoPaper(title, QStringLiteral("\rNu gasesc un nume liber pentru document: toate sunt deschise!\r"
                                             "Inchideti-le si incercati din nou."));
    TRTFReplace rtf;
    rtf.RTFDest = dest;
    const DocumentOutcome out = WritePages(rtf, templatePath, pages, step);
    // The error is put on a new line under the title.
    if (!out.written) return NoPaper(title, QStringLiteral("\r") + out.error);
    return Paper{out.path, title, QString()};
}

Paper WriteList(const QString& title, const QString& workbook, const std::function<void(TExportXLSModel&)>& fill) {
    TExportXLSModel& xls = ExportXLSModel();
    try {
        // An empty workbook path stops before OpenTemplate is called; the message names only the
        // file part of the path.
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
    // Marks that the list was already passed to the spreadsheet program by FinishSheet's path, so
    // the caller does not open it again.
    made.handedOn = true;
    return made;
}

Paper WriteRowsList(const QString& title, const QString& file, const std::vector<std::pair<QString, QString>>& markers,
                    const dbase::Rows& rows) {
    const QString path = TemplateFile(file);
    if (path.isEmpty()) return NoPaper(title, MissingTemplateText(file));
    // The lambda captures markers and rows by reference, which holds because WriteList runs it
    // before returning; markers are replaced before the rows are filled in.
    return WriteList(title, path, [&](TExportXLSModel& xls) {
        for (const auto& [marker, value] : markers) xls.ReplaceMarker(marker, value);
        xls.FillFromQuery(rows);
    });
}

}  // namespace orvelin::registers
