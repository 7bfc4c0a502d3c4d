/*
 * Builds synthetic marriage and death register rows from a seed and a row index, and writes them
 * either through the project's dbase layer or straight into an SQLite file, returning the seconds
 * taken. SyntheticRegister::fill turns one index into one act row plus up to two certificates, up
 * to two mentions and at most one scan, all in a GeneratedRows that the writers reuse for every
 * index. Both writers bind each row by position into INSERTs built from Layout's column lists, so
 * fill's push order must match those lists exactly. The dbase writer commits every 10000 acts; the
 * native writer creates its tables, inserts in one transaction and builds indexes after the
 * commit.
 */
#include "register_generators.h"
#include "bench_support.h"

#include "core/cnp.h"
#include "dbase/sql.h"

#include <QDate>
#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string_view>

namespace orvelin::bench {

using dbase::Value;

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

constexpr int kFirstYear = 1975;
constexpr int kYears = 50;

// ---------------------------------------------------------------------------
// Randomness: SplitMix64, seeded per act so any act can be rebuilt alone.

std::uint64_t mix(std::uint64_t z) {
    // SplitMix64 finalizer: each xor-shift-multiply round spreads every input bit across the whole
    // 64-bit result.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

class Rng {
public:
    // The seed is mixed once so neighbouring seeds, such as a register's seed and that seed plus
    // one, start from unrelated states.
    explicit Rng(std::uint64_t seed) : state_(mix(seed)) {}
    // Advances the state by a fixed odd step and returns the mixed state, so successive outputs
    // come from distinct states.
    std::uint64_t next() { return mix(state_ += 0x9E3779B97F4A7C15ULL); }
    // Scales the top 32 bits by n and keeps the high half, giving 0..n-1 without a modulo; top
    // bits 0x80000000 with n = 1000 give 500. Expects n of at least 1.
    int below(int n) { return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32); }
    // Inclusive on both ends: between(1, 3) returns 1, 2 or 3.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True for about perThousand draws in a thousand; chance(600) is about 60%.
    bool chance(int perThousand) { return below(1000) < perThousand; }
    template <std::size_t N>
    const char* pick(const char* const (&list)[N]) { return list[below(int(N))]; }

private:
    std::uint64_t state_;
};

// Surnames and first names: about one act in ten has a surname starting with
// POP and one in ten a first name starting with ION, as in the office's searches.
const char* const kSurnames[] = {
    "POPESCU", "POPA", "POPOVICI", "IONESCU", "DUMITRESCU", "STAN", "STOICA", "GHEORGHE", "RUSU", "MUNTEANU",
    "MATEI", "CONSTANTIN", "ŞERBAN", "MOLDOVAN", "LUPU", "MARIN", "TUDOR", "DINU", "NISTOR", "FLOREA",
    "ILIE", "NEAGU", "OPREA", "SÂRBU", "BĂLAN", "ŢURCANU", "MUREŞAN", "RĂDULESCU", "ŞTEFĂNESCU", "ENACHE",
    "BARBU", "CRISTEA", "DRĂGHICI", "VLAD", "ANGHEL", "TOMA", "MOCANU", "CIOBANU", "LAZĂR", "CHIRIAC"};
const char* const kMen[] = {"ION", "GHEORGHE", "VASILE", "CONSTANTIN", "MIHAI", "ANDREI", "ALEXANDRU", "ŞTEFAN",
                            "NICOLAE", "DUMITRU", "FLORIN", "RĂZVAN", "BOGDAN", "CĂTĂLIN", "MARIAN", "ADRIAN",
                            "DANIEL", "CRISTIAN", "RADU", "IONEL"};
const char* const kWomen[] = {"MARIA", "ELENA", "IOANA", "ANA", "ANDREEA", "ALEXANDRA", "CRISTINA", "MIHAELA",
                              "GEORGIANA", "ŞTEFANIA", "DANIELA", "GABRIELA", "ALINA", "RALUCA", "LAURA",
                              "IULIA", "DIANA", "OANA", "IONELA", "VIORICA"};
// code is the two-digit county number that goes into the personal code of anyone born there.
struct Place {
    const char* locality;
    const char* county;
    int code;
};
// The first entry is the office that registers every act, and place() returns it most of the time.
const Place kPlaces[] = {{"BRAŞOV", "BRAŞOV", 8},      {"CODLEA", "BRAŞOV", 8},     {"GHIMBAV", "BRAŞOV", 8},
                         {"SĂCELE", "BRAŞOV", 8},      {"RÂŞNOV", "BRAŞOV", 8},     {"SIBIU", "SIBIU", 32},
                         {"FĂGĂRAŞ", "BRAŞOV", 8},     {"IAŞI", "IAŞI", 22},        {"CLUJ-NAPOCA", "CLUJ", 12},
                         {"BUCUREŞTI", "MUNICIPIUL BUCUREŞTI", 40}, {"PLOIEŞTI", "PRAHOVA", 29},
                         {"SFÂNTU GHEORGHE", "COVASNA", 14}};
const char* const kStreets[] = {"Str. Republicii", "Bd. Eroilor", "Str. Lungă", "Str. Mureşenilor",
                                "Calea Bucureşti", "Str. Zizinului", "Aleea Ţebei", "Str. Castelului"};
const char* const kCauses[] = {"Insuficienţă cardiacă", "Infarct miocardic acut", "Accident vascular cerebral",
                               "Bronhopneumonie", "Ciroză hepatică", "Neoplasm pulmonar", "Stop cardio-respirator"};
const char* const kMentionTexts[] = {
    "S-a eliberat certificat de căsătorie seria CA nr. 123456 la cererea titularului, conform "
    "dispoziţiei primarului, cu menţiunea rectificării numelui de familie al soţiei.",
    "Prin sentinţa civilă nr. 1234 a Judecătoriei Braşov, rămasă definitivă, căsătoria s-a desfăcut prin "
    "divorţ. Soţia revine la numele purtat anterior căsătoriei.",
    "Decedat conform actului de deces nr. 87 din registrul de stare civilă al localităţii de domiciliu.",
    "S-a rectificat prenumele titularului din ION în IOAN conform dispoziţiei de rectificare nr. 45."};

// Values carry UTF-8 bytes, so the diacritics in the name lists survive the conversion.
Value text(const QString& s) { return Value{std::string(s.toUtf8().constData())}; }
Value text(const char* s) { return Value{std::string(s)}; }
Value number(std::int64_t n) { return Value{n}; }
// Dates are stored as yyyy-MM-dd text, so text order equals date order, which the DINDATA index
// relies on.
Value date(const QDate& d) { return Value{d.toString(QStringLiteral("yyyy-MM-dd")).toStdString()}; }

// A valid personal code of a person of sex `man` born on `born` in county `code`.
QString personalCode(Rng& r, bool man, const QDate& born, int county) {
    // The first digit encodes sex and century: 1 or 2 for births before 2000, 5 or 6 from 2000,
    // odd for men.
    const int century = born.year() >= 2000 ? (man ? 5 : 6) : (man ? 1 : 2);
    // Twelve digits: sex-century digit, yyMMdd, two-digit county, three-digit serial; a man born
    // 1980-03-07 in county 8 with serial 42 gives 180030708042, and the check digit from
    // cnp::CifraControl makes it thirteen.
    const QString first12 = QString::number(century) + born.toString(QStringLiteral("yyMMdd")) +
                            QStringLiteral("%1").arg(county, 2, 10, QLatin1Char('0')) +
                            QStringLiteral("%1").arg(r.between(1, 999), 3, 10, QLatin1Char('0'));
    return first12 + QString::number(cnp::CifraControl(first12));
}

const std::vector<std::string> kCertificateColumns = {"CRT", "CERTIFS", "CERTIFNR", "CERTIFDATA"};
const std::vector<std::string> kScanColumns = {"CODARH", "CRT", "TIPACT", "ANUL", "TIPFIS"};

// Eleven shared columns, then 21 per spouse with the F prefix before M, for 53 in all; fill pushes
// the wife's block first to match.
std::vector<std::string> marriageActColumns() {
    std::vector<std::string> c = {"VOLUM", "CRT", "INCHLOC", "INCHJUD", "INCHDATA", "INRGLOC",
                                  "INRGJUD", "NR", "DINDATA", "NRDET", "NRINREG"};
    for (const char* p : {"F", "M"})
        for (const char* f : {"ACTNR", "ACTDATA", "CNP", "SEX", "ANUL", "LUNA", "ZIUA", "NUME", "PRENUME", "LOC",
                              "JUD", "CETAT", "NATION", "DOMLOC", "ADRESA", "DOMJUD", "TATAN", "TATAP", "MAMAN",
                              "MAMAP", "NUMEF"})
            c.push_back(std::string(p) + f);
    return c;
}

// 34 columns, in exactly the order fill pushes values for a death act.
const std::vector<std::string> kDeathActColumns = {
    "VOLUM", "CRT", "INRGLOC", "INRGJUD", "NR", "NRINREG", "DINDATA", "CNP", "SEX", "ANUL", "LUNA", "ZIUA",
    "ACTNR", "ACTDATA", "NUME", "PRENUME", "LOC", "JUD", "CETAT", "NATION", "DOMLOC", "ADRESA", "DOMJUD",
    "DECDATA", "DECLOC", "DECJUD", "CAUZA", "TNUME", "TPRENUME", "MNUME", "MPRENUME", "BISERIA", "BINR", "LIVRET"};

// Placeholders are numbered, so columns A and B of table T give INSERT INTO T (A, B) VALUES (?1,
// ?2).
std::string insertSql(const std::string& table, const std::vector<std::string>& columns) {
    std::string sql = "INSERT INTO " + table + " (";
    std::string marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + columns[i];
        marks += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    return sql + ") VALUES (" + marks + ")";
}

}  // namespace

