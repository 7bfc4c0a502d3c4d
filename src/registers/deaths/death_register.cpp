/*
 * Builds the death register's description, its editor checks, the new-act defaults, the save hook
 * that moves the counters, and the search filter. DeathRegister() and DeathChecks() are
 * function-local statics, built once on first call and shared by every caller. Most helpers read
 * the description through DeathRegister(), so partsDates.front() names the ANUL/LUNA/ZIUA
 * birth-date triple everywhere. The counters form a loop: ProposedDeathNumbers peeks NRDECES,
 * DecNrInreg and VARDEC/VOLUM without moving them, NewDeathAct places those values in a fresh act,
 * and the afterSave hook in DeathRules advances or resets them once a write succeeds.
 */
#include "registers/deaths/death_register.h"

#include "core/cnp.h"
#include "core/scans.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/workspace.h"

namespace orvelin::registers::deaths {

namespace {


// The field names handed, in this order and together with DeathFields(), to BindingsFromLayout.
// Every field that this file's checks, defaults, search and counters read or set is in the list.
QStringList deathFieldNames() {
    return QStringList{
        "VOLUM",  "INRGLOC", "INRGJUD", "NR",      "DINDATA", "NRINREG",  "CNP",    "SEX",    "ACTNR",
        "ACTDATA", "ANUL",   "LUNA",    "ZIUA",    "NUME",    "PRENUME",  "LOC",    "JUD",    "CETAT",
        "NATION", "DOMLOC",  "ADRESA",  "DOMJUD",  "DECDATA", "DECLOC",   "DECJUD", "CAUZA",  "TNUME",
        "TPRENUME", "MNUME", "MPRENUME", "BISERIA", "BINR",   "LIVRET",
    };
}

// Called only by DeathRegister's static initialiser, so the description is assembled once per
// program run.
RegisterDescription makeDescription() {
    RegisterDescription d;
    d.current = {QStringLiteral("Decese"), QStringLiteral("CDEC"), QStringLiteral("MentD")};
    d.bulletins = statistics::Register::Deaths;
    d.mentionPieces = 2;
    d.mentionDeleteTitle = QStringLiteral("Stergere Mentiune");
    d.mentionDeleteText = QStringLiteral("Stergeti mentiunea?");
    WindowTexts& w = d.window;
    w.header = QStringLiteral("Acte de deces");
    w.addAct = {QStringLiteral("AddActB"), QStringLiteral("&Adauga Act"), QStringLiteral("Adauga Act de Deces nou.")};
    w.editAct = {QStringLiteral("EditActB"), QStringLiteral("&Modifica Act"), QStringLiteral("Modifica actul de deces ales mai sus.")};
    w.deleteAct = {QStringLiteral("DelActB"), QStringLiteral("&Sterge Act"), QStringLiteral("Sterge definitiv actul de deces ales mai sus.")};
    w.findAct = {QStringLiteral("FindActB"), QStringLiteral("&Cautare Act"), QStringLiteral("Cauta un Act de Deces dupa nume si prenume.")};
    w.allActs = {QStringLiteral("AllActB"), QStringLiteral("A&fiseaza toate actele"), QStringLiteral("Anuleaza cautarile.")};
    w.reports = {QStringLiteral("RapB"), QStringLiteral("&Rapoarte / Listari"), QStringLiteral("Listeaza Certificatul de Deces si alte liste si rapoarte.")};
    w.bulletin = {QStringLiteral("BStatB"), QStringLiteral("&Buletin Statistic"), QStringLiteral("Completeaza Buletinul statistic.")};
    w.scan = {QStringLiteral("DecesArh"), QStringLiteral("ACT SCANAT: Arata !"), QStringLiteral("Arata actul scanat.")};
    w.mentionsTitle = QStringLiteral(" Mentiuni");
    w.addMention = {QStringLiteral("AddMentB"), QStringLiteral("Adauga Mentiune")};
    w.editMention = {QStringLiteral("EditMentB"), QStringLiteral("Modifica Mentiune")};
    w.deleteMention = {QStringLiteral("DelMentB"), QStringLiteral("Sterge Mentiune")};
    w.certificatesTitle = QStringLiteral(" Certificate eliberate");
    w.addCertificate = {QStringLiteral("AddCertifB"), QStringLiteral("Adauga Certificat"), QStringLiteral("Adauga un certificat nou.")};
    w.deleteCertificate = {QStringLiteral("DelCertifB"), QStringLiteral("Sterge Certificat"), QStringLiteral("Sterge certificatul ales.")};
    w.deleteActTitle = QStringLiteral("Stergere Act Deces");
    // Carries a %1 placeholder that the caller fills through QString::arg.
    w.deleteActText = QStringLiteral("Stergeti Actul nr.%1?");
    w.nothingToDelete = QStringLiteral("Nu aveti ce sterge!");
    // A search cancelled or without criteria leaves the list as it is, filter included.
    w.noCriteriaShowsAll = false;
    w.cancelShowsAll = false;
    d.modelLetter = QStringLiteral("D");
    d.scanWord = kScanDeces;
    // NRDECES is read by PeekIndex for the proposal and rewritten by SetIndex in afterSave.
    d.numberCounter = QStringLiteral("NRDECES");
    d.volumeCounter = QStringLiteral("VOLUM");
    // The volume lives in the ini file as section VARDEC, key VOLUM, read through ReadIni and
    // written through WriteIni.
    d.volumeSection = QStringLiteral("VARDEC");
    // DINDATA backs two columns: "Anul", the entry carrying the extra true flag, and "Data".
    d.gridColumns = {
        {QStringLiteral("Volum"), QStringLiteral("VOLUM")}, {QStringLiteral("Anul"), QStringLiteral("DINDATA"), {}, true},
        {QStringLiteral("Nr."), QStringLiteral("NR"), QStringLiteral("Act deces")},      {QStringLiteral("Data"), QStringLiteral("DINDATA"), QStringLiteral("Act deces")},
        {QStringLiteral("Numele"), QStringLiteral("NUME")}, {QStringLiteral("Prenumele"), QStringLiteral("PRENUME")},
    };
    // Rows are sorted by act date, then by act number within that date.
    d.gridOrder = QStringLiteral("DINDATA, NR");
    d.bindings = BindingsFromLayout(DeathFields(), deathFieldNames());
    // A single triple; each front() call in this file relies on the list holding at least this
    // entry.
    d.partsDates = {{QStringLiteral("ANUL"), QStringLiteral("LUNA"), QStringLiteral("ZIUA")}};
    return d;
}

// Checks are pushed in the order the editor reports them. A name passes only with at least 3
// characters after trimming: "  Io " trims to "Io", which has size 2 and fails.
std::vector<EditorCheck> makeChecks() {
    std::vector<EditorCheck> c;
    c.push_back(Rule("VOLUM", "Volum incorect!", [](const ActRecord& r) { return r.number("VOLUM") < 1; }));
    c.push_back(Rule("NR", "Numar Act incorect!", [](const ActRecord& r) { return r.number("NR") < 1; }));
    c.push_back(ValidCode("CNP", "CNP incorect!"));
    c.push_back(Rule("NUME", "Lipseste Numele!", [](const ActRecord& r) { return r.text("NUME").trimmed().size() < 3; }));
    c.push_back(Rule("PRENUME", "Lipseste Prenumele!", [](const ActRecord& r) { return r.text("PRENUME").trimmed().size() < 3; }));
    // DeathRegister() is a separate static, so calling it here while DeathChecks' static is being
    // built causes no recursion.
    c.push_back(NumberUnique(DeathRegister()));
    // A personal code stands on at most one death act.
    c.push_back(CodeUnique(DeathRegister(), QStringLiteral("CNP")));
    return c;
}

}  // namespace

const QStringList kSexItems{QStringLiteral("MASCULIN"), QStringLiteral("FEMININ")};

// A function-local static, initialised once and thread-safely under C++11, so the returned
// reference stays valid for the whole run.
const RegisterDescription& DeathRegister() {
    static const RegisterDescription d = makeDescription();
    return d;
}

// ---------------------------------------------------------------- editor

QDate DeathBirthDate(const ActRecord& a) {
    return a.date(DeathRegister().partsDates.front());
}

void SetDeathBirthDate(ActRecord& a, const QDate& born) {
    a.set(DeathRegister().partsDates.front(), born);
}

QString BirthActDateText(const QDate& date) {
    // Examples: QDate() gives " - ", and 2020-03-15 gives "15.03.2020" when its DayNumber is 10 or
    // more.
    if (!date.isValid() || DayNumber(date) < 10) return QStringLiteral(" - ");
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// SEX is always overwritten, even with the empty item. The birth date changes only for a valid
// date that is not cnp::DataZero(), so a code with no readable date keeps the existing
// ANUL/LUNA/ZIUA.
void ApplyDeathCode(ActRecord& a) {
    const QString code = a.text(QStringLiteral("CNP")).trimmed();
    a.set(QStringLiteral("SEX"), cnp::SexItem(code));
    const QDate born = cnp::NascutLa(code);
    if (born.isValid() && born != cnp::DataZero()) SetDeathBirthDate(a, born);
}

// The trimmed father's surname is copied: TNUME " POP " with an empty MNUME gives MNUME "POP". A
// non-empty MNUME is never touched.
void FillMotherSurname(ActRecord& a) {
    const QString father = a.text(QStringLiteral("TNUME")).trimmed();
    if (!father.isEmpty() && a.text(QStringLiteral("MNUME")).trimmed().isEmpty()) a.set(QStringLiteral("MNUME"), father);
}

// First gives every bound field an empty value of its kind (empty text, 0, null date), so the
// record holds every key before the proposals and dates are written over them. The birth act date
// (ACTDATA) stays null.
ActRecord NewDeathAct(const QString& officeLocality, const QString& officeCounty, const QDate& today) {
    const DeathProposal p = ProposedDeathNumbers();
    ActRecord r;
    for (const auto& b : DeathRegister().bindings) {
        if (b.kind == FieldKind::Text) r.set(b.field, QString());
        else if (b.kind == FieldKind::Number) r.set(b.field, qint64(0));
        else r.set(b.field, QDate());
    }
    r.set("VOLUM", p.volume).set("NR", p.number).set("NRINREG", p.registration);
    r.set("INRGLOC", officeLocality).set("INRGJUD", officeCounty);
    r.set("DINDATA", today).set("DECDATA", today);
    // Runs after the loop, so the zeros just put in ANUL/LUNA/ZIUA are replaced by today's parts.
    SetDeathBirthDate(r, today);
    return r;
}


const std::vector<EditorCheck>& DeathChecks() {
    static const std::vector<EditorCheck> checks = makeChecks();
    return checks;
}


RegisterRules DeathRules() {
    RegisterRules rules;
    rules.checks = &DeathChecks();
    // Runs only after a successful write, with added telling an add from a modification.
    rules.afterSave = [](const ActRecord& act, bool added) {
        if (added) {
            // The add has set NRDECES and VARDEC/VOLUM already.
            NextIndex(QStringLiteral("DecNrInreg"));
            return;
        }
        // After a modification too: the next proposal follows the act just saved.
        SetIndex(DeathRegister().numberCounter, QString::number(act.number(QStringLiteral("NR")) + 1));
        WriteIni(DeathRegister().volumeSection, DeathRegister().volumeCounter,
                 QString::number(act.number(QStringLiteral("VOLUM"))));
    };
    return rules;
}

// Each call builds a new writer from the shared description and a fresh set of rules.
ActWriter DeathWriter() { return ActWriter(DeathRegister(), DeathRules()); }

// Reads only, with nothing advanced. Empty or non-numeric text converts to 0 through toLongLong.
DeathProposal ProposedDeathNumbers() {
    const auto& d = DeathRegister();
    DeathProposal p;
    p.volume = ReadIni(d.volumeSection, d.volumeCounter).trimmed().toLongLong();
    p.number = PeekIndex(d.numberCounter).toLongLong();
    p.registration = PeekIndex(QStringLiteral("DecNrInreg")).toLongLong();
    return p;
}

// ---------------------------------------------------------------- search

SearchOutcome DeathSearch(const DeathSearchCriteria& c, bool confirmed) {
    SearchOutcome out;
    // Without confirmation the default outcome is returned, with an empty filter and no terms.
    if (!confirmed) return out;
    AddNumberTerm(out.filter, QStringLiteral("NR"), c.number);
    AddYearTerm(out.filter, QStringLiteral("DINDATA"), c.year, 1800);
    // Names are cleaned and upper-cased before becoming prefix terms. withoutDiacritics is passed
    // on to the term builder.
    AddPrefixTerm(out.filter, QStringLiteral("NUME"), CleanText(c.name).toUpper(), c.withoutDiacritics);
    AddPrefixTerm(out.filter, QStringLiteral("PRENUME"), CleanText(c.firstName).toUpper(), c.withoutDiacritics);
    // Any one term makes the search Filtered. With none, NoCriteria applies, and
    // noCriteriaShowsAll=false leaves the list as it was.
    out.kind = out.filter.empty() ? SearchOutcome::Kind::NoCriteria : SearchOutcome::Kind::Filtered;
    return out;
}

}  // namespace orvelin::registers::deaths
