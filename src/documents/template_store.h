// The office's document templates: the initial versions the program carries, their
// copies in the data folder (written when missing and never overwritten, so that in
// shared mode every workstation uses the same, possibly edited, copy), the version
// rules that renew some of them, and the two templates installed beside the program.
//
// The store has no windows; the administration menu that edits and resets the
// copies is in gui/template_menu.h.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace orvelin {

// A template the program does not carry, or a file it cannot write.
class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a carried template. `type` is the template's name as the callers
// spell it ("ExtrasN", "StatNasV1", "ListCas", "StatDecDBF", "MentiuniT"); `name` is
// "MODEL". Both are compared without regard to case. A null array when the program
// carries no such template.
QByteArray TemplateBytes(const QString& type, const QString& name = QStringLiteral("MODEL"));

// When no file of that name exists (in any letter case), writes the template's
// bytes to it and returns true; when it exists, leaves it alone and returns false:
// a template is never overwritten. The bytes go to a temporary file first, which
// then takes the name, so the name never holds half a template. Throws
// TemplateError for a template the program does not carry and for a file that
// cannot be written.
bool ExtractTemplate(const QString& type, const QString& name, const QString& file);

// Puts the initial version of a template in place of `file` in one step (the old
// file stays until the new one is whole). Throws TemplateError for a template the
// program does not carry, a file the word processor holds open (its lock file lies
// beside it) and a file that cannot be written; the old file is then unchanged.
void ResetTemplate(const QString& type, const QString& file);

// Writes every template of the data folder that is missing there, in the office's
// order, applying the version rules: a data folder whose "Server"/"VerBaza" is below
// 206 gets its annex-79 list template renewed once; bulletin pages left by older
// versions are deleted; a missing death extract renews the marriage extract with it.
// An error (a file that cannot be written, a settings file that cannot be updated)
// ends the run quietly and leaves the later templates for the next one.
// Returns the file names written, in the order written.
QStringList ExportTemplates(const QString& dataDir);
QStringList ExportTemplates();  // the data folder of the workspace

// The names the data folder's templates have there.
namespace templates {
inline constexpr char kVersionSection[] = "Server";
inline constexpr char kVersionKey[] = "VerBaza";
inline constexpr int kTemplatesVersion = 206;
}  // namespace templates

// Path of one of the templates installed with the program in its folder "Anexe"
// ("inhumare.rtf", "refrectif.rtf"): AppDir/Anexe/<name>. An installed program
// (or one whose folder the clerk cannot write to) works from the user's folder
// instead; there the first use copies the installed file from `programDir`/Anexe
// (default: ProgramFilesDir, /usr/share/orvelin for an installed copy), so that the
// administrator's edits have a place to go. The path is returned whether or not
// the file exists; its users report a missing one.
QString AnexeFile(const QString& name, const QString& programDir = QString());

// ---------------------------------------------------------------- administration menu

// One entry of the administration window's menu "Modele formulare listare".
struct TemplateMenuEntry {
    enum Place { DataFolder, Anexe };

    QStringList path;  // menu path, e.g. {"Decese", "Proceduri succesorale", "Anexa 23"}
    Place place;
    QString file;      // file name in its folder
    QString resource;  // the template that holds its initial version ("" for Anexe)
    bool reset;        // offers "Refa modelul initial" beside "Editeaza modelul"
};

// The entries in menu order.
const std::vector<TemplateMenuEntry>& TemplateMenuEntries();

// The full path of the file an entry edits.
QString TemplateMenuFile(const TemplateMenuEntry& entry);

}  // namespace orvelin
