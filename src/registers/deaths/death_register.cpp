#include "registers/deaths/death_register.h"

#include "core/cnp.h"
#include "core/scans.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "statistics/bulletin_tables.h"

namespace orvelin::registers::deaths {

namespace {

using Message = std::optional<QString>;

QStringList deathFieldNames() {
    return QStringList{
        "VOLUM",  "INRGLOC", "INRGJUD", "NR",      "DINDATA", "NRINREG",  "CNP",    "SEX",    "ACTNR",
        "ACTDATA", "ANUL",   "LUNA",    "ZIUA",    "NUME",    "PRENUME",  "LOC",    "JUD",    "CETAT",
        "NATION", "DOMLOC",  "ADRESA",  "DOMJUD",  "DECDATA", "DECLOC",   "DECJUD", "CAUZA",  "TNUME",
        "TPRENUME", "MNUME", "MPRENUME", "BISERIA", "BINR",   "LIVRET",
    };
}

RegisterDescription makeDescription() {
    RegisterDescription d;
    d.current = {QStringLiteral("Decese"), QStringLiteral("CDEC"), QStringLiteral("MentD")};
    d.bulletinTables = {QStringLiteral("StatDec")};
    d.mentionPieces = 2;
    d.mentionDeleteTitle = QStringLiteral("Stergere mentiune");
    d.mentionDeleteText = QStringLiteral("Sterg mentiunea selectata ?");
    d.modelLetter = QStringLiteral("D");
    d.scanWord = kScanDeces;
    d.numberCounter = QStringLiteral("NRDECES");
    d.volumeCounter = QStringLiteral("VOLUM");
    d.volumeSection = QStringLiteral("VARDEC");
    d.gridColumns = {
        {QStringLiteral("Volum"), QStringLiteral("VOLUM")}, {QStringLiteral("Anul"), QStringLiteral("DINDATA")},
        {QStringLiteral("Nr."), QStringLiteral("NR")},      {QStringLiteral("Data"), QStringLiteral("DINDATA")},
        {QStringLiteral("Numele"), QStringLiteral("NUME")}, {QStringLiteral("Prenumele"), QStringLiteral("PRENUME")},
    };
    d.gridOrder = QStringLiteral("DINDATA, NR");
    d.bindings = BindingsFromLayout(DeathFields(), deathFieldNames());
    return d;
}

EditorCheck rule(const char* field, bool (*fails)(const ActRecord&), const char* message) {
    const QString text = QString::fromUtf8(message);
    return {QString::fromLatin1(field), [fails, text](const ActRecord& r, const CheckContext&) -> Message {
                if (fails(r)) return text;
                return std::nullopt;
            }};
}

QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

QString excludeSelf(const CheckContext& c, std::vector<dbase::Value>& values) {
    if (!c.modify) return {};
    AddNumber(values, c.crt);
    return QStringLiteral(" AND CRT <> ?%1").arg(values.size());
}

// Volume and number unique within the calendar year of the act (death acts have
// no letter after the number).
Message numberUnique(const ActRecord& r, const CheckContext& c) {
    const int year = r.date(QStringLiteral("DINDATA")).year();
    std::vector<dbase::Value> values{std::int64_t(r.number(QStringLiteral("VOLUM"))),
                                     std::int64_t(r.number(QStringLiteral("NR"))), DateValue(QDate(year, 1, 1)),
                                     DateValue(QDate(year, 12, 31))};
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE VOLUM = ?1 AND NR = ?2 "
                                       "AND DINDATA >= ?3 AND DINDATA <= ?4")
                            .arg(DeathRegister().current.acts) +
                        excludeSelf(c, values);
    if (IntOf(db().scalar(sql.toStdString(), values)) > 0)
        return QStringLiteral("Exista deja ACTUL cu Nr.%1 in volumul %2 din acelasi an!")
            .arg(r.number(QStringLiteral("NR")))
            .arg(r.number(QStringLiteral("VOLUM")));
    return std::nullopt;
}

// A personal code stands on at most one death act.
Message codeUnique(const ActRecord& r, const CheckContext& c) {
    const QString code = r.text(QStringLiteral("CNP")).trimmed();
    if (code.isEmpty()) return std::nullopt;
    std::vector<dbase::Value> values{TextValue(code)};
    const QString sql = QStringLiteral("SELECT VOLUM, NR, DINDATA FROM %1 WHERE CNP = ?1").arg(DeathRegister().current.acts) +
                        excludeSelf(c, values) + QStringLiteral(" ORDER BY DINDATA LIMIT 1");
    const dbase::Rows rows = db().select(sql.toStdString(), values);
    if (rows.rows.empty()) return std::nullopt;
    const auto& f = rows.rows.front();
    return QStringLiteral("Exista deja acest CNP in ACTUL Nr.%1 din volumul %2 din %3!")
        .arg(TextOf(f[1]), TextOf(f[0]), dmy(QDate::fromString(TextOf(f[2]), Qt::ISODate)));
}

std::vector<EditorCheck> makeChecks() {
    std::vector<EditorCheck> c;
    c.push_back(rule("VOLUM", [](const ActRecord& r) { return r.number(QStringLiteral("VOLUM")) < 1; },
                     "Volum incorect!"));
    c.push_back(rule("NR", [](const ActRecord& r) { return r.number(QStringLiteral("NR")) < 1; },
                     "Numar Act incorect!"));
    c.push_back(rule("CNP",
                     [](const ActRecord& r) {
                         const QString code = r.text(QStringLiteral("CNP")).trimmed();
                         return !code.isEmpty() && !cnp::Corect(code);
                     },
                     "CNP incorect!"));
    c.push_back(rule("NUME", [](const ActRecord& r) { return r.text(QStringLiteral("NUME")).trimmed().size() < 3; },
                     "Lipseste Numele!"));
    c.push_back(rule("PRENUME",
                     [](const ActRecord& r) { return r.text(QStringLiteral("PRENUME")).trimmed().size() < 3; },
                     "Lipseste Prenumele!"));
    c.push_back({QStringLiteral("NR"), numberUnique});
    c.push_back({QStringLiteral("CNP"), codeUnique});
    return c;
}

// A bulletin field's width: a name longer than the bulletin keeps is cut there
// rather than refused by the table.
int bulletinWidth(const char* field) {
    static const std::vector<dbase::FieldDef> layout = StatDecFields();
    for (const auto& f : layout)
        if (f.name == field) return f.width;
    return 254;
}

}  // namespace

