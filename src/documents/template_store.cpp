#include "documents/template_store.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"
#include "templates/template_resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace orvelin {

QByteArray TemplateBytes(const QString& type, const QString& name) {
    if (type.isEmpty() || type.contains(u'/') || name.compare(QLatin1String("MODEL"), Qt::CaseInsensitive) != 0)
        return {};
    initTemplateResources();
    QFile resource(QStringLiteral(":/templates/") + type.toUpper() + QStringLiteral("/MODEL"));
    if (!resource.open(QIODevice::ReadOnly)) return {};
    return resource.readAll();
}

namespace {

[[noreturn]] void cannotWrite(const QString& file, int error) {
    throw TemplateError(FileFailure(FileAction::Write, QDir::toNativeSeparators(file), error).toStdString());
}

// The template's bytes written whole to a temporary file beside `file`, then
// moved to its name: a crash or a full disk never leaves half a template under
// the name the documents use. With `replace` false an existing file is never
// replaced (false comes back); with it, the old file is replaced in one step.
bool putInPlace(const QByteArray& bytes, const QString& file, bool replace) {
    const QFileInfo info(file);
    QTemporaryFile part(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral("_XXXXXX"));
    if (!part.open()) cannotWrite(file, errno);
    // A temporary file is made readable by its owner alone; a template is read by
    // every workstation of the office, so it takes the rights of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool written = ::fchmod(part.handle(), 0666 & ~mask) == 0 && part.write(bytes) == bytes.size() &&
                         part.flush() && ::fsync(part.handle()) == 0;
    const int error = part.error() == QFileDevice::ResourceError ? ENOSPC : errno;
    part.close();
    if (!written || part.error() != QFileDevice::NoError) cannotWrite(file, error);
    const QByteArray from = QFile::encodeName(part.fileName()), to = QFile::encodeName(info.absoluteFilePath());
    if (replace) {
        if (::rename(from.constData(), to.constData()) != 0) cannotWrite(file, errno);
    } else if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        int error = errno;
        // Folders that cannot rename without replacing (some network shares) still
        // take a hard link, which never replaces either.
        if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
            error = ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
        if (error == EEXIST && QFileInfo::exists(file)) return false;  // written meanwhile by another workstation
        if (error != 0) cannotWrite(file, error);
    }
    return true;  // the temporary name, still there after a link, goes with `part`
}

}  // namespace

bool ExtractTemplate(const QString& type, const QString& name, const QString& file) {
    const QFileInfo info(file);
    if (QFileInfo::exists(FindDataFile(info.absolutePath(), info.fileName()))) return false;
    const QByteArray bytes = TemplateBytes(type, name);
    if (bytes.isNull()) throw TemplateError(QStringLiteral("Programul nu contine modelul %1.").arg(type).toStdString());
    return putInPlace(bytes, file, false);
}

void ResetTemplate(const QString& type, const QString& file) {
    const QByteArray bytes = TemplateBytes(type);
    if (bytes.isNull()) throw TemplateError(QStringLiteral("Programul nu contine modelul %1.").arg(type).toStdString());
    const QFileInfo info(file);
    if (QFileInfo::exists(info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + u'#'))
        throw TemplateError(QStringLiteral("Modelul %1 este deschis in alt program. Inchideti-l si incercati din nou.")
                                .arg(QDir::toNativeSeparators(file))
                                .toStdString());
    putInPlace(bytes, file, true);
}

namespace {

// "VerBaza" as a number; missing or not a number counts as 0.
int VersionOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The files of the folder named `name` in any letter case: data folders carried
// over from other systems hold the older versions' names in varied spellings.
QStringList SpellingsOf(const QDir& dir, const QString& name) {
    QStringList found;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) found << dir.filePath(entry);
    return found;
}

}  // namespace

