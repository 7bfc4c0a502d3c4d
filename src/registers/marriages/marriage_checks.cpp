// The marriage act editor's checks, in the order the office has always had them.
#include "registers/marriages/marriage_register.h"

#include "core/cnp.h"
#include "core/services.h"

namespace orvelin::registers::marriages {

namespace {

QString code(Spouse s) { return Prefix(s) + QStringLiteral("CNP"); }

// A code of the other sex is asked about: the clerk may know better.
EditorCheck codeOfTheOtherSex(Spouse s) {
    EditorCheck c;
    c.field = code(s);
    c.question = QStringLiteral("Casatorie noua");
    c.check = [s](const ActRecord& r, const CheckContext&) -> Message {
        const QString typed = r.text(code(s)).trimmed();
        if (typed.isEmpty()) return std::nullopt;
        const bool woman = cnp::SexItem(typed) == QLatin1String("FEMININ");
        if (s == Spouse::Husband && woman) return QStringLiteral("Sotul are CNP de femeie!\rContinuam in halul asta?");
        if (s == Spouse::Wife && !woman) return QStringLiteral("Sotia are CNP de barbat!\rContinuam in halul asta?");
        return std::nullopt;
    };
    return c;
}

// Without a code the birth date is typed on a new act, which starts without one.
// A stored act is corrected as the register has it: old acts have neither.
EditorCheck birthDateWithoutCode(Spouse s, const char* message) {
    EditorCheck c;
    c.field = Prefix(s) + QStringLiteral("ANUL");
    c.check = [s, text = QString::fromUtf8(message)](const ActRecord& r, const CheckContext& context) -> Message {
        if (context.modify || !r.text(code(s)).trimmed().isEmpty()) return std::nullopt;
        if (SpouseBirthDate(r, s).isValid()) return std::nullopt;
        return text;
    };
    return c;
}

std::vector<EditorCheck> makeChecks() {
    std::vector<EditorCheck> c;
    c.push_back(Rule("VOLUM", "Ati uitat sa specificati volumul!", [](const ActRecord& r) { return r.number("VOLUM") < 1; }));
    c.push_back(Rule("NR", "Ati uitat Numarul Actului!", [](const ActRecord& r) { return r.number("NR") < 1; }));
    // The date edit has an empty state; an act without date has no year to be
    // numbered in.
    c.push_back(Rule("DINDATA", "Ati uitat Data Actului!", [](const ActRecord& r) { return !r.date("DINDATA").isValid(); }));
    c.push_back(Required("MNUME", "Ati uitat Numele Sotului!"));
    c.push_back(Required("FNUME", "Ati uitat Numele Sotiei!"));
    c.push_back(Required("MPRENUME", "Ati uitat Preumele Sotului!"));
    c.push_back(Required("FPRENUME", "Ati uitat Prenumele Sotiei!"));
    for (Spouse s : {Spouse::Husband, Spouse::Wife}) {
        c.push_back(ValidCode(code(s), QStringLiteral("CNP Incorect!")));
        c.push_back(codeOfTheOtherSex(s));
        c.push_back(birthDateWithoutCode(s, s == Spouse::Husband ? "Ati uitat Data nasterii Sotului!"
                                                                 : "Ati uitat Data nasterii Sotiei!"));
    }
    c.push_back(NumberUnique(MarriageRegister()));
    return c;
}

}  // namespace

const std::vector<EditorCheck>& MarriageChecks() {
    static const std::vector<EditorCheck> checks = makeChecks();
    return checks;
}

}  // namespace orvelin::registers::marriages
