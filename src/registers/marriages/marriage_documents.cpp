// The values the marriage certificate's mentions, the extracts, the publication
// and the annex 55 papers put into their forms and templates.
#include "registers/marriages/marriage_register.h"

#include "core/services.h"

#include <algorithm>

namespace orvelin::registers::marriages {

namespace {

// An invalid date, such as an act's unset marriage date, becomes an empty text, so the template
// shows a blank rather than a date.
QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }
// Pads to at least two digits with zeros: 7 gives "07" and 12 stays "12"; a longer number keeps
// all its digits.
QString two(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
// Builds a spouse's column name from Prefix and the field: Wife with "CNP" gives "FCNP", Husband
// gives "MCNP".
QString f(Spouse s, const char* field) { return Prefix(s) + QLatin1String(field); }

// A citizenship that is given and does not begin with "ROM".
bool foreign(const QString& citizenship) { return !TrimBlanks(citizenship).isEmpty() && !IsRomanian(citizenship); }

// One placeholder per character of a code: 13 blanks for none.
void codeCells(TemplateValues& v, const QString& code, char16_t first) {
    // Each of the 13 positions gets its own marker, a backtick and the letter first + i. With 'A'
    // the markers run from `A to `M, with 'N' from `N to `Z, so two codes on one page never share
    // a marker. Characters past the 13th are dropped, and missing ones print as a blank.
    const QString c = code.trimmed();
    for (int i = 0; i < 13; ++i)
        v.emplace_back(QStringLiteral("`") + QChar(char16_t(first + i)), i < c.size() ? QString(c.at(i)) : QStringLiteral(" "));
}

// One marker per character of text, numbered from `from`: pattern "[%1]" with from 1 and text
// "24061998" gives [1]=2, [2]=4 … [8]=8. Empty text adds no markers.
void digits(TemplateValues& v, const QString& text, const QString& pattern, int from) {
    for (int i = 0; i < text.size(); ++i) v.emplace_back(pattern.arg(from + i), QString(text.at(i)));
}

}  // namespace

// Builds one extract page as marker and value pairs in a fixed order: office header, both codes
// cell by cell, the spouses' names, births and parents, the marriage and act dates, the numbered
// mentions and the operator code last.
TemplateValues MarriageExtractValues(const ActRecord& a, const std::vector<Mention>& mentions, const QString& number,
                                     const QString& catre, const QDate& today, const OfficeTexts& office) {
    // [NUMEPEL] and [NUMEPEA] join the surname after marriage (the *NUMEF fields) with the first
    // name, while [NUMEEL] and [NUMEEA] below carry the surname before it.
    TemplateValues v{
        {QStringLiteral("[PRIMARIA]"), office.eliberatDe},
        {QStringLiteral("[JUDET]"), office.judet},
        {QStringLiteral("[NR]"), number},
        {QStringLiteral("[DATA]"), dmy(today)},
        {QStringLiteral("[CATRE]"), catre},
        {QStringLiteral("[NUMEPEL]"), a.text("MNUMEF") + QLatin1Char(' ') + a.text("MPRENUME")},
        {QStringLiteral("[NUMEPEA]"), a.text("FNUMEF") + QLatin1Char(' ') + a.text("FPRENUME")},
    };
    // The husband takes markers `A to `M and the wife `N to `Z.
    codeCells(v, a.text("MCNP"), u'A');
    codeCells(v, a.text("FCNP"), u'N');
    // INCHDATA is the date the marriage was concluded and DINDATA the date of the act; either may
    // be unset.
    const QDate inch = a.date("INCHDATA"), act = a.date("DINDATA");
    // These helpers print year, month name and two-digit day, each blank when the date is invalid.
    const auto year = [](const QDate& d) { return d.isValid() ? QString::number(d.year()) : QString(); };
    const auto month = [](const QDate& d) { return d.isValid() ? MonthName(d.month()) : QString(); };
    const auto day = [](const QDate& d) { return d.isValid() ? two(d.day()) : QString(); };
    // Birth parts are printed from the stored numbers as they are, without a date check: MZIUA 5
    // gives [ZIUAA] "05" and MLUNA goes through MonthName.
    v.insert(v.end(), {
        {QStringLiteral("[NUMEEL]"), a.text("MNUME")},
        {QStringLiteral("[NUMEEA]"), a.text("FNUME")},
        {QStringLiteral("[PRENUMEEL]"), a.text("MPRENUME")},
        {QStringLiteral("[PRENUMEEA]"), a.text("FPRENUME")},
        {QStringLiteral("[ANA]"), QString::number(a.number("MANUL"))},
        {QStringLiteral("[ANB]"), QString::number(a.number("FANUL"))},
        {QStringLiteral("[LUNAA]"), MonthName(int(a.number("MLUNA")))},
        {QStringLiteral("[LUNAB]"), MonthName(int(a.number("FLUNA")))},
        {QStringLiteral("[ZIUAA]"), two(a.number("MZIUA"))},
        {QStringLiteral("[ZIUAB]"), two(a.number("FZIUA"))},
        {QStringLiteral("[LOCA]"), a.text("MLOC")},
        {QStringLiteral("[LOCB]"), a.text("FLOC")},
        {QStringLiteral("[JUDA]"), a.text("MJUD")},
        {QStringLiteral("[JUDB]"), a.text("FJUD")},
        {QStringLiteral("[NUMEAT]"), a.text("MTATAN")},
        {QStringLiteral("[NUMEBT]"), a.text("FTATAN")},
        {QStringLiteral("[PRENUMEAT]"), a.text("MTATAP")},
        {QStringLiteral("[PRENUMEBT]"), a.text("FTATAP")},
        {QStringLiteral("[NUMEAM]"), a.text("MMAMAN")},
        {QStringLiteral("[NUMEBM]"), a.text("FMAMAN")},
        {QStringLiteral("[PRENUMEAM]"), a.text("MMAMAP")},
        {QStringLiteral("[PRENUMEBM]"), a.text("FMAMAP")},
        {QStringLiteral("[LOCCAS]"), a.text("INCHLOC") + QStringLiteral("  /  ") + a.text("INCHJUD")},
        {QStringLiteral("[ANC]"), year(inch)},
        {QStringLiteral("[LUNAC]"), month(inch)},
        {QStringLiteral("[ZIUAC]"), day(inch)},
        {QStringLiteral("[NRACT]"), QString::number(a.number("NR")) + a.text("NRDET")},
        {QStringLiteral("[ANACT]"), year(act)},
        {QStringLiteral("[LUNAACT]"), month(act)},
        {QStringLiteral("[ZIUAACT]"), day(act)},
        {QStringLiteral("[LOCINREG]"), a.text("INRGLOC") + QStringLiteral(" / ") + a.text("INRGJUD")},
        {QStringLiteral("[NUMESOT]"), a.text("MNUMEF")},
        {QStringLiteral("[NUMESOTIE]"), a.text("FNUMEF")},
        {QStringLiteral("[OFITER]"), office.ofiter},
    });
    // The mentions in date order, numbered; a repeated key repeats its template line.
    std::vector<Mention> byDate = mentions;
    // A stable sort keeps mentions that share a date in the order they were given.
    std::stable_sort(byDate.begin(), byDate.end(), [](const Mention& x, const Mention& y) { return x.date < y.date; });
    int n = 0;
    // Each mention becomes one line such as "1) 12.03.2020: text;", counted from 1 in date order.
    for (const auto& m : byDate)
        v.emplace_back(QStringLiteral("[MENTIUNE]"), QStringLiteral("%1) %2: %3;").arg(++n).arg(dmy(m.date), m.text));
    // With no mention the template still gets one [MENTIUNE] value, a single blank.
    if (byDate.empty()) v.emplace_back(QStringLiteral("[MENTIUNE]"), QStringLiteral(" "));
    v.emplace_back(QStringLiteral("[CODOP]"), office.codOperator);
    return v;
}

// Builds the multilingual form's values, where dates are split into one marker per digit so each
// digit fills its own box on the form.
TemplateValues MarriageMultilingualValues(const ActRecord& a, const std::vector<Mention>& mentions,
                                          const QString& serviciu, const QDate& dataElib, const QString& codOperator) {
    // Here [NR] is the act number alone, without the NRDET letter that the extract adds.
    TemplateValues v{{QStringLiteral("[SERVICIU]"), serviciu}, {QStringLiteral("[NR]"), QString::number(a.number("NR"))}};
    const QDate inch = a.date("INCHDATA");
    // The marriage date as ddMMyyyy fills [1] to [8]; an invalid date gives eight blanks, so all
    // eight markers are always present.
    digits(v, inch.isValid() ? inch.toString(QStringLiteral("ddMMyyyy")) : QString(8, QLatin1Char(' ')),
           QStringLiteral("[%1]"), 1);
    v.emplace_back(QStringLiteral("[CLOC]"), a.text("INCHLOC") + QStringLiteral(", ") + a.text("INCHJUD"));
    // The markers carry the field names themselves: [FNUME] gets FNUME, [MPRENUME] gets MPRENUME.
    for (const char* field : {"FNUME", "FPRENUME", "MNUME", "MPRENUME"})
        v.emplace_back(QStringLiteral("[%1]").arg(QLatin1String(field)), a.text(QLatin1String(field)));
    v.emplace_back(QStringLiteral("[FLOC]"), a.text("FLOC") + QStringLiteral(", ") + a.text("FJUD"));
    v.emplace_back(QStringLiteral("[MLOC]"), a.text("MLOC") + QStringLiteral(", ") + a.text("MJUD"));
    // The wife's birth digits go to [F1] … [F8] and the husband's to [M1] … [M8]: FZIUA 3, FLUNA
    // 11 and FANUL 1990 give "03111990".
    for (Spouse s : {Spouse::Wife, Spouse::Husband}) {
        // The year is padded to four digits so each birth always has eight digits.
        const QString born = two(a.number(f(s, "ZIUA"))) + two(a.number(f(s, "LUNA"))) +
                             QStringLiteral("%1").arg(a.number(f(s, "ANUL")), 4, 10, QLatin1Char('0'));
        digits(v, born, QStringLiteral("[") + Prefix(s) + QStringLiteral("%1]"), 1);
    }
    v.emplace_back(QStringLiteral("[FNUMEF]"), a.text("FNUMEF"));
    v.emplace_back(QStringLiteral("[MNUMEF]"), a.text("MNUMEF"));
    // Mentions are joined in the order given, not sorted by date as on the extract.
    QStringList parts;
    for (const auto& m : mentions) parts << m.text;
    // Two mentions "a" and "b" give "a; b." on the form; none gives "-".
    QString mention = parts.join(QStringLiteral("; ")).trimmed();
    v.emplace_back(QStringLiteral("[MENTIUNE]"), mention.isEmpty() ? QStringLiteral("-") : mention + QLatin1Char('.'));
    v.emplace_back(QStringLiteral("[CODOP]"), codOperator);
    // The issue date fills the markers .1. to .8., one digit each.
    digits(v, dataElib.toString(QStringLiteral("ddMMyyyy")), QStringLiteral(".%1."), 1);
    return v;
}

// Full years between a birth given as numbers and `today`; an impossible birth such as month 0, or
// an invalid `today`, gives 0.
int AgeInYears(int year, int month, int day, const QDate& today) {
    const QDate born(year, month, day);
    if (!born.isValid() || !today.isValid()) return 0;
    // addMonths keeps the day within the month: 29 February falls on 28 February.
    const QDate birthday = born.addMonths((today.year() - year) * 12);
    // Born 15.06.1990: on 10.06.2024 the birthday 15.06.2024 is still ahead, so 2024 - 1990 - 1 =
    // 33; on 15.06.2024 it gives 34.
    return today.year() - year - (today < birthday ? 1 : 0);
}

// The publication names each spouse by the surname before marriage and the first name, and gives
// ages rather than birth dates.
TemplateValues PublicationValues(const ActRecord& a, const QDate& today, const OfficeTexts& office) {
    // Age of one spouse from the ANUL, LUNA and ZIUA numbers, counted on `today`.
    const auto age = [&](Spouse s) {
        return QString::number(AgeInYears(int(a.number(f(s, "ANUL"))), int(a.number(f(s, "LUNA"))),
                                          int(a.number(f(s, "ZIUA"))), today));
    };
    return {
        {QStringLiteral("[PRIMARIA]"), office.localitate},
        {QStringLiteral("[DATA]"), dmy(today)},
        {QStringLiteral("[NRINREG]"), QString::number(a.number("NRINREG"))},
        {QStringLiteral("[NUMEEL]"), a.text("MNUME") + QLatin1Char(' ') + a.text("MPRENUME")},
        {QStringLiteral("[ANIEL]"), age(Spouse::Husband)},
        {QStringLiteral("[DOMEL]"), a.text("MDOMLOC")},
        {QStringLiteral("[JUDEL]"), a.text("MDOMJUD")},
        {QStringLiteral("[NUMEEA]"), a.text("FNUME") + QLatin1Char(' ') + a.text("FPRENUME")},
        {QStringLiteral("[ANIEA]"), age(Spouse::Wife)},
        {QStringLiteral("[DOMEA]"), a.text("FDOMLOC")},
        {QStringLiteral("[JUDEA]"), a.text("FDOMJUD")},
        {QStringLiteral("[OFITER]"), office.ofiter},
        {QStringLiteral("[NRACT]"), QString::number(a.number("NR"))},
        {QStringLiteral("[DATAACT]"), dmy(a.date("DINDATA"))},
    };
}

// One annex 55 page for one spouse; an act needs two calls, husband then wife. `period` marks
// pages written for a whole period.
TemplateValues Annex55Values(const ActRecord& a, Spouse s, const std::optional<Certificate>& certificate, bool period,
                             const OfficeTexts& office) {
    // The sex boxes [SM] and [SF] are marked from which spouse is asked, not from the stored SEX
    // field.
    const bool husband = s == Spouse::Husband;
    const QString citizenship = a.text(f(s, "CETAT"));
    const bool romanian = IsRomanian(citizenship);
    QString actNr = QString::number(a.number("NR"));
    // For period pages the act number takes its NRDET letter, and the wife's gets a trailing "T"
    // when her citizenship is foreign: NR 12, NRDET "A" and citizenship "ITALIANA" give "12AT".
    if (period) {
        actNr += a.text("NRDET");
        // The husband's number never gets the "T".
        if (!husband && foreign(citizenship)) actNr += QLatin1Char('T');
    }
    // The marriage date appears once with its place in [DATALOC] and again split into day, month
    // and year, each blank when the date is unset.
    const QDate inch = a.date("INCHDATA");
    // Without a certificate the series, number and date each print "-". A Romanian citizenship
    // marks [CR] and prints "-" as the citizenship; an empty one marks neither box and prints
    // empty.
    return {
        {QStringLiteral("[LOCALITATEA]"), office.localitate},
        {QStringLiteral("[JUDA]"), office.judet},
        {QStringLiteral("[CNP]"), a.text(f(s, "CNP"))},
        {QStringLiteral("[NUME]"), a.text(f(s, "NUME"))},
        {QStringLiteral("[PRENUME]"), a.text(f(s, "PRENUME"))},
        {QStringLiteral("[SM]"), husband ? QStringLiteral("X") : QStringLiteral(" ")},
        {QStringLiteral("[SF]"), husband ? QStringLiteral(" ") : QStringLiteral("X")},
        {QStringLiteral("[AN]"), QString::number(a.number(f(s, "ANUL")))},
        {QStringLiteral("[LN]"), two(a.number(f(s, "LUNA")))},
        {QStringLiteral("[ZN]"), two(a.number(f(s, "ZIUA")))},
        {QStringLiteral("[CR]"), romanian ? QStringLiteral("X") : QStringLiteral(" ")},
        {QStringLiteral("[CETATENIE]"), romanian ? QStringLiteral("-") : citizenship},
        {QStringLiteral("[LOCN]"), a.text(f(s, "LOC"))},
        {QStringLiteral("[JUDN]"), a.text(f(s, "JUD"))},
        {QStringLiteral("[DOMICILIU]"), a.text(f(s, "DOMLOC")) + QStringLiteral(", jud.") + a.text(f(s, "DOMJUD")) +
                                            QStringLiteral(", ") + a.text(f(s, "ADRESA"))},
        {QStringLiteral("[ACTNR]"), actNr},
        {QStringLiteral("[ACTDATA]"), dmy(a.date("DINDATA"))},
        {QStringLiteral("[CS]"), certificate ? certificate->series : QStringLiteral("-")},
        {QStringLiteral("[CNR]"), certificate ? QString::number(certificate->number) : QStringLiteral("-")},
        {QStringLiteral("[CDATA]"), certificate ? dmy(certificate->date) : QStringLiteral("-")},
        {QStringLiteral("[NUMEF]"), a.text(f(s, "NUMEF"))},
        {QStringLiteral("[DATALOC]"), dmy(inch) + QStringLiteral(" - ") + a.text("INCHLOC") + QStringLiteral(", jud.") +
                                          a.text("INCHJUD")},
        {QStringLiteral("[INCHLOC]"), a.text("INCHLOC")},
        {QStringLiteral("[INCHJUD]"), a.text("INCHJUD")},
        {QStringLiteral("[INCHZI]"), inch.isValid() ? two(inch.day()) : QString()},
        {QStringLiteral("[INCHLUNA]"), inch.isValid() ? two(inch.month()) : QString()},
        {QStringLiteral("[INCHAN]"), inch.isValid() ? QString::number(inch.year()) : QString()},
    };
}

}  // namespace orvelin::registers::marriages