QStringList ExportTemplates(const QString& dataDir) {
    const QDir dir(dataDir);
    QStringList written;
    auto put = [&](const char* type, const QString& file) {
        if (ExtractTemplate(QLatin1String(type), QStringLiteral("MODEL"), dir.filePath(file))) written << file;
    };
    try {
        // The annex-79 list template of older installations is replaced once. The
        // version is raised first, under the settings file's lock, so that of several
        // workstations starting together only one deletes the list template.
        const IniFile ini(FindDataFile(dataDir, QStringLiteral("Orvelin.ini")));
        const QString section = QLatin1String(templates::kVersionSection), key = QLatin1String(templates::kVersionKey);
        if (VersionOf(ini.read(section, key)) < templates::kTemplatesVersion) {
            const QString before = ini.update(section, key, [](const QString& value) {
                return VersionOf(value) < templates::kTemplatesVersion ? QString::number(templates::kTemplatesVersion)
                                                                     : value;
            });
            if (VersionOf(before) < templates::kTemplatesVersion)
                QFile::remove(FindDataFile(dataDir, QStringLiteral("ListCom.xlsx")));
        }

        put("ListCom", QStringLiteral("ListCom.xlsx"));
        put("ListComC", QStringLiteral("ListComC.xlsx"));
        put("AdresaT", QStringLiteral("AdresaT.rtf"));
        put("AdresaT", QStringLiteral("AdresaT2.rtf"));
        put("Comunicare", QStringLiteral("Comunicare.rtf"));
        put("Anexa55", QStringLiteral("Anexa55.rtf"));
        put("ModelNS", QStringLiteral("ModelNS.xlsx"));
        put("BordConst", QStringLiteral("BordConst.xlsx"));
        put("Anexa23", QStringLiteral("Anexa23.rtf"));
        put("Anexa24", QStringLiteral("Anexa24.rtf"));
        put("CenTrans", QStringLiteral("CenTrans.xlsx"));
        put("CenRectif", QStringLiteral("CenRectif.xlsx"));
        put("CenNasPS", QStringLiteral("CenNasPS.xlsx"));
        put("CenCasMx", QStringLiteral("CenCasMx.xlsx"));

        // Bulletin pages are no longer kept in the data folder: they are written to
        // the temporary folder at every use.
        if (!SpellingsOf(dir, QStringLiteral("StatDec1.rtf")).isEmpty()) {
            for (const char* old : {"StatDec1.rtf", "StatDec2.rtf", "StatNasv1.rtf", "StatNasv2.rtf"})
                for (const QString& path : SpellingsOf(dir, QLatin1String(old))) QFile::remove(path);
        }

        put("ExtrasN", QStringLiteral("ExtrasN.rtf"));
        put("ExtrasNM", QStringLiteral("ExtrasNM.rtf"));
        put("ExtrasCM", QStringLiteral("ExtrasCM.rtf"));
        put("ExtrasDM", QStringLiteral("ExtrasDM.rtf"));

        // The marriage and death extracts are renewed together.
        if (!QFileInfo::exists(FindDataFile(dataDir, QStringLiteral("ExtrasD.rtf")))) {
            QFile::remove(FindDataFile(dataDir, QStringLiteral("ExtrasC.rtf")));
            put("ExtrasD", QStringLiteral("ExtrasD.rtf"));
        }
        put("ExtrasC", QStringLiteral("ExtrasC.rtf"));

        put("Mentiuni", QStringLiteral("Mentiuni.rtf"));
        put("BordCI", QStringLiteral("BordCI.xlsx"));
        put("StatNasV12", QStringLiteral("StatNasV12.rtf"));
        put("StatNasM12", QStringLiteral("StatNasM12.rtf"));
        put("StatCas12", QStringLiteral("StatCas12.rtf"));
        put("StatDec12", QStringLiteral("StatDec12.rtf"));
        put("OpisNas", QStringLiteral("OpisNas.xlsx"));
        put("OpisCas", QStringLiteral("OpisCas.xlsx"));
        put("OpisDec", QStringLiteral("OpisDec.xlsx"));
    } catch (const std::exception&) {
        // The start-up goes on; the documents that need a missing template report it.
    }
    return written;
}

QStringList ExportTemplates() { return ExportTemplates(workspace().dataDir); }

QString AnexeFile(const QString& name, const QString& programDir) {
    const QString own = QDir(workspace().appDir).filePath(QStringLiteral("Anexe/") + name);
    if (QFileInfo::exists(own)) return own;
    const QString program =
        programDir.isEmpty() ? ProgramFilesDir(QCoreApplication::applicationDirPath()) : programDir;
    const QString installed = QDir(program).filePath(QStringLiteral("Anexe/") + name);
    if (program.isEmpty() || QFileInfo(installed).absoluteFilePath() == QFileInfo(own).absoluteFilePath() ||
        !QFileInfo::exists(installed))
        return own;
    QDir().mkpath(QFileInfo(own).path());
    if (!QFile::copy(installed, own)) return installed;
    QFile(own).setPermissions(QFile(own).permissions() | QFileDevice::WriteOwner);
    return own;
}