const RegisterLayout& Layout(RegisterKind kind) {
    // Both layouts are built once, on the first call; the marriage mention list has one more text
    // column than the death list, which fill matches by appending an extra empty value.
    static const RegisterLayout marriages{"Casatorie",
                                          "CCAS",
                                          "MentC",
                                          "CASATORIE",
                                          marriageActColumns(),
                                          kCertificateColumns,
                                          {"CRT", "IDMENT", "MDATA", "MENTIUNE1", "MENTIUNE2", "MENTIUNE3"},
                                          kScanColumns};
    static const RegisterLayout deaths{"Decese",
                                       "CDEC",
                                       "MentD",
                                       "DECES",
                                       kDeathActColumns,
                                       kCertificateColumns,
                                       {"CRT", "IDMENT", "MDATA", "MENTIUNE1", "MENTIUNE2"},
                                       kScanColumns};
    // Any kind other than Marriages gets the death layout.
    return kind == RegisterKind::Marriages ? marriages : deaths;
}

// Deaths add one to the seed so both registers built from one seed draw different values; perYear_
// rounds up, so 1001 acts give 21 per year and the last year is only partly filled.
SyntheticRegister::SyntheticRegister(RegisterKind kind, std::size_t count, std::uint64_t seed)
    : kind_(kind), count_(count), seed_(seed + (kind == RegisterKind::Deaths ? 1 : 0)),
      perYear_((count + kYears - 1) / kYears) {}

