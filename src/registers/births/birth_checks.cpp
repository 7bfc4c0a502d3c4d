// The birth act editor's checks, in the order the office has always had them.
#include "registers/births/birth_register.h"

#include "core/cnp.h"
#include "core/services.h"
#include "core/workspace.h"

namespace orvelin::registers::births {

namespace {

// Whitespace alone counts as blank.
bool blank(const ActRecord& r, const char* field) { return r.text(QLatin1String(field)).trimmed().isEmpty(); }

// A check that counts only in the case `applies` says.
EditorCheck when(bool (*applies)(const ActRecord&), EditorCheck inner) {
    // The inner function is copied out first so the new lambda calls it and not itself. All other
    // fields of the check stay as given.
    auto check = inner.check;
    inner.check = [applies, check](const ActRecord& r, const CheckContext& c) -> Message {
        if (!applies(r)) return std::nullopt;
        return check(r, c);
    };
    return inner;
}

// A live birth: a child with a personal code.
bool liveBirth(const ActRecord& r) { return !blank(r, "CCNP"); }
// The child in the guardian's care.
bool guardian(const ActRecord& r) { return r.number(QStringLiteral("CAZ")) == kCazTutore; }

// ISO date text shown as dd.MM.yyyy; text that is not a valid ISO date is returned unchanged.
QString dmy(const dbase::Value& v) {
    const QDate d = QDate::fromString(TextOf(v), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : TextOf(v);
}

// Finds the earliest death act with the same personal code dated before this birth act. The
// columns come back as VOLUM, NR, DINDATA, so the message takes f[1] as the act number and f[0] as
// the volume. A blank code or no match gives no message.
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
    const RegisterDescription& d = BirthRegister();
    std::vector<EditorCheck> c;
    c.push_back(Rule("VOLUM", "Lipseste numarul Volumului!", [](const ActRecord& r) { return r.number("VOLUM") < 1; }));
    c.push_back(Rule("NR", "Lipseste numarul Actului de Nastere!", [](const ActRecord& r) { return r.number("NR") < 1; }));
    // The date edit has an empty state; an act without date has no year to be
    // numbered in.
    c.push_back(Rule("DINDATA", "Lipseste data Actului de Nastere!",
                     [](const ActRecord& r) { return !r.date("DINDATA").isValid(); }));
    c.push_back(Required("CNUME", "Lipseste Numele copilului!"));
    c.push_back(ValidCode("CCNP", "CNP Copil incorect!"));
    // These five fields are required only when a child code is entered; the tutor checks below
    // count only when CAZ equals kCazTutore.
    c.push_back(when(liveBirth, Required("CCETAT", "Lipseste Cetatenia copilului!")));
    c.push_back(when(liveBirth, Required("CNATION", "Lipseste Nationalitatea copilului!")));
    c.push_back(when(liveBirth, Required("CLOC", "Lipseste Localitatea nasterii copilului!")));
    c.push_back(when(liveBirth, Required("CJUD", "Lipseste Judetul nasterii copilului!")));
    c.push_back(when(liveBirth, Required("CTARA", "Lipseste Tara de nastere a copilului!")));
    c.push_back(ValidCode("TCNP", "CNP TATA incorect!"));
    c.push_back(ValidCode("MCNP", "CNP MAMA incorect!"));
    c.push_back(when(guardian, ValidCode("DCNP", "CNP Tutore incorect!")));
    c.push_back(when(guardian, Required("DNUME", "Lipseste Numele tutore!")));
    c.push_back(when(guardian, Required("DPRENUME", "Lipseste Prenumele tutore!")));
    c.push_back(NumberUnique(d));
    c.push_back(CodeUnique(d, QStringLiteral("CCNP")));
    c.push_back({QStringLiteral("CCNP"), notDead, {}, true});
    // A child born abroad is registered only by transcription.
    c.push_back(Rule("CMENTIUNE", "Nu ati scris la Mentiuni: ACT TRANSCRIS !", [](const ActRecord& r) {
        // A country without "ROM" in any case, blank included, needs "ACT TRANSCRIS" in the
        // mentions. For example, CTARA "Italia" with empty CMENTIUNE is flagged.
        return !r.text("CTARA").toUpper().contains(QLatin1String("ROM")) &&
               !r.text("CMENTIUNE").toUpper().contains(QLatin1String("ACT TRANSCRIS"));
    }));
    return c;
}

}  // namespace

// The first of the register's partsDates is the child's birth date field; that list must not be
// empty.
QDate ChildBirthDate(const ActRecord& a) {
    return a.date(BirthRegister().partsDates.front());
}

void SetChildBirthDate(ActRecord& a, const QDate& born) {
    a.set(BirthRegister().partsDates.front(), born);
}

QString ParentBirthDateText(const QDate& born) {
    // A day number below 3000 is shown as " - ", like an invalid date.
    if (!born.isValid() || DayNumber(born) < 3000) return QStringLiteral(" - ");
    return born.toString(QStringLiteral("dd.MM.yyyy"));
}

// Only blank parent surnames are filled, with the child's surname as written, untrimmed.
void FillParentSurnames(ActRecord& a) {
    const QString surname = a.text(QStringLiteral("CNUME"));
    for (const char* parent : {"TNUME", "MNUME"})
        if (a.text(QLatin1String(parent)).trimmed().isEmpty()) a.set(QLatin1String(parent), surname);
}

// Each father and mother field that is blank takes the matching D field; filled ones are kept.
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

// Sex and birth date are overwritten whatever they held, with what the cnp functions derive from
// the trimmed code, even when it is blank.
void ApplyChildCode(ActRecord& a) {
    const QString code = a.text(QStringLiteral("CCNP")).trimmed();
    a.set(QStringLiteral("CSEX"), cnp::SexItem(code));
    SetChildBirthDate(a, cnp::NascutLa(code));
}

ActRecord PrepareBirthRecord(const ActRecord& clean) {
    ActRecord r = clean;
    // Both tests are untrimmed, so a space in either field keeps TDATAN as it was.
    if (r.text(QStringLiteral("TPRENUME")).isEmpty() && r.text(QStringLiteral("TCNP")).isEmpty())
        r.set(QStringLiteral("TDATAN"), UnknownFatherDate());
    return r;
}

const std::vector<EditorCheck>& BirthChecks() {
    // Built once, on the first call, which is also when BirthRegister() is first needed by the
    // checks.
    static const std::vector<EditorCheck> checks = makeChecks();
    return checks;
}


}  // namespace orvelin::registers::births
