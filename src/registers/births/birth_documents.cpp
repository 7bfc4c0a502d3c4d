// The values the birth extract and the multilingual birth extract put into their templates.
#include "registers/births/birth_register.h"

#include "core/services.h"

namespace orvelin::registers::births {

namespace {

// An invalid date gives an empty string, so a missing date leaves its marker blank.
QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }
// Zero-pads to two digits: 5 becomes "05", while 123 stays "123".
QString two(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

TemplateValues BirthExtractValues(const ActRecord& a, const std::vector<Mention>& mentions,
                                  const ExtractRequest& rq, const OfficeTexts& office) {
    // Values are kept in insertion order as marker and value pairs, and a marker may occur more
    // than once, as [MENTIUNE] does below.
    TemplateValues v{
        {QStringLiteral("[PRIMARIA]"), office.eliberatDe},
        {QStringLiteral("[JUDET]"), office.judet},
        {QStringLiteral("[NROUT]"), rq.nrOut},
        {QStringLiteral("[DATAIN]"), dmy(rq.dataIn)},
        {QStringLiteral("[DATAOUT]"), dmy(rq.dataOut)},
        {QStringLiteral("[ANTET]"), rq.antet},
        {QStringLiteral("[CATRE]"), rq.catre},
        {QStringLiteral("[NUMEP]"), a.text("CNUME") + QLatin1Char(' ') + a.text("CPRENUME")},
    };
    const QString code = a.text("CCNP").trimmed();
    // The trimmed CCNP is spread over the 13 markers `A to `M, one character each. A code "123"
    // gives `A="1", `B="2", `C="3" and a space for `D to `M; characters past the thirteenth are
    // dropped.
    for (int i = 0; i < 13; ++i)
        v.emplace_back(QStringLiteral("`") + QChar(u'A' + i), i < code.size() ? QString(code.at(i)) : QStringLiteral(" "));
    v.emplace_back(QStringLiteral("[LOCINREG]"), a.text("INRGLOC") + QStringLiteral("   ") + a.text("INRGJUD"));
    v.emplace_back(QStringLiteral("[OFITER]"), office.ofiter);

    // One line per mention, numbered; a child born abroad has the transcription first.
    QStringList lines;
    // A birth whose country is not Romanian gets a transcription line first, numbered 1 and dated
    // with the act date.
    if (!IsRomanian(a.text("CTARA")))
        lines << QStringLiteral("%1) %2: Act transcris;").arg(lines.size() + 1).arg(dmy(a.date("DINDATA")));
    for (const auto& m : mentions)
        lines << QStringLiteral("%1) %2: %3;").arg(lines.size() + 1).arg(dmy(m.date), m.text);
    // A single blank line guarantees at least one [MENTIUNE] entry when there is no transcription
    // and no mention.
    if (lines.isEmpty()) lines << QStringLiteral(" ");
    for (const QString& line : lines) v.emplace_back(QStringLiteral("[MENTIUNE]"), line);

    // Each act-date marker below stays empty when DINDATA is not a valid date.
    const QDate act = a.date("DINDATA");
    v.insert(v.end(), {
        {QStringLiteral("[NUME]"), a.text("CNUME")},
        {QStringLiteral("[PRENUME]"), a.text("CPRENUME")},
        {QStringLiteral("[ANUL]"), QString::number(a.number("CANUL"))},
        {QStringLiteral("[LUNA]"), MonthName(int(a.number("CLUNA")))},
        {QStringLiteral("[ZIUA]"), two(a.number("CZIUA"))},
        {QStringLiteral("[DOMLOC]"), a.text("CLOC")},
        {QStringLiteral("[JUDLOC]"), a.text("CJUD") + QStringLiteral(" / ") + a.text("CTARA")},
        {QStringLiteral("[JUD]"), a.text("CJUD")},
        {QStringLiteral("[SEX]"), a.text("CSEX")},
        {QStringLiteral("[CETATENIE]"), a.text("CCETAT")},
        {QStringLiteral("[NATIONALITATE]"), a.text("CNATION")},
        {QStringLiteral("[TNUME]"), a.text("TNUME")},
        {QStringLiteral("[TPRENUME]"), a.text("TPRENUME")},
        {QStringLiteral("[MNUME]"), a.text("MNUME")},
        {QStringLiteral("[MPRENUME]"), a.text("MPRENUME")},
        {QStringLiteral("[NRACT]"), QString::number(a.number("NR")) + a.text("NRDET")},
        {QStringLiteral("[ANACT]"), act.isValid() ? QString::number(act.year()) : QString()},
        {QStringLiteral("[LUNAACT]"), act.isValid() ? MonthName(act.month()) : QString()},
        {QStringLiteral("[ZIUAACT]"), act.isValid() ? two(act.day()) : QString()},
        {QStringLiteral("[CODOP]"), office.codOperator},
    });
    return v;
}

TemplateValues BirthMultilingualValues(const ActRecord& a, const std::vector<Mention>& mentions,
                                       const QString& serviciu, const QDate& dataElib, const QString& codOperator) {
    TemplateValues v{{QStringLiteral("[SERVICIU]"), serviciu}, {QStringLiteral("[NR]"), QString::number(a.number("NR"))}};
    // Day and month take two digits and the year four, so 5 March 2021 gives "05032021", one digit
    // per marker [1] to [8].
    const QString day = two(a.number("CZIUA")), month = two(a.number("CLUNA"));
    const QString year = QStringLiteral("%1").arg(a.number("CANUL"), 4, 10, QLatin1Char('0'));
    const QString digits = day + month + year;
    for (int i = 0; i < 8; ++i) v.emplace_back(QStringLiteral("[%1]").arg(i + 1), QString(digits.at(i)));

    QString place = a.text("CLOC") + QStringLiteral(", ") + a.text("CJUD");
    // The country is appended only when it differs from the county text.
    if (a.text("CJUD") != a.text("CTARA")) place += QStringLiteral(", ") + a.text("CTARA");
    v.emplace_back(QStringLiteral("[CLOC]"), place);
    v.emplace_back(QStringLiteral("[CNUME]"), a.text("CNUME"));
    v.emplace_back(QStringLiteral("[CPRENUME]"), a.text("CPRENUME"));
    // Only the first letter of the trimmed, upper-cased sex is kept.
    v.emplace_back(QStringLiteral("[CSEX]"), a.text("CSEX").trimmed().toUpper().left(1));
    v.emplace_back(QStringLiteral("[TNUME]"), a.text("TNUME"));
    v.emplace_back(QStringLiteral("[TPRENUME]"), a.text("TPRENUME"));
    v.emplace_back(QStringLiteral("[MNUME]"), a.text("MNUME"));
    v.emplace_back(QStringLiteral("[MPRENUME]"), a.text("MPRENUME"));

    QStringList parts;
    if (!IsRomanian(a.text("CTARA"))) parts << QStringLiteral("Act transcris");
    for (const auto& m : mentions) parts << m.text;
    // Parts are joined with "; " and the result ends with a full stop; with no transcription and
    // no mentions the marker gets "-".
    QString mention = parts.join(QStringLiteral("; ")).trimmed();
    mention = mention.isEmpty() ? QStringLiteral("-") : mention + QLatin1Char('.');
    v.emplace_back(QStringLiteral("[MENTIUNE]"), mention);
    v.emplace_back(QStringLiteral("[CODOP]"), codOperator);

    // The issue date fills .1. to .8. one digit each; an invalid date gives an empty string,
    // leaving all eight markers empty.
    const QString issued = dataElib.toString(QStringLiteral("ddMMyyyy"));
    for (int i = 0; i < 8; ++i)
        v.emplace_back(QStringLiteral(".%1.").arg(i + 1), i < issued.size() ? QString(issued.at(i)) : QString());
    return v;
}

std::optional<Problem> ExtractRequestProblem(const ExtractRequest& rq) {
    // Checks run in order and the first failure is returned with the name of the field it
    // concerns.
    if (CleanText(rq.catre).isEmpty()) return Problem{QStringLiteral("Catre"), QStringLiteral("Lipseste Destinatarul!")};
    // toLongLong returns 0 for text that is not a number, so empty or non-numeric input is refused
    // the same way as 0.
    if (rq.nrOut.trimmed().toLongLong() < 1)
        return Problem{QStringLiteral("NrOut"), QStringLiteral("Lipseste numarul de iesire!")};
    return std::nullopt;
}

}  // namespace orvelin::registers::births
