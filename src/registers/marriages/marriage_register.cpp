/*
 * Describes the marriage register to the shared register code and adds what is special to
 * marriages. MarriageRegister builds the description once, with its tables, window texts, grid,
 * field bindings and the two spouses' birth date fields, and the other functions read it from
 * there. A spouse's fields are named by the prefix M or F and the field name. New acts get an
 * empty value for every bound field, then defaults. Helpers fill birth dates from a personal code
 * and fill empty surnames from those already typed. PrepareMarriageRecord and MarriageChecks form
 * the rules given to ActWriter, and the rest builds the search filter and the SQL behind the
 * period lists and the annex 55 pages.
 */
#include "registers/marriages/marriage_register.h"

#include "core/cnp.h"
#include "core/scans.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/workspace.h"

namespace orvelin::registers::marriages {

namespace {

// Ten act fields, then 21 per spouse with the wife's first, 52 names in all, matched with the
// MarriageFields layout to make the bindings.
QStringList marriageFieldNames() {
    QStringList names{"VOLUM", "INCHLOC", "INCHJUD", "INCHDATA", "INRGLOC", "INRGJUD",
                      "NR",    "DINDATA", "NRDET",   "NRINREG"};
    // Each spouse field is the prefix followed by the name: "F" with "CNP" gives "FCNP".
    for (const char* p : {"F", "M"})
        for (const char* f : {"ACTNR", "ACTDATA", "CNP", "SEX", "ANUL", "LUNA", "ZIUA", "NUME", "PRENUME", "LOC", "JUD",
                              "CETAT", "NATION", "DOMLOC", "ADRESA", "DOMJUD", "TATAN", "TATAP", "MAMAN", "MAMAP",
                              "NUMEF"})
            names << QLatin1String(p) + QLatin1String(f);
    return names;
}

// Built only through MarriageRegister, so it runs once.
RegisterDescription makeDescription() {
    RegisterDescription d;
    d.current = {QStringLiteral("Casatorie"), QStringLiteral("CCAS"), QStringLiteral("MentC")};
    d.bulletins = statistics::Register::Marriages;
    d.mentionPieces = 3;
    d.mentionDeleteTitle = QStringLiteral("Stergere Mentiune");
    d.mentionDeleteText = QStringLiteral("Stergeti mentiunea selectata?");
    WindowTexts& w = d.window;
    w.header = QStringLiteral("Acte de Casatorie");
    w.addAct = {QStringLiteral("AddActB"), QStringLiteral("&Adauga Act"), QStringLiteral("Adauga Act de Casatorie nou.")};
    w.editAct = {QStringLiteral("EditActB"), QStringLiteral("&Modifica Act"), QStringLiteral("Modifica actul de casatorie ales mai sus.")};
    w.deleteAct = {QStringLiteral("DelActB"), QStringLiteral("&Sterge Act"), QStringLiteral("Sterge definitiv actul de casatorie ales mai sus.")};
    w.findAct = {QStringLiteral("FindActB"), QStringLiteral("&Cautare Act"), QStringLiteral("Cauta un Act de Casatorie dupa nume si prenume.")};
    w.allActs = {QStringLiteral("AllActB"), QStringLiteral("A&fiseaza toate actele"), QStringLiteral("Anuleaza cautarile.")};
    w.reports = {QStringLiteral("RapB"), QStringLiteral("&Rapoarte / Listari"), QStringLiteral("Listeaza Certificatul de Casatorie si alte liste si rapoarte.")};
    w.bulletin = {QStringLiteral("BStatB"), QStringLiteral("&Buletin Statistic"), QStringLiteral("Completeaza Buletinul statistic.")};
    w.scan = {QStringLiteral("CasatorieArh"), QStringLiteral("ACT SCANAT: Arata !"), QStringLiteral("Arata actul scanat.")};
    w.mentionsTitle = QStringLiteral("Mentiuni");
    w.addMention = {QStringLiteral("AddMentB"), QStringLiteral("Adauga")};
    w.editMention = {QStringLiteral("EditMentB"), QStringLiteral("Modifica")};
    w.deleteMention = {QStringLiteral("DelMentB"), QStringLiteral("Sterge")};
    w.mentionCommunication = Command{QStringLiteral("ListComB"), QStringLiteral("Comunicare"), QStringLiteral("Listeaza Comunicarea de mentiune.")};
    w.certificatesTitle = QStringLiteral("Certificate eliberate");
    w.addCertificate = {QStringLiteral("AddCertifB"), QStringLiteral("Adauga certificat"), QStringLiteral("Adauga un certificat nou.")};
    w.deleteCertificate = {QStringLiteral("DelCertifB"), QStringLiteral("Sterge certificat"), QStringLiteral("Sterge certificatul ales.")};
    w.certificatePaper = Command{QStringLiteral("ListCertifB"), QStringLiteral("Anexa 55"), QStringLiteral("Listeaza Anexa 55 pentru Certificatul ales.")};
    w.deleteActTitle = QStringLiteral("Stergere Act");
    w.deleteActText = QStringLiteral("Stergeti actul selectat?");
    // A search cancelled or without criteria shows the whole register.
    w.noCriteriaShowsAll = true;
    w.cancelShowsAll = true;
    d.modelLetter = QStringLiteral("C");
    d.scanWord = kScanCasatorie;
    d.numberCounter = QStringLiteral("NRCASAT");
    d.volumeCounter = QStringLiteral("VOLUM");
    d.volumeSection = QStringLiteral("VARCAS");
    d.volumeFollowsModify = true;
    d.gridColumns = {
        {QStringLiteral("Volum"), QStringLiteral("VOLUM")},        {QStringLiteral("Anul"), QStringLiteral("DINDATA"), {}, true},
        {QStringLiteral("Numar"), QStringLiteral("NR"), QStringLiteral("Numar Act")},           {QStringLiteral("Lit."), QStringLiteral("NRDET"), QStringLiteral("Numar Act")},
        {QStringLiteral("Data Act"), QStringLiteral("DINDATA")},   {QStringLiteral("Numele"), QStringLiteral("MNUME"), QStringLiteral("SOTUL")},
        {QStringLiteral("Prenumele"), QStringLiteral("MPRENUME"), QStringLiteral("SOTUL")}, {QStringLiteral("Numele"), QStringLiteral("FNUME"), QStringLiteral("SOTIA")},
        {QStringLiteral("Prenumele"), QStringLiteral("FPRENUME"), QStringLiteral("SOTIA")},
        {QStringLiteral("Data incheierii"), QStringLiteral("INCHDATA")},
    };
    // The grid is ordered by act date, then number.
    d.gridOrder = QStringLiteral("DINDATA, NR");
    d.bindings = BindingsFromLayout(MarriageFields(), marriageFieldNames());
    // The husband's birth fields go first and the wife's second; SpouseBorn depends on this index
    // order, so swapping it would swap the spouses' birth dates.
    for (const char* p : {"M", "F"})
        d.partsDates.push_back({QLatin1String(p) + QStringLiteral("ANUL"), QLatin1String(p) + QStringLiteral("LUNA"),
                                QLatin1String(p) + QStringLiteral("ZIUA")});
    return d;
}

QString f(Spouse s, const char* field) { return Prefix(s) + QLatin1String(field); }

}  // namespace

// Built on the first call and shared afterwards; each caller gets the same object.
const RegisterDescription& MarriageRegister() {
    static const RegisterDescription d = makeDescription();
    return d;
}

// Any value other than Husband gives the wife's prefix "F".
QString Prefix(Spouse s) { return s == Spouse::Husband ? QStringLiteral("M") : QStringLiteral("F"); }

// Index 0 is the husband and 1 the wife, matching the order pushed in makeDescription.
const PartsDate& SpouseBorn(Spouse s) { return MarriageRegister().partsDates.at(s == Spouse::Husband ? 0 : 1); }

QDate SpouseBirthDate(const ActRecord& a, Spouse s) { return a.date(SpouseBorn(s)); }

void SetSpouseBirthDate(ActRecord& a, Spouse s, const QDate& born) {
    a.set(SpouseBorn(s), born);
}

// The next number is peeked from its counter, and anything below 1, including a non-numeric value
// read as 0, becomes 1; the volume is read from the ini section as it is.
std::pair<qint64, qint64> ProposedVolumeAndNumber() {
    const auto& d = MarriageRegister();
    // A non-numeric counter reads as 0 here.
    const qint64 number = PeekIndex(d.numberCounter).toLongLong();
    return {ReadIni(d.volumeSection, d.volumeCounter).toLongLong(), number > 0 ? number : 1};
}

// Every bound field is first set to an empty value of its kind, so the record has every column
// before the defaults are added.
ActRecord NewMarriageAct(const QString& locality, const QString& county, const QDate& today) {
    ActRecord a;
    // Text fields get an empty string, numbers 0 and any other kind an invalid date.
    for (const auto& b : MarriageRegister().bindings) {
        if (b.kind == FieldKind::Text) a.set(b.field, QString());
        else if (b.kind == FieldKind::Number) a.set(b.field, 0);
        else a.set(b.field, QDate());
    }
    // Registration and conclusion both take the office's locality and county.
    a.set("INRGLOC", locality).set("INCHLOC", locality).set("INRGJUD", county).set("INCHJUD", county);
    const auto [volume, number] = ProposedVolumeAndNumber();
    a.set("NR", number).set("VOLUM", volume);
    // Act date, marriage date and both ACTDATA fields start as `today`; ApplySpouseCode later
    // replaces a spouse's ACTDATA with the birth date.
    a.set("DINDATA", today).set("INCHDATA", today).set("MACTDATA", today).set("FACTDATA", today);
    // Sexes are fixed by role; PrepareMarriageRecord sets them again on saving.
    a.set("MSEX", "MASCULIN").set("FSEX", "FEMININ");
    return a;
}

// Fills a spouse's birth date and ACTDATA from the personal code, and leaves the record unchanged
// when the code cannot give a date.
void ApplySpouseCode(ActRecord& a, Spouse s) {
    const QString code = a.text(f(s, "CNP")).trimmed();
    // Only a code of exactly 13 characters after trimming is read.
    if (code.size() != 13) return;
    const QDate born = cnp::NascutLa(code);
    // NascutLa answers 1 January 1900 for numbers that are no date: not a birth date.
    if (!born.isValid() || born == QDate(1900, 1, 1) || born == cnp::DataZero()) return;
    // Both the birth parts and ACTDATA take the same date.
    SetSpouseBirthDate(a, s, born);
    a.set(f(s, "ACTDATA"), born);
}

// The spouse's surname is copied into the father's and the mother's surname only where these are
// empty; typed values are kept, and an empty surname copies nothing.
void FillParentSurnames(ActRecord& a, Spouse s) {
    const QString surname = a.text(f(s, "NUME")).trimmed();
    if (surname.isEmpty()) return;
    // Father first, then mother; each is checked on its own.
    for (const char* parent : {"TATAN", "MAMAN"})
        if (a.text(f(s, parent)).trimmed().isEmpty()) a.set(f(s, parent), surname);
}

// The wife takes the husband's married surname only when hers is empty and his is not.
void FillWifeMarriedName(ActRecord& a) {
    const QString his = a.text("MNUMEF").trimmed();
    if (!his.isEmpty() && a.text("FNUMEF").trimmed().isEmpty()) a.set("FNUMEF", his);
}

// Runs on the record before saving; it works on a copy and leaves `clean` untouched.
ActRecord PrepareMarriageRecord(const ActRecord& clean) {
    ActRecord r = clean;
    // The act letter is stored in upper case: "a" becomes "A".
    r.set("NRDET", r.text("NRDET").toUpper());
    r.set("MSEX", "MASCULIN").set("FSEX", "FEMININ");
    return r;
}

// The checks pointer refers to the static list that MarriageChecks builds once.
RegisterRules MarriageRules() {
    RegisterRules rules;
    rules.checks = &MarriageChecks();
    rules.prepare = PrepareMarriageRecord;
    return rules;
}

ActWriter MarriageWriter() { return ActWriter(MarriageRegister(), MarriageRules()); }

// ---------------------------------------------------------------- search

SearchOutcome MarriageSearch(const MarriageSearchCriteria& c, bool confirmed) {
    // When the dialog was not confirmed the outcome is returned as it was constructed, without any
    // filter term.
    SearchOutcome out;
    // Nothing is searched without confirmation.
    if (!confirmed) return out;
    // Each typed name is cleaned and upper-cased, then matched as a prefix of the field, with or
    // without diacritics as the criteria ask.
    const auto prefix = [&](const char* field, const QString& typed) {
        AddPrefixTerm(out.filter, QLatin1String(field), CleanText(typed).toUpper(), c.withoutDiacritics);
    };
    prefix("MNUMEF", c.husbandMarriedName);
    prefix("FNUMEF", c.wifeMarriedName);
    prefix("MNUME", c.husbandName);
    prefix("MPRENUME", c.husbandFirstName);
    prefix("FNUME", c.wifeName);
    prefix("FPRENUME", c.wifeFirstName);
    AddNumberTerm(out.filter, QStringLiteral("NR"), c.number);
    AddYearTerm(out.filter, QStringLiteral("DINDATA"), c.year, 1800);
    // With no term added there are no criteria; the description then shows the whole register.
    out.kind = out.filter.empty() ? SearchOutcome::Kind::NoCriteria : SearchOutcome::Kind::Filtered;
    return out;
}

// ---------------------------------------------------------------- lists

namespace {

// A citizenship that is given and does not begin with "ROM".
QString foreign(const char* field) {
    // The SQL form of the citizenship test: null or blank is not foreign, and "Rom..." in any case
    // is Romanian.
    return QStringLiteral("(trim(COALESCE(%1, '')) <> '' AND NOT (upper(trim(%1)) LIKE 'ROM%'))").arg(QLatin1String(field));
}

// The period's two ends fill ?1 and ?2; both ends are included.
std::vector<dbase::Value> periodValues(const Period& p) { return {DateValue(p.from), DateValue(p.to)}; }

}  // namespace

// "romana" and "  Rom" count as Romanian; an empty text does not.
bool IsRomanian(const QString& text) { return TrimBlanks(text).toUpper().startsWith(QLatin1String("ROM")); }

// Returns each act of the period with its CRT, ordered by number, letter and CRT.
std::vector<std::pair<qint64, ActRecord>> ActsOfPeriod(const Period& p) {
    const auto& d = MarriageRegister();
    const dbase::Rows rows = db().select(
        QStringLiteral("SELECT * FROM %1 WHERE DINDATA >= ?1 AND DINDATA <= ?2 ORDER BY NR, NRDET, CRT")
            .arg(d.current.acts)
            .toStdString(),
        periodValues(p));
    // The CRT column is found by name, since SELECT * gives no fixed position.
    std::size_t crtColumn = 0;
    for (std::size_t i = 0; i < rows.columns.size(); ++i)
        if (rows.columns[i] == "CRT") crtColumn = i;
    std::vector<std::pair<qint64, ActRecord>> out;
    // Each row is paired with its CRT and loaded through the register's bindings.
    for (const auto& row : rows.rows) out.emplace_back(IntOf(row[crtColumn]), LoadRecord(d.bindings, rows.columns, row));
    return out;
}

// Two pages per act, husband then wife; WriteAnnex55Period counts acts by halving the page count.
std::vector<TemplateValues> Annex55PeriodPages(const Period& p, const OfficeTexts& office) {
    const CertificateStore certificates(MarriageRegister().current);
    std::vector<TemplateValues> pages;
    for (const auto& [crt, act] : ActsOfPeriod(p)) {
        std::optional<Certificate> latest;
        // ">=" lets a later-listed certificate win among those with the same date; an act without
        // certificates passes none.
        for (const auto& c : certificates.list(crt))
            if (!latest || c.date >= latest->date) latest = c;
        // Both pages share the same certificate.
        pages.push_back(Annex55Values(act, Spouse::Husband, latest, true, office));
        pages.push_back(Annex55Values(act, Spouse::Wife, latest, true, office));
    }
    return pages;
}

// The order numbers count spouses, not acts: two acts give rows 1 to 4.
std::vector<SummaryRow> Annex55SummaryRows(const Period& p) {
    std::vector<SummaryRow> rows;
    int n = 0;
    for (const auto& [crt, a] : ActsOfPeriod(p)) {
        // Act number with its letter, e.g. 12 and "A" give "12A".
        const QString number = QString::number(a.number("NR")) + a.text("NRDET");
        const QString date = a.date("DINDATA").toString(QStringLiteral("dd.MM.yyyy"));
        // Husband's row first, then wife's.
        for (Spouse s : {Spouse::Husband, Spouse::Wife})
            rows.push_back({++n, a.text(f(s, "NUME")) + QLatin1Char(' ') + a.text(f(s, "PRENUME")), number, date});
    }
    return rows;
}

// NR is returned already joined with its letter, "12A", or "12" when NRDET is null; rows are
// sorted by letter, then the husband's surname.
dbase::Rows MarriagesWithCodes(const Period& p) {
    return db().select(
        QStringLiteral("SELECT CAST(NR AS TEXT) || COALESCE(NRDET, '') AS NR, NRDET, DINDATA, FCNP, FNUME, FNUMEF, "
                       "FPRENUME, MCNP, MNUME, MNUMEF, MPRENUME FROM %1 WHERE DINDATA >= ?1 AND DINDATA <= ?2 "
                       "ORDER BY COALESCE(NRDET, ''), MNUME")
            .arg(MarriageRegister().current.acts)
            .toStdString(),
        periodValues(p));
}

// An act is listed when either spouse's citizenship is foreign, or when one of its mentions has a
// first piece that starts with "ACT " once leading spaces are dropped, in any case.
dbase::Rows MixedMarriages(const Period& p) {
    const auto& d = MarriageRegister().current;
    // EXISTS rather than a join with the mentions, which would repeat an act once
    // per matching mention.
    const QString sql =
        QStringLiteral("SELECT CAST(C.NR AS TEXT) || COALESCE(C.NRDET, '') AS NR, C.DINDATA AS DINDATA, "
                       "trim(C.MNUME || ' ' || C.MPRENUME) AS MNUMEP, C.MCNP AS MCNP, C.MCETAT AS MCETAT, "
                       "trim(C.FNUME || ' ' || C.FPRENUME) AS FNUMEP, C.FCNP AS FCNP, C.FCETAT AS FCETAT "
                       "FROM %1 C WHERE C.DINDATA >= ?1 AND C.DINDATA <= ?2 AND (%3 OR %4 OR EXISTS "
                       "(SELECT 1 FROM %2 M WHERE M.CRT = C.CRT AND upper(ltrim(M.MENTIUNE1)) LIKE 'ACT %')) "
                       "ORDER BY C.DINDATA, C.NR, C.NRDET")
            .arg(d.acts, d.mentions, foreign("C.MCETAT"), foreign("C.FCETAT"));
    // Rows ordered by act date, number and letter.
    return db().select(sql.toStdString(), periodValues(p));
}

}  // namespace orvelin::registers::marriages
