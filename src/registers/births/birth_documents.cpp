// The values the birth extract and the multilingual birth extract put into their templates.
#include "registers/births/birth_register.h"

#include "core/services.h"

namespace orvelin::registers::births {

namespace {

QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }
QString two(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

TemplateValues BirthExtractValues(const ActRecord& a, const std::vector<Mention>& mentions,
                                  const ExtractRequest& rq, const OfficeTexts& office) {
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
    for (int i = 0; i < 13; ++i)
        v.emplace_back(QStringLiteral("`") + QChar(u'A' + i), i < code.size() ? QString(code.at(i)) : QStringLiteral(" "));
    v.emplace_back(QStringLiteral("[LOCINREG]"), a.text("INRGLOC") + QStringLiteral("   ") + a.text("INRGJUD"));
    v.emplace_back(QStringLiteral("[OFITER]"), office.ofiter);

    // One line per mention, numbered; a child born abroad has the transcription first.
    QStringList lines;
    if (!IsRomanian(a.text("CTARA")))
        lines << QStringLiteral("%1) %2: Act transcris;").arg(lines.size() + 1).arg(dmy(a.date("DINDATA")));
    for (const auto& m : mentions)
        lines << QStringLiteral("%1) %2: %3;").arg(lines.size() + 1).arg(dmy(m.date), m.text);
    if (lines.isEmpty()) lines << QStringLiteral(" ");
    for (const QString& line : lines) v.emplace_back(QStringLiteral("[MENTIUNE]"), line);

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
    const QString day = two(a.number("CZIUA")), month = two(a.number("CLUNA"));
    const QString year = QStringLiteral("%1").arg(a.number("CANUL"), 4, 10, QLatin1Char('0'));
    const QString digits = day + month + year;
    for (int i = 0; i < 8; ++i) v.emplace_back(QStringLiteral("[%1]").arg(i + 1), QString(digits.at(i)));

    QString place = a.text("CLOC") + QStringLiteral(", ") + a.text("CJUD");
    if (a.text("CJUD") != a.text("CTARA")) place += QStringLiteral(", ") + a.text("CTARA");
    v.emplace_back(QStringLiteral("[CLOC]"), place);
    v.emplace_back(QStringLiteral("[CNUME]"), a.text("CNUME"));
    v.emplace_back(QStringLiteral("[CPRENUME]"), a.text("CPRENUME"));
    v.emplace_back(QStringLiteral("[CSEX]"), a.text("CSEX").trimmed().toUpper().left(1));
    v.emplace_back(QStringLiteral("[TNUME]"), a.text("TNUME"));
    v.emplace_back(QStringLiteral("[TPRENUME]"), a.text("TPRENUME"));
    v.emplace_back(QStringLiteral("[MNUME]"), a.text("MNUME"));
    v.emplace_back(QStringLiteral("[MPRENUME]"), a.text("MPRENUME"));

    QStringList parts;
    if (!IsRomanian(a.text("CTARA"))) parts << QStringLiteral("Act transcris");
    for (const auto& m : mentions) parts << m.text;
    QString mention = parts.join(QStringLiteral("; ")).trimmed();
    mention = mention.isEmpty() ? QStringLiteral("-") : mention + QLatin1Char('.');
    v.emplace_back(QStringLiteral("[MENTIUNE]"), mention);
    v.emplace_back(QStringLiteral("[CODOP]"), codOperator);

    const QString issued = dataElib.toString(QStringLiteral("ddMMyyyy"));
    for (int i = 0; i < 8; ++i)
        v.emplace_back(QStringLiteral(".%1.").arg(i + 1), i < issued.size() ? QString(issued.at(i)) : QString());
    return v;
}

std::optional<Problem> ExtractRequestProblem(const ExtractRequest& rq) {
    if (CleanText(rq.catre).isEmpty()) return Problem{QStringLiteral("Catre"), QStringLiteral("Lipseste Destinatarul!")};
    if (rq.nrOut.trimmed().toLongLong() < 1)
        return Problem{QStringLiteral("NrOut"), QStringLiteral("Lipseste numarul de iesire!")};
    return std::nullopt;
}

CertificateMentions BirthCertificateMentions(const ActRecord& a, const std::vector<Mention>& mentions,
                                             bool duplicate, bool onBack, bool withDate) {
    QString front = IsRomanian(a.text("CTARA")) ? QString() : QStringLiteral("ACT TRANSCRIS; ");
    const QString note = a.text("CMENTIUNE").toUpper();
    if (note.contains(QLatin1String(" MORT"))) front += note + QLatin1Char(';');  // a stillbirth's note
    if (duplicate) front += QStringLiteral(" DUPLICAT.");
    return PlaceCertificateMentions(CleanCertificateMark(front), CertificateMentionLines(mentions, withDate), onBack);
}

BirthCertificateValues BirthCertificateFormValues(const ActRecord& a, const QDate& certificateDate, bool duplicate,
                                                  const QDate& today, bool smallMonth) {
    BirthCertificateValues v;
    v.cnp = a.text("CCNP").trimmed().leftJustified(13, QLatin1Char(' '), true);
    v.nume = a.text("CNUME");
    v.prenume = a.text("CPRENUME");
    v.sex = a.text("CSEX").toUpper();
    v.anul = QString::number(a.number("CANUL"));
    const QString month = MonthName(int(a.number("CLUNA")), true);
    v.luna = smallMonth ? month : month.toUpper();
    v.ziua = two(a.number("CZIUA"));
    v.loc = a.text("CLOC");
    v.jud = a.text("CJUD");
    // Long place names get smaller letters to fit their boxes on the form.
    v.locFontSize = v.loc.size() < 14 ? 16 : 11;
    v.judFontSize = v.jud.size() < 14 ? 16 : v.jud.size() > 32 ? 9 : 11;
    v.tataNume = a.text("TNUME");
    v.tataPrenume = a.text("TPRENUME");
    v.mamaNume = a.text("MNUME");
    v.mamaPrenume = a.text("MPRENUME");
    v.actNr = QString::number(a.number("NR")) + a.text("NRDET");
    v.actData = FormatDateLong(a.date("DINDATA"), true).toUpper();
    v.inregLoc = a.text("INRGLOC");
    v.inregJud = a.text("INRGJUD");
    v.issued = duplicate ? today : certificateDate;
    return v;
}

}  // namespace orvelin::registers::births