const QStringList kSexItems{QStringLiteral("MASCULIN"), QStringLiteral("FEMININ")};

const RegisterDescription& DeathRegister() {
    static const RegisterDescription d = makeDescription();
    return d;
}

// ---------------------------------------------------------------- editor

QDate DeathBirthDate(const ActRecord& a) {
    return a.dateOfParts(QStringLiteral("ANUL"), QStringLiteral("LUNA"), QStringLiteral("ZIUA"));
}

void SetDeathBirthDate(ActRecord& a, const QDate& born) {
    a.setParts(QStringLiteral("ANUL"), QStringLiteral("LUNA"), QStringLiteral("ZIUA"), born);
}

QString BirthActDateText(const QDate& date) {
    if (!date.isValid() || DayNumber(date) < 10) return QStringLiteral(" - ");
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

void ApplyDeathCode(ActRecord& a) {
    const QString code = a.text(QStringLiteral("CNP")).trimmed();
    a.set(QStringLiteral("SEX"), cnp::SexItem(code));
    const QDate born = cnp::NascutLa(code);
    if (born.isValid() && born != cnp::DataZero()) SetDeathBirthDate(a, born);
}

void FillMotherSurname(ActRecord& a) {
    const QString father = a.text(QStringLiteral("TNUME")).trimmed();
    if (!father.isEmpty() && a.text(QStringLiteral("MNUME")).trimmed().isEmpty()) a.set(QStringLiteral("MNUME"), father);
}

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
    SetDeathBirthDate(r, today);
    return r;
}

ActRecord PrepareDeathRecord(const ActRecord& record) { return CleanRecord(DeathRegister().bindings, record); }

const std::vector<EditorCheck>& DeathChecks() {
    static const std::vector<EditorCheck> checks = makeChecks();
    return checks;
}

std::optional<Problem> DeathDuplicateCheck(const ActRecord& record, const CheckContext& context) {
    if (auto m = numberUnique(record, context)) return Problem{QStringLiteral("NR"), *m};
    if (auto m = codeUnique(record, context)) return Problem{QStringLiteral("CNP"), *m};
    return std::nullopt;
}

std::vector<BulletinUpdate> DeathBulletinFields(const ActRecord& a) {
    BulletinUpdate u;
    u.table = QStringLiteral("StatDec");
    auto text = [&](const char* field, const QString& v) {
        u.fields.emplace_back(QString::fromLatin1(field), TextValue(v.left(bulletinWidth(field))));
    };
    auto number = [&](const char* field, qint64 v) { u.fields.emplace_back(QString::fromLatin1(field), dbase::Value(std::int64_t(v))); };
    auto parts = [&](const char* y, const char* m, const char* d, const QDate& date) {
        number(y, date.isValid() ? date.year() : 0);
        number(m, date.isValid() ? date.month() : 0);
        number(d, date.isValid() ? date.day() : 0);
    };
    const QDate act = a.date(QStringLiteral("DINDATA"));
    text("INRGLOC", a.text("INRGLOC"));
    text("INRGJUD", a.text("INRGJUD"));
    u.fields.emplace_back(QStringLiteral("DINDATA"), DateValue(act));
    parts("INRGANUL", "INRGLUNA", "INRGZIUA", act);
    number("NR", a.number("NR"));
    text("CNP", a.text("CNP"));
    text("NUMEP", (a.text("NUME") + QLatin1Char(' ') + a.text("PRENUME")).trimmed());
    // The position of the selected sex plus one: 0 when none was chosen.
    number("SEX", kSexItems.indexOf(a.text("SEX").trimmed().toUpper()) + 1);
    parts("DECANUL", "DECLUNA", "DECZIUA", a.date(QStringLiteral("DECDATA")));
    number("ANUL", a.number("ANUL"));
    number("LUNA", a.number("LUNA"));
    number("ZIUA", a.number("ZIUA"));
    text("CETAT", a.text("CETAT"));
    text("NATION", a.text("NATION"));
    text("DOMLOC", a.text("DOMLOC"));
    text("DOMJUD", a.text("DOMJUD"));
    return {u};
}

ActWriter DeathWriter() {
    RegisterRules rules;
    rules.recheck = DeathDuplicateCheck;
    rules.bulletinFields = DeathBulletinFields;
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
    return ActWriter(DeathRegister(), rules);
}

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
    if (!confirmed) return out;
    AddNumberTerm(out.filter, QStringLiteral("NR"), c.number);
    AddYearTerm(out.filter, QStringLiteral("DINDATA"), c.year, 1800);
    AddPrefixTerm(out.filter, QStringLiteral("NUME"), CleanText(c.name).toUpper(), c.withoutDiacritics);
    AddPrefixTerm(out.filter, QStringLiteral("PRENUME"), CleanText(c.firstName).toUpper(), c.withoutDiacritics);
    out.kind = out.filter.empty() ? SearchOutcome::Kind::NoCriteria : SearchOutcome::Kind::Filtered;
    return out;
}

}  // namespace orvelin::registers::deaths
