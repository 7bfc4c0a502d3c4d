// The documents of one death act: the certificate on the pre-printed form, the
// extract, the multilingual extract and the burial certificate with its number.
#include "registers/deaths/death_register.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

#include <QFileInfo>

#include <stdexcept>

namespace orvelin::registers::deaths {

namespace {

// An invalid or null date gives an empty string, so its marker is left blank instead of showing a
// malformed date.
QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }
// Pads to at least two digits with a leading zero: 5 gives "05" and 12 stays "12".
QString two(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The trimmed code, one character per cell; blanks where it has none.
QString codeCells(const ActRecord& a) { return a.text("CNP").trimmed().leftJustified(13, QLatin1Char(' '), true); }

}  // namespace

// ---------------------------------------------------------------- extracts

ExtractRequest ProposedExtract() {
    // The extract number is only peeked from the NREXTRAS counter, not taken; it advances in
    // ExtractWritten once a document has been made. The recipient is the one saved with the
    // previous extract.
    return {PeekIndex(QStringLiteral("NREXTRAS")).toLongLong(), ReadIni(QStringLiteral("CONST"), QStringLiteral("DECESCATRE"))};
}

// The checks run in order and only the first problem is returned, naming the field to focus: a
// zero number is reported before an empty recipient.
std::optional<Problem> ExtractRequestProblem(const ExtractRequest& rq) {
    if (rq.number == 0) return Problem{QStringLiteral("NrExtras"), QStringLiteral("Lipseste Nr. Extras!")};
    if (rq.catre.trimmed().isEmpty()) return Problem{QStringLiteral("Edit5"), QStringLiteral("Lipseste Catre cine!")};
    return std::nullopt;
}

// The template is looked up first and a missing one is returned unchanged, so no output file is
// attempted and the counter is not touched.
Paper WriteDeathExtract(const ActRecord& act, const std::vector<Mention>& mentions, const ExtractRequest& request,
                        const QDate& today, const OfficeTexts& office) {
    const QString title = QStringLiteral("Extras Deces");
    const Paper model = FindTemplate(title, QStringLiteral("ExtrasD.rtf"));
    if (!model.ok()) return model;
    const Paper made = WriteDocument(title, model.file, DocumentBesideProgram(QStringLiteral("ExtDec")),
                                     {DeathExtractValues(act, mentions, request, today, office)});
    // The number is used: the next extract gets the one after it.
    if (made.ok()) ExtractWritten(request);
    return made;
}

// Both settings go in one WriteIni call. Extract 41 leaves 42 as the next proposal, and the
// recipient is stored cleaned, for the next ProposedExtract.
void ExtractWritten(const ExtractRequest& rq) {
    WriteIni({{QStringLiteral("INDEX"), QStringLiteral("NREXTRAS"), QString::number(rq.number + 1)},
              {QStringLiteral("CONST"), QStringLiteral("DECESCATRE"), CleanText(rq.catre)}});
}

// Returns an ordered list of marker and text pairs. [MENTIUNE] may occur several times, once per
// mention, and the entries keep that order.
TemplateValues DeathExtractValues(const ActRecord& a, const std::vector<Mention>& mentions, const ExtractRequest& rq,
                                  const QDate& today, const OfficeTexts& office) {
    TemplateValues v{
        {QStringLiteral("[PRIMARIA]"), office.eliberatDe},
        {QStringLiteral("[JUDET]"), office.judet},
        {QStringLiteral("[NR]"), QString::number(rq.number)},
        {QStringLiteral("[DATA]"), dmy(today)},
        // The request's date is written by hand on the dotted line.
        {QStringLiteral("[DATAIN]"), QString()},
        {QStringLiteral("[CATRE]"), rq.catre.trimmed()},
        {QStringLiteral("[NUMEP]"), a.text("NUME") + QLatin1Char(' ') + a.text("PRENUME")},
    };
    const QString code = codeCells(a);
    // The 13 code characters go to the markers `A through `M, one character each, in code order.
    for (int i = 0; i < 13; ++i) v.emplace_back(QStringLiteral("`") + QChar(u'A' + i), QString(code.at(i)));
    // Each of these dates is split into year, month name and two-digit day. An invalid date leaves
    // all three of its markers empty rather than printing parts of a null date.
    const QDate death = a.date("DECDATA"), act = a.date("DINDATA");
    v.insert(v.end(), {
        {QStringLiteral("[NUME]"), a.text("NUME")},
        {QStringLiteral("[PRENUME]"), a.text("PRENUME")},
        {QStringLiteral("[ANUL]"), QString::number(a.number("ANUL"))},
        {QStringLiteral("[LUNA]"), MonthName(int(a.number("LUNA")))},
        {QStringLiteral("[ZIUA]"), two(a.number("ZIUA"))},
        {QStringLiteral("[LOCN]"), a.text("LOC") + QLatin1Char(' ') + a.text("JUD")},
        {QStringLiteral("[SEX]"), a.text("SEX")},
        {QStringLiteral("[CETATENIE]"), a.text("CETAT")},
        {QStringLiteral("[NATIONALITATE]"), a.text("NATION")},
        {QStringLiteral("[DOMLOC]"), a.text("DOMLOC")},
        {QStringLiteral("[ADRLOC]"), a.text("ADRESA")},
        {QStringLiteral("[JUDLOC]"), a.text("DOMJUD")},
        {QStringLiteral("[ANDEC]"), death.isValid() ? QString::number(death.year()) : QString()},
        {QStringLiteral("[LUNADEC]"), death.isValid() ? MonthName(death.month()) : QString()},
        {QStringLiteral("[ZIUADEC]"), death.isValid() ? two(death.day()) : QString()},
        {QStringLiteral("[LOCDEC]"), a.text("DECLOC")},
        {QStringLiteral("[JUDDEC]"), a.text("DECJUD")},
        {QStringLiteral("[CAUZADEC]"), a.text("CAUZA")},
        {QStringLiteral("[TNUME]"), a.text("TNUME")},
        {QStringLiteral("[TPRENUME]"), a.text("TPRENUME")},
        {QStringLiteral("[MNUME]"), a.text("MNUME")},
        {QStringLiteral("[MPRENUME]"), a.text("MPRENUME")},
        {QStringLiteral("[NRACT]"), QString::number(a.number("NR"))},
        {QStringLiteral("[ANACT]"), act.isValid() ? QString::number(act.year()) : QString()},
        {QStringLiteral("[LUNAACT]"), act.isValid() ? MonthName(act.month()) : QString()},
        {QStringLiteral("[ZIUAACT]"), act.isValid() ? two(act.day()) : QString()},
        {QStringLiteral("[LOCINREG]"), a.text("INRGLOC") + QStringLiteral("  /  ") + a.text("INRGJUD")},
        {QStringLiteral("[OFITER]"), office.ofiter},
    });
    int n = 0;
    // Mentions are numbered from 1 in the order given: the second one becomes "2) dd.MM.yyyy:
    // text".
    for (const auto& m : mentions)
        v.emplace_back(QStringLiteral("[MENTIUNE]"), QStringLiteral("%1) %2: %3").arg(++n).arg(dmy(m.date), m.text));
    // With no mentions, the marker still gets one entry holding a single blank.
    if (mentions.empty()) v.emplace_back(QStringLiteral("[MENTIUNE]"), QStringLiteral(" "));
    v.emplace_back(QStringLiteral("[CODOP]"), office.codOperator);
    return v;
}

// Dates are spread one character per marker so each digit lands in its own box on the form.
TemplateValues DeathMultilingualValues(const ActRecord& a, const QString& serviciu, const QDate& dataElib,
                                       const QString& codOperator) {
    TemplateValues v{{QStringLiteral("[SERVICIU]"), serviciu}, {QStringLiteral("[NR]"), QString::number(a.number("NR"))}};
    // An invalid death date formats to an empty string; the size guard then leaves all eight cells
    // [1] to [8] empty.
    const QString death = a.date("DECDATA").toString(QStringLiteral("ddMMyyyy"));
    for (int i = 0; i < 8; ++i)
        v.emplace_back(QStringLiteral("[%1]").arg(i + 1), i < death.size() ? QString(death.at(i)) : QString());
    v.emplace_back(QStringLiteral("[DLOC]"), a.text("DECLOC") + QStringLiteral(", ") + a.text("DECJUD"));
    v.emplace_back(QStringLiteral("[NUME]"), a.text("NUME"));
    v.emplace_back(QStringLiteral("[PRENUME]"), a.text("PRENUME"));
    // Only the first letter of the trimmed, upper-cased sex is printed, and "-" marks an empty
    // field.
    const QString sex = a.text("SEX").trimmed().toUpper().left(1);
    v.emplace_back(QStringLiteral("[SEX]"), sex.isEmpty() ? QStringLiteral("-") : sex);
    // Birth is built from the separate day, month and year numbers: 3, 7 and 1950 give "03071950",
    // which fills [N1] to [N8].
    const QString born = two(a.number("ZIUA")) + two(a.number("LUNA")) +
                         QStringLiteral("%1").arg(a.number("ANUL"), 4, 10, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i) v.emplace_back(QStringLiteral("[N%1]").arg(i + 1), QString(born.at(i)));
    v.emplace_back(QStringLiteral("[NLOC]"), a.text("LOC") + QStringLiteral(", ") + a.text("JUD"));
    v.emplace_back(QStringLiteral("[MNUME]"), a.text("MNUME"));
    v.emplace_back(QStringLiteral("[MPRENUME]"), a.text("MPRENUME"));
    v.emplace_back(QStringLiteral("[TNUME]"), a.text("TNUME"));
    v.emplace_back(QStringLiteral("[TPRENUME]"), a.text("TPRENUME"));
    v.emplace_back(QStringLiteral("[CODOP]"), codOperator);
    // The issue date fills the markers .1. through .8. the same way; an invalid date leaves them
    // empty.
    const QString issued = dataElib.toString(QStringLiteral("ddMMyyyy"));
    for (int i = 0; i < 8; ++i)
        v.emplace_back(QStringLiteral(".%1.").arg(i + 1), i < issued.size() ? QString(issued.at(i)) : QString());
    return v;
}

// ---------------------------------------------------------------- burial certificate

namespace {

// The CONST setting that remembers whether the last burial certificate used the automatic counter,
// read back by ProposedBurialNumber.
const QString kAutoNumKey = QStringLiteral("AutoNum");
// The INDEX counter holding the next automatic burial certificate number.
const QString kBurialCounter = QStringLiteral("DecAutoNr");

// Thrown inside the ini lock to leave the counter as it was.
struct CounterMoved {
    // The counter value found in the settings file, returned to the caller as the number to retry
    // with.
    qint64 now;
};
// Thrown when the document was not written, so the counter update is abandoned and the counter
// stays as it was.
struct NotWritten {};

}  // namespace

// The mode the clerk used last time decides the proposal: with automatic numbering the counter is
// peeked, otherwise the act's NRINREG is offered. The date is always the act's registration date.
BurialProposal ProposedBurialNumber(const ActRecord& act) {
    BurialProposal p;
    p.autoNumber = isDa(ReadIni(QStringLiteral("CONST"), kAutoNumKey));
    p.number = p.autoNumber ? PeekIndex(kBurialCounter).toLongLong() : act.number("NRINREG");
    p.date = act.date("DINDATA");
    return p;
}

std::optional<Problem> BurialNumberProblem(qint64 number) {
    // Zero and negative numbers are refused; any positive number passes.
    if (number > 0) return std::nullopt;
    return Problem{QStringLiteral("Numar"), QStringLiteral("Nu ati ales Numarul !")};
}

QString BurialTemplatePath() {
    // Looks for the Anexe folder under the program folder, then for inhumare.rtf inside it; the
    // result is checked for existence by IssueBurialCertificate.
    return FindDataFile(FindDataFile(workspace().appDir, QStringLiteral("Anexe")), QStringLiteral("inhumare.rtf"));
}

TemplateValues BurialValues(const ActRecord& a, qint64 number, const QDate& date, const QString& eliberatDe) {
    // The county is followed by the street address after a comma, only when an address is filled
    // in.
    QString judet = a.text("DOMJUD");
    if (!a.text("ADRESA").trimmed().isEmpty()) judet += QStringLiteral(", ") + a.text("ADRESA");
    return {
        {QStringLiteral("[PRIMARIA]"), eliberatDe},
        {QStringLiteral("[NR]"), QString::number(number)},
        {QStringLiteral("[DATA]"), dmy(date)},
        {QStringLiteral("[LADATA]"), dmy(a.date("DINDATA"))},
        {QStringLiteral("[ACTNR]"), QString::number(a.number("NR"))},
        {QStringLiteral("[NUMEP]"), a.text("NUME") + QLatin1Char(' ') + a.text("PRENUME")},
        {QStringLiteral("[DATADEC]"), dmy(a.date("DECDATA"))},
        {QStringLiteral("[LOCDOM]"), a.text("DOMLOC")},
        {QStringLiteral("[JUDET]"), judet},
    };
}

Paper WriteBurialDocument(const TemplateValues& values) {
    return WriteDocument(QStringLiteral("Adeverinta de inhumare"), BurialTemplatePath(),
                         DocumentBesideProgram(QStringLiteral("AdvInh")), {values});
}

// Every return yields a BurialResult. Written is set only after the document is made; a message
// explains a refusal, and retry carries a fresh counter value when another workstation moved it.
BurialResult IssueBurialCertificate(const ActRecord& act, const BurialChoice& choice, const QString& eliberatDe,
                                    const std::function<bool(const TemplateValues&)>& writeDocument) {
    BurialResult r;
    r.title = QStringLiteral("Adeverinta de inhumare");
    // Checked before any setting changes, so a missing template leaves the counter and the mode
    // untouched.
    if (!QFileInfo::exists(BurialTemplatePath())) {
        r.message = QStringLiteral("Nu exista fisierul Anexe\\inhumare.rtf!\rActualizati programul !");
        return r;
    }
    const TemplateValues values = BurialValues(act, choice.number, choice.date, eliberatDe);
    // A manual number does not touch the counter. Only the mode is saved, as NU, so the next
    // proposal offers the act's own number again.
    if (!choice.autoNumber) {
        if (!writeDocument(values)) return r;
        WriteIni(QStringLiteral("CONST"), kAutoNumKey, QStringLiteral("NU"));
        r.written = true;
        r.number = choice.number;
        return r;
    }
    try {
        // The document is written inside the settings update callback, so no other workstation can
        // take the same counter value while it is being produced.
        IniFile(FindDataFile(workspace().dataDir, QStringLiteral("Orvelin.ini")))
            .update(QStringLiteral("INDEX"), kBurialCounter, [&](const QString& old) {
                // An empty counter counts as 1. If the stored value differs from the proposal the
                // clerk saw, the update is abandoned through CounterMoved.
                const qint64 now = old.trimmed().isEmpty() ? 1 : old.trimmed().toLongLong();
                // Another workstation issued the proposed number meanwhile.
                if (now != choice.proposed) throw CounterMoved{now};
                if (!writeDocument(values)) throw NotWritten{};
                // The new counter is one past the number actually used: issuing 7 leaves 8.
                return QString::number(choice.number + 1);
            });
    } catch (const CounterMoved& moved) {
        // The caller gets the current counter value to offer instead; nothing was written.
        r.retry = moved.now;
        r.message = QStringLiteral("Numarul %1 a fost folosit intre timp pe alt calculator.\rNumarul urmator este %2.")
                        .arg(choice.proposed)
                        .arg(moved.now);
        return r;
    } catch (const NotWritten&) {
        // The writer declined or failed; the result carries no message and the counter is
        // unchanged.
        return r;
    } catch (const std::exception& e) {  // the settings file could not be written
        r.message = QString::fromStdString(e.what());
        return r;
    }
    // Reached only after the counter was updated, so automatic mode is remembered for the next
    // proposal.
    WriteIni(QStringLiteral("CONST"), kAutoNumKey, QStringLiteral("DA"));
    r.written = true;
    r.number = choice.number;
    return r;
}

}  // namespace orvelin::registers::deaths
