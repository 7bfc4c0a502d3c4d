// Choosing and showing a scanned document of an act: the file dialog
// "Indicati Scanarea" and the file's own program. The routines that keep the
// scans are in core/scans.h.
#pragma once

#include <QDate>
#include <QString>

namespace orvelin {

inline const QString kScanDialogTitle = QStringLiteral("Indicati Scanarea");

// The clerk's file for a scan, or "" when the dialog was left without a choice.
// A file whose extension a stored scan cannot keep is refused with a message.
QString PickScanFile();

// Opens the file with its own program; nothing for an empty path. A file that
// has no program (or is gone) is reported with a message.
void ShowScan(const QString& path);

// StoreScan, telling the clerk when the file could not be stored (the act's
// earlier scan is then kept). Returns what StoreScan returned.
bool StoreScanTold(const QString& crt, const QString& path, const QDate& actDate);

}  // namespace orvelin
