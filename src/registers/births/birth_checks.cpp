// The birth act editor's checks, in the order the office has always had them.
#include "registers/births/birth_register.h"

#include "core/cnp.h"
#include "core/services.h"
#include "core/workspace.h"

namespace orvelin::registers::births {

namespace {

using Message = std::optional<QString>;

bool blank(const ActRecord& r, const char* field) { return r.text(QLatin1String(field)).trimmed().isEmpty(); }

// A check that fails when `fails` says so, with a fixed message.
EditorCheck rule(const char* field, bool (*fails)(const ActRecord&), const char* message) {
    const QString text = QString::fromUtf8(message);
    return {QString::fromLatin1(field), [fails, text](const ActRecord& r, const CheckContext&) -> Message {
                if (fails(r)) return text;
                return std::nullopt;
            }};
}

// RequireEdit / RequireCombo: the field must not be blank.
EditorCheck require(const char* field, const char* message, bool onlyLiveBirth = false) {
    const QString name = QString::fromLatin1(field);
    const QString text = QString::fromUtf8(message);
    return {name, [name, text, onlyLiveBirth](const ActRecord& r, const CheckContext&) -> Message {
                if (onlyLiveBirth && blank(r, "CCNP")) return std::nullopt;
                if (r.text(name).trimmed().isEmpty()) return text;
                return std::nullopt;
            }};
}

EditorCheck validCode(const char* field, const char* message) {
    const QString name = QString::fromLatin1(field);
    const QString text = QString::fromUtf8(message);
    return {name, [name, text](const ActRecord& r, const CheckContext&) -> Message {
                const QString code = r.text(name).trimmed();
                if (!code.isEmpty() && !cnp::Corect(code)) return text;
                return std::nullopt;
            }};
}

bool guardian(const ActRecord& r) { return r.number(QStringLiteral("CAZ")) == kCazTutore; }

EditorCheck whenGuardian(EditorCheck inner) {
    auto check = inner.check;
    inner.check = [check](const ActRecord& r, const CheckContext& c) -> Message {
        if (!guardian(r)) return std::nullopt;
        return check(r, c);
    };
    return inner;
}

QString dmy(const dbase::Value& v) {
    const QDate d = QDate::fromString(TextOf(v), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : TextOf(v);
}

// The act itself is left out when it is being modified.
QString excludeSelf(const CheckContext& c, std::vector<dbase::Value>& values) {
    if (!c.modify) return {};
    AddNumber(values, c.crt);
    return QStringLiteral(" AND CRT <> ?%1").arg(values.size());
}

// Number, volume and letter unique within the year of the act, in both sets: an
// act keeps the set it was saved in when its date changes later.
Message numberUnique(const ActRecord& r, const CheckContext& c) {
    const int year = r.date(QStringLiteral("DINDATA")).year();
    for (const TableSet& set : BirthRegister().sets()) {
        std::vector<dbase::Value> values{std::int64_t(r.number(QStringLiteral("VOLUM"))),
                                         std::int64_t(r.number(QStringLiteral("NR"))),
                                         TextValue(r.text(QStringLiteral("NRDET")).trimmed()),
                                         DateValue(QDate(year, 1, 1)), DateValue(QDate(year, 12, 31))};
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE VOLUM = ?1 AND NR = ?2 "
                                           "AND trim(COALESCE(NRDET, '')) = ?3 AND DINDATA >= ?4 AND DINDATA <= ?5")
                                .arg(set.acts) +
                            excludeSelf(c, values);
        if (IntOf(db().scalar(sql.toStdString(), values)) > 0)
            return QStringLiteral("Exista deja ACTUL cu Nr.%1 in volumul %2 din acelasi an!")
                .arg(r.number(QStringLiteral("NR")))
                .arg(r.number(QStringLiteral("VOLUM")));
    }
    return std::nullopt;
}

Message codeUnique(const ActRecord& r, const CheckContext& c) {
    const QString code = r.text(QStringLiteral("CCNP")).trimmed();
    if (code.isEmpty()) return std::nullopt;
    for (const TableSet& set : BirthRegister().sets()) {
        std::vector<dbase::Value> values{TextValue(code)};
        const QString sql =
            QStringLiteral("SELECT VOLUM, NR, DINDATA FROM %1 WHERE CCNP = ?1").arg(set.acts) + excludeSelf(c, values) +
            QStringLiteral(" ORDER BY DINDATA LIMIT 1");
        const dbase::Rows rows = db().select(sql.toStdString(), values);
        if (!rows.rows.empty()) {
            const auto& f = rows.rows.front();
            return QStringLiteral("Exista deja acest CNP in ACTUL Nr.%1 din volumul %2 din %3!")
                .arg(TextOf(f[1]), TextOf(f[0]), dmy(f[2]));
        }
    }
    return std::nullopt;
}

Message notDead(const ActRecord& r, const CheckContext&) {
    const QString code = r.text(QStringLiteral("CCNP")).trimmed();
    if (code.isEmpty()) return std::nullopt;
    const dbase::Rows rows =
        db().select("SELECT VOLUM, NR, DINDATA FROM Decese WHERE CNP = ?1 AND DINDATA < ?2 ORDER BY DINDATA LIMIT 1",
                    {TextValue(code), DateValue(r.date(QStringLiteral("DINDATA")))});
    if (rows.rows.empty()) return std::nullopt;
    const auto& f = rows.rows.front();
    return QStringLiteral("Posesorul acestui CNP este deja decedat cu ACTUL Nr.%1 din volumul %2 din %3!")
        .arg(TextOf(f[1]), TextOf(f[0]), dmy(f[2]));
}

std::vector<EditorCheck> makeChecks() {
    std::vector<EditorCheck> c;
    c.push_back(rule("VOLUM", [](const ActRecord& r) { return r.number(QStringLiteral("VOLUM")) < 1; },
                     "Lipseste numarul Volumului!"));
    c.push_back(rule("NR", [](const ActRecord& r) { return r.number(QStringLiteral("NR")) < 1; },
                     "Lipseste numarul Actului de Nastere!"));
    // The date edit has an empty state; an act without date has no year to be
    // numbered in.
    c.push_back(rule("DINDATA", [](const ActRecord& r) { return !r.date(QStringLiteral("DINDATA")).isValid(); },
                     "Lipseste data Actului de Nastere!"));
    c.push_back(require("CNUME", "Lipseste Numele copilului!"));
    c.push_back(validCode("CCNP", "CNP Copil incorect!"));
    c.push_back(require("CCETAT", "Lipseste Cetatenia copilului!", true));
    c.push_back(require("CNATION", "Lipseste Nationalitatea copilului!", true));
    c.push_back(require("CLOC", "Lipseste Localitatea nasterii copilului!", true));
    c.push_back(require("CJUD", "Lipseste Judetul nasterii copilului!", true));
    c.push_back(require("CTARA", "Lipseste Tara de nastere a copilului!", true));
    c.push_back(validCode("TCNP", "CNP TATA incorect!"));
    c.push_back(validCode("MCNP", "CNP MAMA incorect!"));
    c.push_back(whenGuardian(validCode("DCNP", "CNP Tutore incorect!")));
    c.push_back(whenGuardian(require("DNUME", "Lipseste Numele tutore!")));
    c.push_back(whenGuardian(require("DPRENUME", "Lipseste Prenumele tutore!")));
    c.push_back({QStringLiteral("NR"), numberUnique});
    c.push_back({QStringLiteral("CCNP"), codeUnique});
    c.push_back({QStringLiteral("CCNP"), notDead});
    // A child born abroad is registered only by transcription.
    c.push_back(rule("CMENTIUNE",
                     [](const ActRecord& r) {
                         return !r.text(QStringLiteral("CTARA")).toUpper().contains(QLatin1String("ROM")) &&
                                !r.text(QStringLiteral("CMENTIUNE")).toUpper().contains(QLatin1String("ACT TRANSCRIS"));
                     },
                     "Nu ati scris la Mentiuni: ACT TRANSCRIS !"));
    return c;
}

}  // namespace

QDate ChildBirthDate(const ActRecord& a) {
    return a.dateOfParts(QStringLiteral("CANUL"), QStringLiteral("CLUNA"), QStringLiteral("CZIUA"));
}

void SetChildBirthDate(ActRecord& a, const QDate& born) {
    a.setParts(QStringLiteral("CANUL"), QStringLiteral("CLUNA"), QStringLiteral("CZIUA"), born);
}

QString ParentBirthDateText(const QDate& born) {
    if (!born.isValid() || DayNumber(born) < 3000) return QStringLiteral(" - ");
    return born.toString(QStringLiteral("dd.MM.yyyy"));
}

void FillParentSurnames(ActRecord& a) {
    const QString surname = a.text(QStringLiteral("CNUME"));
    for (const char* parent : {"TNUME", "MNUME"})
        if (a.text(QLatin1String(parent)).trimmed().isEmpty()) a.set(QLatin1String(parent), surname);
}

void FillParentDomicile(ActRecord& a) {
    const struct {
        const char *from, *father, *mother;
    } pairs[] = {{"DJUD", "TJUD2", "MJUD2"}, {"DLOC", "TLOC2", "MLOC2"}, {"DSTR", "TSTR", "MSTR"}, {"DNR", "TSTRNR", "MSTRNR"}};
    for (const auto& p : pairs) {
        const QString v = a.text(QLatin1String(p.from));
        for (const char* to : {p.father, p.mother})
            if (a.text(QLatin1String(to)).trimmed().isEmpty()) a.set(QLatin1String(to), v);
    }
}

void ApplyChildCode(ActRecord& a) {
    const QString code = a.text(QStringLiteral("CCNP")).trimmed();
    a.set(QStringLiteral("CSEX"), cnp::SexItem(code));
    SetChildBirthDate(a, cnp::NascutLa(code));
}

ActRecord PrepareBirthRecord(const ActRecord& record) {
    ActRecord r = CleanRecord(BirthRegister().bindings, record);
    if (r.text(QStringLiteral("TPRENUME")).isEmpty() && r.text(QStringLiteral("TCNP")).isEmpty())
        r.set(QStringLiteral("TDATAN"), UnknownFatherDate());
    return r;
}

const std::vector<EditorCheck>& BirthChecks() {
    static const std::vector<EditorCheck> checks = makeChecks();
    return checks;
}

std::optional<Problem> BirthDuplicateCheck(const ActRecord& record, const CheckContext& context) {
    for (auto* check : {numberUnique, codeUnique, notDead})
        if (auto m = check(record, context))
            return Problem{check == numberUnique ? QStringLiteral("NR") : QStringLiteral("CCNP"), *m};
    return std::nullopt;
}

}  // namespace orvelin::registers::births