const std::vector<TemplateMenuEntry>& TemplateMenuEntries() {
    using E = TemplateMenuEntry;
    auto data = [](QStringList path, const char* file, const char* resource, bool reset) {
        return E{std::move(path), E::DataFolder, QLatin1String(file), QLatin1String(resource), reset};
    };
    auto anexe = [](QStringList path, const char* file) {
        return E{std::move(path), E::Anexe, QLatin1String(file), QString(), false};
    };
    static const std::vector<TemplateMenuEntry> entries = {
        data({"Transcrieri", "Adresa Model 1"}, "AdresaT.rtf", "AdresaT", true),
        data({"Transcrieri", "Adresa Model 2"}, "AdresaT2.rtf", "AdresaT", true),
        data({"Transcrieri", "Centralizator"}, "CenTrans.xlsx", "CenTrans", false),
        anexe({"Rectificari", "Referat"}, "refrectif.rtf"),
        data({"Rectificari", "Centralizator"}, "CenRectif.xlsx", "CenRectif", false),
        data({"Comunicari", "Anexa 39"}, "Comunicare.rtf", "Comunicare", true),
        data({"Comunicari", "Anexa 79"}, "ListCom.xlsx", "ListCom", true),
        data({"Nasteri", "Extras de Nastere"}, "ExtrasN.rtf", "ExtrasN", true),
        // The births' list of the register window: the medical certificates' borderou.
        data({"Nasteri", "Borderou Nasteri"}, "BordConst.xlsx", "BordConst", false),
        data({"Nasteri", "Centralizator nasteri Parinti straini"}, "CenNasPS.xlsx", "CenNasPS", false),
        data({"Nasteri", "Extras de Nastere Multilingv"}, "ExtrasNM.rtf", "ExtrasNM", true),
        data({"Nasteri", "Buletin Statistic Nascuti Vii fata-verso"}, "StatNasV12.rtf", "StatNasV12", true),
        data({"Nasteri", "Buletin Statistic Nascuti Morti  fata-verso"}, "StatNasM12.rtf", "StatNasM12", true),
        data({"Casatorii", "Extras de Casatorie"}, "ExtrasC.rtf", "ExtrasC", true),
        data({"Casatorii", "Publicatie"}, "Publicatie.rtf", "Publicatie", true),
        data({"Casatorii", "Anexa 55"}, "Anexa55.rtf", "Anexa55", true),
        data({"Casatorii", "Centralizator Casatorii Mixte"}, "CenCasMx.xlsx", "CenCasMx", false),
        data({"Casatorii", "Extras de Casatorie Multilingv"}, "ExtrasCM.rtf", "ExtrasCM", true),
        data({"Casatorii", "Buletin Statistic Casatorii  fata-verso"}, "StatCas12.rtf", "StatCas12", true),
        data({"Decese", "Extras de deces"}, "ExtrasD.rtf", "ExtrasD", true),
        data({"Decese", "Proceduri succesorale", "Anexa 23"}, "Anexa23.rtf", "Anexa23", true),
        data({"Decese", "Proceduri succesorale", "Anexa 24"}, "Anexa24.rtf", "Anexa24", true),
        data({"Decese", "Borderou C.I."}, "BordCI.xlsx", "BordCI", true),
        data({"Decese", "Extras de Deces Multilingv"}, "ExtrasDM.rtf", "ExtrasDM", true),
        data({"Decese", "Comunicare de nastere"}, "Comunicare.rtf", "Comunicare", true),
        data({"Decese", "Buletin Statistic Decese fata-verso"}, "StatDec12.rtf", "StatDec12", true),
        data({"Opisuri", "Nastere"}, "OpisNas.xlsx", "OpisNas", true),
        data({"Opisuri", "Casatorie"}, "OpisCas.xlsx", "OpisCas", true),
        data({"Opisuri", "Deces"}, "OpisDec.xlsx", "OpisDec", true),
        anexe({"Adeverinta de inhumare"}, "inhumare.rtf"),
        // The mentions on the back of certificates are printed from Mentiuni.rtf.
        data({"Certificate - mentiuni pe verso"}, "Mentiuni.rtf", "Mentiuni", false),
    };
    return entries;
}

QString TemplateMenuFile(const TemplateMenuEntry& entry) {
    return entry.place == TemplateMenuEntry::Anexe ? AnexeFile(entry.file) : dataPath(entry.file);
}

}  // namespace orvelin
