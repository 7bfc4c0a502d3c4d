// Scanned documents of acts. Every act (or transcription request, or rectification
// file) may have one scan: a copy of the clerk's file kept in the year folder of
// the act's date under the name <CODARH><extension>, recorded in Arhiva.dbf with
// the register word of the act.
//
// The year folders stand beside the data folder in use: in the program folder in
// local mode, and in the folder that holds the shared data folder in shared mode,
// so every workstation finds the same files.
//
// One register is open at a time (the register window that is showing opens it
// with its word and closes it when it closes); the routines below work on the
// rows of that register.
#pragma once

#include <QDate>
#include <QString>

namespace orvelin {

// Register words of Arhiva.TIPACT.
inline const QString kScanNastere = QStringLiteral("NASTERE");
inline const QString kScanCasatorie = QStringLiteral("CASATORIE");
inline const QString kScanDeces = QStringLiteral("DECES");
inline const QString kScanTranscriere = QStringLiteral("TRANSCRIERE");
inline const QString kScanRectificare = QStringLiteral("RECTIFICARE");

// The folder that holds the year folders.
QString ScanRoot();

// The extension a stored scan keeps: ".jpg" of "/home/ana/act 12.jpg", "" when the
// name has none.
QString ScanExtension(const QString& path);

// Whether a stored file may carry this extension: none at all, or a dot and at
// most nine ASCII letters or digits. Anything else could lead a stored name out
// of its year folder, or would not fit Arhiva.TIPFIS.
bool IsKeepableScanExtension(const QString& extension);

// Works on the rows of register `word` from now on.
void OpenScanRegister(const QString& word);
void CloseScanRegister();

// The stored file of the act `crt` in the open register; "" when there is none,
// when no register is open, or when the file cannot be found. A row whose file
// cannot be found is kept: a file that one workstation cannot reach for a moment
// must not cost the office its record.
QString FindScan(const QString& crt);

// Stores, replaces or removes the act's scan after the act was saved:
// - `path` equal to the stored file: nothing changes (even when the act's year
//   changed; the scan moves to the new year only with another file);
// - another `path`: the file is copied into the folder of `actDate`'s year under
//   the act's number (a new one from the counter CODARH for an act without scan),
//   then the row is written and the previous file, if it had another name, deleted;
// - an empty `path`: the stored file and its row are removed; a row whose file
//   cannot be found stays (the clerk could not have seen, let alone removed, that
//   scan; see RemoveScan for a deleted act).
// Returns false when the new file could not be stored (an extension that cannot
// be kept, a file that cannot be read, a year folder that cannot be written); the
// act's earlier scan and its row are then left as they were and `problem`, when
// given, says why in words for the clerk. An invalid `actDate` counts as today.
// Throws std::logic_error without an open register or with a `crt` that is not a
// number; errors of the tables pass on.
bool StoreScan(const QString& crt, const QString& path, const QDate& actDate, QString* problem = nullptr);

// The act was deleted: its stored file (when it can be found) and its row go.
void RemoveScan(const QString& crt);

}  // namespace orvelin
