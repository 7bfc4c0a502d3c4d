/*
 * Defines the birth register and its queries. BirthRegister builds one static RegisterDescription
 * holding the current and earlier years' table sets, window commands, counters, grid and field
 * bindings. BirthRules pairs that description with the checks and record preparation, and
 * BirthWriter builds an ActWriter from both. BirthSearch turns the dialog's criteria into filter
 * terms. The list functions join per-table SQL with UNION ALL and bind the period dates as ?1 and
 * ?2. BirthsAbroad and ForeignParents always read the earlier years' set, while
 * MaternityCertificates reads it only for periods starting before the current year.
 */
#include "registers/births/birth_register.h"

#include "core/scans.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/workspace.h"

namespace orvelin::registers::births {

namespace {

// These names go, with BirthFields(), to BindingsFromLayout to make the register's field bindings.
QStringList birthFieldNames() {
    return QStringList{
        "VOLUM",    "NR",       "NRDET",    "DINDATA",  "NRINREG",  "INRGLOC",  "INRGJUD",  "CSEX",
        "CANUL",    "CLUNA",    "CZIUA",    "CNUME",    "CPRENUME", "CCNP",     "CCETAT",   "CNATION",
        "CLOC",     "CJUD",     "CTARA",    "CMENTIUNE", "TNUME",   "TPRENUME", "TCNP",     "TDATAN",
        "TTATA",    "TMAMA",    "TCETAT",   "TNATION",  "TLOC",     "TJUD",     "TLOC2",    "TJUD2",
        "TSTR",     "TSTRNR",   "TTARA",    "MNUME",    "MPRENUME", "MCNP",     "MDATAN",   "MTATA",
        "MMAMA",    "MCETAT",   "MNATION",  "MLOC",     "MJUD",     "MLOC2",    "MJUD2",    "MSTR",
        "MSTRNR",   "MTARA",    "NUMEANTM", "NUMEANTT", "BICI",     "CAZ",      "DJUD",     "DLOC",
        "DSTR",     "DNR",      "DLITERA",  "DBL",      "DSC",      "DET",      "DAP",      "DCNP",
        "DNUME",    "DPRENUME", "CCNR",     "CCDATA",   "CCLOC",
    };
}

// Called only from BirthRegister, whose function-local static keeps the single result.
RegisterDescription makeDescription() {
    RegisterDescription d;
    d.current = {QStringLiteral("Nastere"), QStringLiteral("CNastere"), QStringLiteral("MentN")};
    // The list queries below dereference old, so this register must set it.
    d.old = TableSet{QStringLiteral("NastereOld"), QStringLiteral("CNastereOld"), QStringLiteral("MentNOld")};
    d.bulletins = statistics::Register::Births;
    d.mentionPieces = 2;
    d.mentionDeleteTitle = QStringLiteral("Stergere mentiune");
    d.mentionDeleteText = QStringLiteral("Sterg mentiunea selectata ?");
    WindowTexts& w = d.window;
    w.addAct = {QStringLiteral("AddActB"), QStringLiteral("&Adauga Act"), QStringLiteral("Adauga Act de Nastere nou.")};
    w.editAct = {QStringLiteral("EditActB"), QStringLiteral("&Modifica Act"), QStringLiteral("Modifica actul de nastere ales mai sus.")};
    w.deleteAct = {QStringLiteral("DelActB"), QStringLiteral("&Sterge Act"), QStringLiteral("Sterge definitiv actul de nastere ales mai sus.")};
    w.findAct = {QStringLiteral("FindActB"), QStringLiteral("&Cautare Act"), QStringLiteral("Cauta un Act de Nastere dupa nume si prenume.")};
    w.allActs = {QStringLiteral("AllActB"), QStringLiteral("A&fiseaza toate actele"), QStringLiteral("Uita ultima cautare.")};
    w.reports = {QStringLiteral("RapB"), QStringLiteral("&Rapoarte / Listari"), QStringLiteral("Listeaza Comunicare, Act de nastere, etc")};
    w.bulletin = {QStringLiteral("BStatB"), QStringLiteral("&Buletin Statistic"), QStringLiteral("Completeaza Buletinul statistic.")};
    w.scan = {QStringLiteral("NastereArh"), QStringLiteral("ACT SCANAT: Arata !"), QStringLiteral("Arata actul scanat.")};
    w.mentionsTitle = QStringLiteral(" Mentiuni");
    w.addMention = {QStringLiteral("AddMentB"), QStringLiteral("Adauga"), QStringLiteral("Adauga o mentiune noua.")};
    w.editMention = {QStringLiteral("EditMentB"), QStringLiteral("Modifica"), QStringLiteral("Modifica mentiunea de mai sus.")};
    w.deleteMention = {QStringLiteral("DelMentB"), QStringLiteral("Sterge"), QStringLiteral("Sterge mentiunea de mai sus.")};
    w.mentionCommunication = Command{QStringLiteral("ListMentB"), QStringLiteral("Listeaza"), QStringLiteral("Listeaza comunicarea de mentiune selectata.")};
    w.certificatesTitle = QStringLiteral(" Certificate");
    w.addCertificate = {QStringLiteral("AddCertB"), QStringLiteral("Adauga Certificat"), QStringLiteral("Adauga un Certificat de Nastere nou.")};
    w.deleteCertificate = {QStringLiteral("DelCertB"), QStringLiteral("Sterge Certificat"), QStringLiteral("Sterge Certificatul selectat.")};
    w.deleteActTitle = QStringLiteral("Stergere act de nastere");
    w.deleteActText = QStringLiteral("Sterg Actul de Nastere nr.%1?");
    w.noCriteriaShowsAll = true;
    w.cancelShowsAll = false;
    d.modelLetter = QStringLiteral("N");
    d.scanWord = kScanNastere;
    d.numberCounter = QStringLiteral("NR");
    d.volumeCounter = QStringLiteral("VOLUM");
    // The fourth value true on "Anul" is what shows DINDATA as its year, as the header describes.
    d.gridColumns = {
        {QStringLiteral("Volum"), QStringLiteral("VOLUM")},   {QStringLiteral("Anul"), QStringLiteral("DINDATA"), {}, true},
        {QStringLiteral("Nr."), QStringLiteral("NR")},        {QStringLiteral("Lit."), QStringLiteral("NRDET")},
        {QStringLiteral("C.N.P."), QStringLiteral("CCNP")},   {QStringLiteral("Numele"), QStringLiteral("CNUME")},
        {QStringLiteral("Prenumele"), QStringLiteral("CPRENUME")},
        {QStringLiteral("Tatal"), QStringLiteral("TPRENUME")}, {QStringLiteral("Mama"), QStringLiteral("MPRENUME")},
    };
    d.gridOrder = QStringLiteral("DINDATA, NR");
    // Any change to birthFieldNames or BirthFields changes these bindings.
    d.bindings = BindingsFromLayout(BirthFields(), birthFieldNames());
    // CANUL, CLUNA and CZIUA are declared as the parts of one date.
    d.partsDates = {{QStringLiteral("CANUL"), QStringLiteral("CLUNA"), QStringLiteral("CZIUA")}};
    return d;
}

}  // namespace

// The index is the stored CAZ value, so kCazTutore 3 must keep pointing at "TUTORELUI" if the
// order changes.
const QStringList kCazItems{QStringLiteral("AMBILOR PARINTI"), QStringLiteral("MAMEI"), QStringLiteral("TATALUI"),
                            QStringLiteral("TUTORELUI"), QStringLiteral("UNITATEA DE OCROTIRE")};

const RegisterDescription& BirthRegister() {
    // Built on the first call only; every later call returns the same object.
    static const RegisterDescription d = makeDescription();
    return d;
}

RegisterRules BirthRules() {
    RegisterRules rules;
    // The rules point at the list BirthChecks returns rather than copying it.
    rules.checks = &BirthChecks();
    rules.prepare = PrepareBirthRecord;
    return rules;
}

// Each call builds a new writer from the shared description.
ActWriter BirthWriter() { return ActWriter(BirthRegister(), BirthRules()); }

std::pair<qint64, qint64> ProposedVolumeAndNumber() {
    // toLongLong turns a counter value that is not a number into 0.
    return {PeekIndex(BirthRegister().volumeCounter).toLongLong(), PeekIndex(BirthRegister().numberCounter).toLongLong()};
}

// ---------------------------------------------------------------- search

SearchOutcome BirthSearch(const BirthSearchCriteria& c, bool confirmed) {
    SearchOutcome out;
    // An unconfirmed dialog returns the default outcome with no filter terms.
    if (!confirmed) return out;
    const bool fold = c.withoutDiacritics;
    // Names are cleaned and upper-cased before becoming prefix terms; withoutDiacritics is passed
    // through unchanged.
    AddPrefixTerm(out.filter, QStringLiteral("CNUME"), CleanText(c.childName).toUpper(), fold);
    AddPrefixTerm(out.filter, QStringLiteral("CPRENUME"), CleanText(c.childFirstName).toUpper(), fold);
    AddPrefixTerm(out.filter, QStringLiteral("TPRENUME"), CleanText(c.fatherFirstName).toUpper(), fold);
    AddPrefixTerm(out.filter, QStringLiteral("MPRENUME"), CleanText(c.motherFirstName).toUpper(), fold);
    AddYearTerm(out.filter, QStringLiteral("DINDATA"), c.year);
    AddNumberTerm(out.filter, QStringLiteral("NR"), c.number);
    // When every criterion adds nothing, the outcome is NoCriteria rather than an empty filter.
    out.kind = out.filter.empty() ? SearchOutcome::Kind::NoCriteria : SearchOutcome::Kind::Filtered;
    return out;
}

// ---------------------------------------------------------------- lists

namespace {

// One column list serves both table sets, so the union's columns line up.
const char* const kAbroadSelect =
    "SELECT a.VOLUM AS VOLUM, CAST(a.NR AS TEXT) || a.NRDET AS NR, a.NR AS NRNUM, a.DINDATA AS DINDATA, "
    "a.CNUME AS CNUME, a.CPRENUME AS CPRENUME, a.CLOC AS CLOC, a.CJUD AS CJUD, a.CTARA AS CTARA, "
    "a.CANUL AS CANUL, a.CLUNA AS CLUNA, a.CZIUA AS CZIUA, a.CCNP AS CCNP, "
    "c.CERTIFS AS CERTIFS, c.CERTIFNR AS CERTIFNR, c.CERTIFDATA AS CERTIFDATA ";

QString abroadPart(const TableSet& set) {
    // The LEFT OUTER JOIN keeps an act without a certificate as one row with null certificate
    // columns. A blank or null CTARA does not match 'ROM%', so such acts count as abroad.
    return QString::fromLatin1(kAbroadSelect) +
           QStringLiteral("FROM %1 a LEFT OUTER JOIN %2 c ON a.CRT = c.CRT "
                          "WHERE NOT (upper(trim(COALESCE(a.CTARA, ''))) LIKE 'ROM%') "
                          "AND a.DINDATA >= ?1 AND a.DINDATA <= ?2")
               .arg(set.acts, set.certificates);
}

// A citizenship that is given and does not begin with "ROM".
QString foreign(const char* field) {
    // A null or blank citizenship is never foreign; "romana" is not foreign because upper() is
    // applied before LIKE.
    return QStringLiteral("(trim(COALESCE(%1, '')) <> '' AND NOT (upper(trim(%1)) LIKE 'ROM%'))").arg(QLatin1String(field));
}

QString foreignPart(const QString& table) {
    return QStringLiteral("SELECT NR, DINDATA, trim(CNUME || ' ' || CPRENUME) AS CNUMEP, CCNP, "
                          "trim(TNUME || ' ' || TPRENUME) AS TNUMEP, TCETAT, "
                          "trim(MNUME || ' ' || MPRENUME) AS MNUMEP, MCETAT FROM %1 "
                          "WHERE DINDATA >= ?1 AND DINDATA <= ?2 AND (%2 OR %3)")
        .arg(table, foreign("TCETAT"), foreign("MCETAT"));
}

}  // namespace

// For example, "Romania" passes, while "Moldova" and an empty string do not; the same rule appears
// as LIKE 'ROM%' in the SQL above.
bool IsRomanian(const QString& text) { return TrimBlanks(text).toUpper().startsWith(QLatin1String("ROM")); }

dbase::Rows BirthsAbroad(const Period& p) {
    const auto& d = BirthRegister();
    // UNION ALL: two certificates alike on one act are two rows of the list.
    const QString sql = abroadPart(d.current) + QStringLiteral(" UNION ALL ") + abroadPart(*d.old) +
                        QStringLiteral(" ORDER BY VOLUM, NRNUM, NR, CERTIFDATA");
    return db().select(sql.toStdString(), {DateValue(p.from), DateValue(p.to)});
}

dbase::Rows ForeignParents(const Period& p) {
    const auto& d = BirthRegister();
    const QString sql = foreignPart(d.current.acts) + QStringLiteral(" UNION ALL ") + foreignPart(d.old->acts) +
                        QStringLiteral(" ORDER BY DINDATA, NR");
    return db().select(sql.toStdString(), {DateValue(p.from), DateValue(p.to)});
}

dbase::Rows MaternityCertificates(const Period& p, int currentYear) {
    const auto& d = BirthRegister();
    // Only acts with a non-blank CCNR give a row, and the period is tested on the certificate date
    // CCDATA, not on the act date.
    const QString part = QStringLiteral("SELECT CCNR, CCDATA, CCLOC FROM %1 WHERE CCDATA >= ?1 AND CCDATA <= ?2 "
                                        "AND trim(COALESCE(CCNR, '')) <> ''");
    QString sql = part.arg(d.current.acts);
    // An invalid start date never adds the earlier years' table.
    if (p.from.isValid() && p.from < QDate(currentYear, 1, 1)) sql += QStringLiteral(" UNION ALL ") + part.arg(d.old->acts);
    sql += QStringLiteral(" ORDER BY CCDATA");
    return db().select(sql.toStdString(), {DateValue(p.from), DateValue(p.to)});
}

}  // namespace orvelin::registers::births