// Index 0 gives CRT 2 for marriages and 3 for deaths; index 1 gives 5 and 6.
std::int64_t SyntheticRegister::crt(std::size_t index) const {
    // Marriages on the CRTs 3k+2, deaths on 3k+3 (births keep the others).
    return std::int64_t(index) * 3 + (kind_ == RegisterKind::Marriages ? 2 : 3);
}

// With 20 acts per year, index 45 falls in 1977.
int SyntheticRegister::year(std::size_t index) const { return kFirstYear + int(index / perYear_); }

void SyntheticRegister::fill(std::size_t index, GeneratedRows& out) const {
    // The generator depends only on the seed and the index, so fill(i) returns the same rows
    // whatever order the indexes are filled in.
    Rng r(seed_ ^ (std::uint64_t(index) * 0xD1B54A32D192ED03ULL));
    const int y = year(index);
    // k is the act's position inside its year and drives both the date and the yearly number.
    const std::size_t k = index % perYear_;
    const QDate jan1(y, 1, 1);
    // Spreads a year's acts evenly over its days: with 20 per year, k = 10 in a 365-day year is
    // 182 days after 1 January, which is 2 July.
    const QDate actDate = jan1.addDays(qint64(k * std::size_t(jan1.daysInYear()) / perYear_));
    // Act numbers restart at 1 each year.
    const std::int64_t nr = std::int64_t(k) + 1;
    const std::int64_t crtNo = crt(index);
    const Place& office = kPlaces[0];
    // Clears the target first, since the GeneratedRows is reused across calls, then returns an
    // appender bound to it.
    auto act = [&](std::vector<Value>& v) {
        v.clear();
        return [&v](Value x) { v.push_back(std::move(x)); };
    };
    // The office is returned 60% of the time; otherwise any of the twelve places, the office
    // included, is drawn uniformly.
    auto place = [&] { return kPlaces[r.chance(600) ? 0 : r.below(int(std::size(kPlaces)))]; };
    auto address = [&] { return QStringLiteral("%1 nr. %2").arg(QString::fromUtf8(r.pick(kStreets))).arg(r.between(1, 140)); };
    auto surname = [&] { return r.pick(kSurnames); };

    // Values are pushed in marriageActColumns order, because the writers bind them by position.
    if (kind_ == RegisterKind::Marriages) {
        auto put = act(out.act);
        put(number(y - kFirstYear + 1));
        put(number(crtNo));
        put(text(office.locality));
        put(text(office.county));
        // INCHDATA falls 0 to 3 days before the registration date.
        put(date(actDate.addDays(-r.between(0, 3))));
        put(text(office.locality));
        put(text(office.county));
        put(number(nr));
        put(date(actDate));
        // NRDET is "A" for about 0.5% of acts; NRINREG follows as 0.
        put(text(r.chance(5) ? "A" : ""));
        put(number(0));
        // Drawn once because it is the husband's own surname and also each spouse's name after
        // marriage.
        const char* husbandName = surname();
        for (bool man : {false, true}) {  // the wife's block first, as in the table
            // Each spouse is between 19 and 45 years old, counted in 365-day years, on the act
            // date.
            const QDate born = actDate.addDays(-r.between(19 * 365, 45 * 365));
            const Place birth = place();
            const Place home = place();
            // The wife draws her own surname, which can still coincide with the husband's.
            const char* own = man ? husbandName : surname();
            put(text(QString::number(r.between(1, 3000))));
            // The birth act is dated 1 to 20 days after the birth.
            put(date(born.addDays(r.between(1, 20))));
            put(text(personalCode(r, man, born, birth.code)));
            put(text(man ? "MASCULIN" : "FEMININ"));
            put(number(born.year()));
            put(number(born.month()));
            put(number(born.day()));
            put(text(own));
            put(text(man ? r.pick(kMen) : r.pick(kWomen)));
            put(text(birth.locality));
            put(text(birth.county));
            put(text(r.chance(20) ? "MOLDOVENEASCĂ" : "ROMÂNĂ"));
            put(text("ROMÂNĂ"));
            put(text(home.locality));
            put(text(address()));
            put(text(home.county));
            // The father's surname and, two values later, the mother's are both set to the
            // person's own surname.
            put(text(own));
            put(text(r.pick(kMen)));
            put(text(own));
            put(text(r.pick(kWomen)));
            put(text(husbandName));  // the name after marriage: the husband's
        }
    } else {
        auto put = act(out.act);
        // About 52% of the deceased are men.
        const bool man = r.chance(520);
        // Age at death is 30 to 95 years, counted in 365-day years.
        const QDate born = actDate.addDays(-r.between(30 * 365, 95 * 365));
        const Place birth = place();
        const Place home = place();
        const char* own = surname();
        // Values follow kDeathActColumns order: NR, then NRINREG as 0, then DINDATA.
        put(number(y - kFirstYear + 1));
        put(number(crtNo));
        put(text(office.locality));
        put(text(office.county));
        put(number(nr));
        put(number(0));
        put(date(actDate));
        put(text(personalCode(r, man, born, birth.code)));
        put(text(man ? "MASCULIN" : "FEMININ"));
        put(number(born.year()));
        put(number(born.month()));
        put(number(born.day()));
        put(text(QString::number(r.between(1, 3000))));
        put(date(born.addDays(r.between(1, 20))));
        put(text(own));
        put(text(man ? r.pick(kMen) : r.pick(kWomen)));
        put(text(birth.locality));
        put(text(birth.county));
        put(text("ROMÂNĂ"));
        put(text("ROMÂNĂ"));
        put(text(home.locality));
        put(text(address()));
        put(text(home.county));
        // DECDATA is 0 to 3 days before registration, and the death is recorded at the office.
        put(date(actDate.addDays(-r.between(0, 3))));
        put(text(office.locality));
        put(text(office.county));
        put(text(r.pick(kCauses)));
        put(text(own));
        put(text(r.pick(kMen)));
        put(text(own));
        put(text(r.pick(kWomen)));
        put(text(r.chance(900) ? "BV" : "XT"));
        put(text(QString::number(r.between(100000, 999999))));
        // LIVRET is filled for about 30% of men and empty for everyone else.
        put(text(man && r.chance(300) ? "NU A PREZENTAT" : ""));
    }

    const char* series = kind_ == RegisterKind::Marriages ? "CA" : "DE";
    // Zero to two certificates; certificate c is dated c times 1 to 900 days after the act, so the
    // first is always on the act date.
    out.certificates.resize(std::size_t(r.below(3)));
    for (std::size_t c = 0; c < out.certificates.size(); ++c)
        out.certificates[c] = {number(crtNo), text(series), number(r.between(100000, 999999)),
                               date(actDate.addDays(qint64(c) * r.between(1, 900)))};
    // About 30% of acts get one or two mentions.
    out.mentions.resize(r.chance(300) ? std::size_t(r.between(1, 2)) : 0);
    for (std::size_t m = 0; m < out.mentions.size(); ++m) {
        auto& v = out.mentions[m];
        // IDMENT is index*2 + m + 1, unique within a register because an act has at most two
        // mentions: index 0 uses 1 and 2, index 1 uses 3 and 4.
        v = {number(crtNo), number(std::int64_t(index) * 2 + std::int64_t(m) + 1),
             date(actDate.addDays(r.between(30, 4000))), text(r.pick(kMentionTexts)), text("")};
        if (kind_ == RegisterKind::Marriages) v.push_back(text(""));
    }
    // About 20% of acts get one scan; CODARH is CRT*2 for marriages (6k+4, even) and CRT*2+1 for
    // deaths (6k+7, odd), so the two registers never share a code.
    out.scans.clear();
    if (r.chance(200))
        out.scans.push_back({number(crtNo * 2 + (kind_ == RegisterKind::Deaths ? 1 : 0)), number(crtNo),
                             text(Layout(kind_).scanWord.c_str()), number(y), text(".jpg")});
}

