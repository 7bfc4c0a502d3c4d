// The marriage act editor's checks, in the order the office has always had them.
#include "registers/marriages/marriage_register.h"

#include "core/cnp.h"
#include "core/services.h"
#include "core/workspace.h"

namespace orvelin::registers::marriages {

namespace {

using Message = std::optional<QString>;

MarriageCheck rule(const char* field, bool (*fails)(const ActRecord&), const char* message) {
    const QString text = QString::fromUtf8(message);
    return {QString::fromLatin1(field),
            [fails, text](const ActRecord& r, const CheckContext&) -> Message {
                if (fails(r)) return text;
                return std::nullopt;
            },
            {}};
}

MarriageCheck require(const char* field, const char* message) {
    const QString name = QString::fromLatin1(field);
    const QString text = QString::fromUtf8(message);
    return {name,
            [name, text](const ActRecord& r, const CheckContext&) -> Message {
                if (r.text(name).trimmed().isEmpty()) return text;
                return std::nullopt;
            },
            {}};
}

MarriageCheck validCode(Spouse s) {
    const QString name = Prefix(s) + QStringLiteral("CNP");
    return {name,
            [name](const ActRecord& r, const CheckContext&) -> Message {
                const QString code = r.text(name).trimmed();
                if (!code.isEmpty() && !cnp::Corect(code)) return QStringLiteral("CNP Incorect!");
                return std::nullopt;
            },
            {}};
}

// A code of the other sex is asked about: the clerk may know better.
MarriageCheck codeOfTheOtherSex(Spouse s) {
    const QString name = Prefix(s) + QStringLiteral("CNP");
    return {name,
            [name, s](const ActRecord& r, const CheckContext&) -> Message {
                const QString code = r.text(name).trimmed();
                if (code.isEmpty()) return std::nullopt;
                const bool woman = cnp::SexItem(code) == QLatin1String("FEMININ");
                if (s == Spouse::Husband && woman) return QStringLiteral("Sotul are CNP de femeie!\rContinuam in halul asta?");
                if (s == Spouse::Wife && !woman) return QStringLiteral("Sotia are CNP de barbat!\rContinuam in halul asta?");
                return std::nullopt;
            },
            QStringLiteral("Casatorie noua")};
}

// Without a code the birth date is typed; a new act starts without one.
MarriageCheck birthDateWithoutCode(Spouse s, const char* message) {
    const QString text = QString::fromUtf8(message);
    return {Prefix(s) + QStringLiteral("ANUL"),
            [s, text](const ActRecord& r, const CheckContext&) -> Message {
                if (!r.text(Prefix(s) + QStringLiteral("CNP")).trimmed().isEmpty()) return std::nullopt;
                if (SpouseBirthDate(r, s).isValid()) return std::nullopt;
                return text;
            },
            {}};
}

// Volume, number and letter unique in the calendar year of the act. The letter is
// compared in capitals, so an act saved before with a small letter is seen too.
Message numberUnique(const ActRecord& r, const CheckContext& c) {
    const int year = r.date(QStringLiteral("DINDATA")).year();
    std::vector<dbase::Value> values{std::int64_t(r.number(QStringLiteral("VOLUM"))),
                                     std::int64_t(r.number(QStringLiteral("NR"))),
                                     TextValue(r.text(QStringLiteral("NRDET")).trimmed().toUpper()),
                                     DateValue(QDate(year, 1, 1)), DateValue(QDate(year, 12, 31))};
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE VOLUM = ?1 AND NR = ?2 "
                                 "AND upper(trim(COALESCE(NRDET, ''))) = ?3 AND DINDATA >= ?4 AND DINDATA <= ?5")
                      .arg(MarriageRegister().current.acts);
    if (c.modify) {
        AddNumber(values, c.crt);
        sql += QStringLiteral(" AND CRT <> ?6");
    }
    if (IntOf(db().scalar(sql.toStdString(), values)) > 0)
        return QStringLiteral("Exista deja ACTUL cu Nr.%1 in volumul %2 din acelasi an!")
            .arg(r.number(QStringLiteral("NR")))
            .arg(r.number(QStringLiteral("VOLUM")));
    return std::nullopt;
}

std::vector<MarriageCheck> makeChecks() {
    std::vector<MarriageCheck> c;
    c.push_back(rule("VOLUM", [](const ActRecord& r) { return r.number(QStringLiteral("VOLUM")) < 1; },
                     "Ati uitat sa specificati volumul!"));
    c.push_back(rule("NR", [](const ActRecord& r) { return r.number(QStringLiteral("NR")) < 1; },
                     "Ati uitat Numarul Actului!"));
    // The date edit has an empty state; an act without date has no year to be
    // numbered in.
    c.push_back(rule("DINDATA", [](const ActRecord& r) { return !r.date(QStringLiteral("DINDATA")).isValid(); },
                     "Ati uitat Data Actului!"));
    c.push_back(require("MNUME", "Ati uitat Numele Sotului!"));
    c.push_back(require("FNUME", "Ati uitat Numele Sotiei!"));
    c.push_back(require("MPRENUME", "Ati uitat Preumele Sotului!"));
    c.push_back(require("FPRENUME", "Ati uitat Prenumele Sotiei!"));
    c.push_back(validCode(Spouse::Husband));
    c.push_back(codeOfTheOtherSex(Spouse::Husband));
    c.push_back(birthDateWithoutCode(Spouse::Husband, "Ati uitat Data nasterii Sotului!"));
    c.push_back(validCode(Spouse::Wife));
    c.push_back(codeOfTheOtherSex(Spouse::Wife));
    c.push_back(birthDateWithoutCode(Spouse::Wife, "Ati uitat Data nasterii Sotiei!"));
    c.push_back({QStringLiteral("NR"), numberUnique, {}});
    return c;
}

}  // namespace

const std::vector<MarriageCheck>& MarriageChecks() {
    static const std::vector<MarriageCheck> checks = makeChecks();
    return checks;
}

std::optional<CheckStop> FirstMarriageStop(const ActRecord& record, const CheckContext& context,
                                           const std::function<bool(const QString&, const QString&)>& ask) {
    for (const auto& step : MarriageChecks()) {
        const auto message = step.check(record, context);
        if (!message) continue;
        if (step.questionTitle.isEmpty()) return CheckStop{step.field, *message, false};
        if (!ask || !ask(step.questionTitle, *message)) return CheckStop{step.field, *message, true};
    }
    return std::nullopt;
}

std::optional<Problem> MarriageDuplicateCheck(const ActRecord& record, const CheckContext& context) {
    if (auto m = numberUnique(record, context)) return Problem{QStringLiteral("NR"), *m};
    return std::nullopt;
}

}  // namespace orvelin::registers::marriages
