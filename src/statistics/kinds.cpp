/*
 * Holds the one table of KindInfo records and answers lookups by kind and by register. Info reads
 * the table by the enum's value, so each record's place must match its Kind. KindsOf maps a
 * register to the bulletin kinds its acts get.
 */
#include "statistics/kinds.h"

#include "core/ui_seam.h"

namespace orvelin::statistics {

namespace {

// Built once, on the first call, as a function-local static. The entries must stay in enum order
// (LiveBirth, Stillbirth, Marriage, Death) because Info reads them by position. Only the
// live-birth entry passes true as its cleaning flag. The two birth kinds report an empty export
// page as a warning, where marriages and deaths report it as an error.
const std::array<KindInfo, 4>& infos() {
    static const std::array<KindInfo, 4> all{{
        {Kind::LiveBirth, Register::Births, QStringLiteral("StatNasV"),
         {QStringLiteral("Nastere"), QStringLiteral("NastereOld")}, QStringLiteral("  Nascut-viu  "),
         QStringLiteral("Buletin Statistic Nascut Viu"), QStringLiteral("Selectati un Act de nastere"),
         QStringLiteral("NascutiVii.dbf"), QStringLiteral("StatNasVDBF"), QStringLiteral("Nascuti Vii"),
         QStringLiteral("NASCUTI VII:"), QStringLiteral("\rLa Nascuti Vii nu aveti nici un Buletin de exportat!"),
         mkWarning, QStringLiteral("StatNasV1"), QStringLiteral("StatNasV2"), QStringLiteral("StatNasV12.rtf"),
         QStringLiteral("StatNasV"), QStringLiteral("StatNV0"), true},
        {Kind::Stillbirth, Register::Births, QStringLiteral("StatNasM"),
         {QStringLiteral("Nastere"), QStringLiteral("NastereOld")}, QStringLiteral("  Nascut-mort  "),
         QStringLiteral("Buletin Statistic Nascut Mort"), QStringLiteral("Selectati un Act de nastere"),
         QStringLiteral("NascutiMorti.dbf"), QStringLiteral("StatNasMDBF"), QStringLiteral("Nascuti Morti"),
         QStringLiteral("NASCUTI MORTI:"), QStringLiteral("\rLa Nascuti Morti nu aveti nici un Buletin de exportat!"),
         mkWarning, QStringLiteral("StatNasM1"), QStringLiteral("StatNasM2"), QStringLiteral("StatNasM12.rtf"),
         QStringLiteral("StatNasM"), QStringLiteral("StatNM0"), false},
        {Kind::Marriage, Register::Marriages, QStringLiteral("StatCas"), {QStringLiteral("Casatorie")},
         QStringLiteral("  Casatorii  "), QStringLiteral("Buletin Statistic Casatorie"),
         QStringLiteral("Selectati un Act de casatorie"), QStringLiteral("Casatorii.dbf"), QStringLiteral("StatCasDBF"),
         QStringLiteral("Casatorii"), QStringLiteral("CASATORII:"),
         QStringLiteral("\rLa Casatorii nu aveti nici un Buletin de exportat!"), mkError, QStringLiteral("StatCas1"),
         QStringLiteral("StatCas2"), QStringLiteral("StatCas12.rtf"), QStringLiteral("StatCas"), QStringLiteral("StatC0"),
         false},
        {Kind::Death, Register::Deaths, QStringLiteral("StatDec"), {QStringLiteral("Decese")},
         QStringLiteral("  Decese  "), QStringLiteral("Buletin Statistic de Deces"),
         QStringLiteral("Selectati un Act de deces"), QStringLiteral("Decese.dbf"), QStringLiteral("StatDecDBF"),
         QStringLiteral("Decese"), QStringLiteral("DECESE:"),
         QStringLiteral("\rLa Decese nu aveti nici un Buletin de exportat!"), mkError, QStringLiteral("StatDec1"),
         QStringLiteral("StatDec2"), QStringLiteral("StatDec12.rtf"), QStringLiteral("StatDec"), QStringLiteral("StatD"),
         false},
    }};
    return all;
}

}  // namespace

// Takes any of the four enumerators: size_t(Kind::Marriage) is 2, which gives the third record.
const KindInfo& Info(Kind kind) { return infos()[size_t(kind)]; }

std::vector<Kind> KindsOf(Register reg) {
    switch (reg) {
    // Births yield two kinds in page order, so a caller walking the result sees live births before
    // stillbirths.
    case Register::Births: return {Kind::LiveBirth, Kind::Stillbirth};
    case Register::Marriages: return {Kind::Marriage};
    case Register::Deaths: return {Kind::Death};
    }
    // Reached only for a Register value outside its three enumerators, which gets no kinds.
    return {};
}

}  // namespace orvelin::statistics