// Prepares one INSERT per table, then fills and inserts each index in turn, reporting progress
// after each commit; with zero acts no transaction is opened.
double WriteDbaseRegister(const SyntheticRegister& reg, const fs::path& dataDir, const Progress& progress) {
    const auto t0 = Clock::now();
    const RegisterLayout& l = Layout(reg.kind());
    dbase::Database db(dataDir);
    auto acts = db.prepare(insertSql(l.acts, l.actColumns));
    auto certificates = db.prepare(insertSql(l.certificates, l.certificateColumns));
    auto mentions = db.prepare(insertSql(l.mentions, l.mentionColumns));
    auto scans = db.prepare(insertSql("Arhiva", l.scanColumns));
    // Binds a full row, steps once and resets the statement so it can take the next row.
    auto put = [](dbase::Statement& s, const std::vector<Value>& values) {
        s.bindAll(values);
        s.next();
        s.reset();
    };
    constexpr std::size_t kBatch = 10000;
    GeneratedRows g;
    for (std::size_t i = 0; i < reg.count(); ++i) {
        // Each BEGIN at a multiple of kBatch is paired with the COMMIT below; 25000 acts commit
        // after 10000, 20000 and 25000.
        if (i % kBatch == 0) db.exec("BEGIN");
        reg.fill(i, g);
        put(acts, g.act);
        for (const auto& c : g.certificates) put(certificates, c);
        for (const auto& m : g.mentions) put(mentions, m);
        for (const auto& s : g.scans) put(scans, s);
        if ((i + 1) % kBatch == 0 || i + 1 == reg.count()) {
            db.exec("COMMIT");
            if (progress) progress(i + 1);
        }
    }
    return secondsSince(t0);
}

