// The four kinds of statistical bulletin (live birth, stillbirth, marriage, death)
// and everything that tells them apart, as data: their table, the acts they are made
// from, their export file and skeleton, their print templates, their captions and
// messages. The service, the windows, the export and the printing read it.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace orvelin::statistics {

enum class Kind { LiveBirth, Stillbirth, Marriage, Death };

// In the order of the statistics window's pages, the export and the reports.
inline constexpr std::array<Kind, 4> kKinds{Kind::LiveBirth, Kind::Stillbirth, Kind::Marriage, Kind::Death};

// The register an act belongs to; births have two bulletin kinds.
enum class Register { Births, Marriages, Deaths };

struct KindInfo {
    Kind kind;
    Register reg;
    QString table;            // "StatNasV"
    QStringList actTables;    // where its acts are: {"Nastere", "NastereOld"}, {"Casatorie"}, {"Decese"}
    // The statistics window's page.
    QString pageCaption;      // "  Nascut-viu  "
    // The bulletin editor's caption.
    QString editorCaption;    // "Buletin Statistic Nascut Viu"
    // The act selection dialog's heading.
    QString selectCaption;    // "Selectati un Act de nastere"
    // The export to the statistics office.
    QString exportFile;       // "NascutiVii.dbf"
    QString skeleton;         // "StatNasVDBF"
    QString exportName;       // "Nascuti Vii" (messages)
    QString missingHeading;   // "NASCUTI VII:" (the missing-bulletin report)
    QString emptyPageText;    // "\rLa Nascuti Vii nu aveti nici un Buletin de exportat!"
    int emptyPageKind;        // MesajKind of that message
    // The printed forms.
    QString frontTemplate;    // "StatNasV1"
    QString backTemplate;     // "StatNasV2"
    QString duplexFile;       // "StatNasV12.rtf" (in the data folder, editable)
    QString templateStem;     // "StatNasV" (the copy of a side's template in TempDir)
    QString documentStem;     // "StatNV0"
    bool cleaning;            // BeginDocument's prepare argument
};

const KindInfo& Info(Kind kind);

// The bulletin kinds of a register's acts.
std::vector<Kind> KindsOf(Register reg);

// The one of four values, given in the order of kKinds, that belongs to `kind`.
template <class T>
const T& ForKind(Kind kind, const T& liveBirth, const T& stillbirth, const T& marriage, const T& death) {
    const T* all[] = {&liveBirth, &stillbirth, &marriage, &death};
    return *all[size_t(kind)];
}

}  // namespace orvelin::statistics
