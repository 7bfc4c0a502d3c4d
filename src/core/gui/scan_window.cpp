/*
 * Puts the clerk's dialogs and messages around the scan routines. PickScanFile asks the Ui seam
 * for a file and checks its extension with IsKeepableScanExtension. ShowScan hands the path to the
 * seam's openDocument. StoreScanTold shows the problem text that StoreScan fills in.
 */
#include "core/gui/scan_window.h"

#include "core/scans.h"
#include "core/ui_seam.h"

#include <QFileInfo>

namespace orvelin {

QString PickScanFile() {
    const std::optional<QString> chosen = ui().openFileName(kScanDialogTitle, QString(), QString());
    // Cancelling or choosing an empty name returns "" without any message.
    if (!chosen || chosen->isEmpty()) return {};
    if (!IsKeepableScanExtension(ScanExtension(*chosen))) {
        Mesaj(kScanDialogTitle,
              QStringLiteral("Fisierul %1 nu poate fi pastrat: extensia trebuie sa fie un punct urmat de "
                             "cel mult 9 litere sau cifre.")
                  .arg(QFileInfo(*chosen).fileName()),
              mbOK, mkWarning);
        return {};
    }
    return *chosen;
}

void ShowScan(const QString& path) {
    if (path.isEmpty()) return;
    if (!ui().openDocument(path))
        Mesaj(QStringLiteral("Act scanat"),
              QStringLiteral("Fisierul %1 nu poate fi deschis: nu exista sau nu are un program asociat.").arg(path),
              mbOK, mkError);
}

bool StoreScanTold(const QString& crt, const QString& path, const QDate& actDate) {
    QString problem;
    // The problem text is shown exactly as StoreScan wrote it.
    if (StoreScan(crt, path, actDate, &problem)) return true;
    Mesaj(QStringLiteral("Memorare Act scanat"), problem, mbOK, mkError);
    return false;
}

}  // namespace orvelin