namespace {

// Owns the connection and closes it on scope exit, including when check throws; check treats OK,
// DONE and ROW as success and throws with the SQLite message otherwise.
struct NativeDb {
    sqlite3* db = nullptr;
    ~NativeDb() { sqlite3_close(db); }
    void check(int rc, std::string_view what) const {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
    }
    void exec(const std::string& sql) const { check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), sql); }
};

// Finalizes its statement when it goes out of scope, so early throws do not leave statements open.
struct NativeStmt {
    sqlite3_stmt* s = nullptr;
    ~NativeStmt() { sqlite3_finalize(s); }
};

// Column types as the engine presents them: N fields as integers, the rest as text.
bool isNumberColumn(const std::string& name) {
    for (const char* n : {"VOLUM", "CRT", "NR", "NRINREG", "CERTIFNR", "IDMENT", "CODARH", "ANUL", "LUNA", "ZIUA",
                          "FANUL", "FLUNA", "FZIUA", "MANUL", "MLUNA", "MZIUA"})
        if (name == n) return true;
    return false;
}

// IF NOT EXISTS keeps a table that is already in the file.
std::string createSql(const std::string& table, const std::vector<std::string>& columns) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + table + " (";
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + columns[i] + (isNumberColumn(columns[i]) ? " INTEGER" : " TEXT");
    return sql + ")";
}

}  // namespace

// Creates the parent directory if needed, then the tables, then one prepared INSERT per table;
// every act is inserted in a single transaction and the indexes are built only after the commit.
double WriteNativeRegister(const SyntheticRegister& reg, const fs::path& dbFile, const Progress& progress) {
    const auto t0 = Clock::now();
    if (dbFile.has_parent_path()) fs::create_directories(dbFile.parent_path());
    const RegisterLayout& l = Layout(reg.kind());
    NativeDb n;
    // Failure to open throws; the NativeDb destructor still closes whatever handle was set.
    if (sqlite3_open_v2(dbFile.c_str(), &n.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + dbFile.string());
    n.exec(createSql(l.acts, l.actColumns));
    n.exec(createSql(l.certificates, l.certificateColumns));
    n.exec(createSql(l.mentions, l.mentionColumns));
    n.exec(createSql("Arhiva", l.scanColumns));
    NativeStmt acts, certificates, mentions, scans;
    auto prepare = [&](NativeStmt& st, const std::string& table, const std::vector<std::string>& columns) {
        const std::string sql = insertSql(table, columns);
        n.check(sqlite3_prepare_v2(n.db, sql.c_str(), -1, &st.s, nullptr), sql);
    };
    prepare(acts, l.acts, l.actColumns);
    prepare(certificates, l.certificates, l.certificateColumns);
    prepare(mentions, l.mentions, l.mentionColumns);
    prepare(scans, "Arhiva", l.scanColumns);
    auto put = [&](NativeStmt& st, const std::vector<Value>& values) {
        // Parameters are 1-based, so value i binds to ?i+1 as numbered by insertSql.
        for (std::size_t i = 0; i < values.size(); ++i) orvelin::bench::BindValue(st.s, static_cast<int>(i + 1), values[i]);
        n.check(sqlite3_step(st.s), "insert");
        sqlite3_reset(st.s);
    };
    n.exec("BEGIN");
    GeneratedRows g;
    for (std::size_t i = 0; i < reg.count(); ++i) {
        reg.fill(i, g);
        put(acts, g.act);
        for (const auto& c : g.certificates) put(certificates, c);
        for (const auto& m : g.mentions) put(mentions, m);
        for (const auto& s : g.scans) put(scans, s);
        // Progress is reported only at multiples of 10000, so 25000 acts report 10000 and 20000
        // but not the final count.
        if (progress && (i + 1) % 10000 == 0) progress(i + 1);
    }
    n.exec("COMMIT");
    const std::string& a = l.acts;
    n.exec("CREATE INDEX " + a + "_CRT ON " + a + " (CRT)");
    n.exec("CREATE INDEX " + a + "_ORDER ON " + a + " (DINDATA, NR, CRT)");
    // Marriage acts get one name index per spouse; death acts get a single NUME, PRENUME index.
    if (reg.kind() == RegisterKind::Marriages) {
        n.exec("CREATE INDEX " + a + "_M ON " + a + " (MNUME, MPRENUME)");
        n.exec("CREATE INDEX " + a + "_F ON " + a + " (FNUME, FPRENUME)");
    } else {
        n.exec("CREATE INDEX " + a + "_NAME ON " + a + " (NUME, PRENUME)");
    }
    n.exec("CREATE INDEX " + l.certificates + "_CRT ON " + l.certificates + " (CRT)");
    n.exec("CREATE INDEX " + l.mentions + "_CRT ON " + l.mentions + " (CRT)");
    // Only Arhiva_CRT is created conditionally; the other CREATE INDEX statements throw if the
    // index already exists.
    n.exec("CREATE INDEX IF NOT EXISTS Arhiva_CRT ON Arhiva (CRT)");
    return secondsSince(t0);
}

}  // namespace orvelin::bench
