/*
 * Builds a repeatable synthetic birth register and writes it either into the office's three dBase
 * tables or into a plain SQLite file. Register::fill turns an act index into an act row, a
 * certificate row and a mention row, using an Rng seeded only from the register seed and that
 * index, so any act can be rebuilt alone while the draws inside one act follow a fixed order.
 * Names, streets and places come either from the small weighted lists of one town or from
 * rank-weighted wide lists built from stems and endings, selected through a Choices table of
 * function pointers. Dates are kept as day numbers and printed as ISO or dotted text, and personal
 * codes are assembled digit by digit around the office's own control digit. writeDbaseRegister
 * creates the tables with the office's creators, checks their layouts against this file's, and
 * inserts every act in one transaction; writeNativeRegister loads the same rows into SQLite and
 * then indexes the child tables.
 */
#include "generator.h"
#include "bench_support.h"

#include "core/cnp.h"
#include "core/tables.h"
#include "dbase/sql.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace orvelin::bench {

using dbase::FieldDef;
using dbase::Value;

namespace {

// ---------------------------------------------------------------------------
// Layouts. Column order is the tables' physical order; the enums below index
// the value vectors and must follow it.

enum ActColumn : int {
    // Each enumerator is an index into GeneratedAct::act; its position must equal the field's
    // position in makeActFields.
    VOLUM, CRT, INRGLOC, INRGJUD, NR, NRDET, NRINREG, DINDATA,
    CNUME, CPRENUME, CCNP, CSEX, CANUL, CLUNA, CZIUA, CCETAT, CNATION,
    CLOC, CJUD, CTARA, CMENTIUNE,
    TNUME,  // father's block of kParentFields columns, then the mother's
    // The mother's block starts exactly one parent block after the father's; the static_assert
    // below ties this 15 to kParentFields.
    MNUME = TNUME + 15,
    // The tail columns follow the mother's block in the same order as the `tail` list in
    // makeActFields.
    NUMEANTM = MNUME + 15, NUMEANTT, BICI, CAZ, DJUD, DLOC, DSTR, DNR, DLITERA,
    DBL, DSC, DET, DAP, DCNP, DNUME, DPRENUME, CCNR, CCDATA, CCLOC,
    // The number of act columns, compared with the built layout.
    kActColumns
};

// Offsets inside a parent's block.
enum ParentColumn : int {
    // Added to TNUME or MNUME to address one field of a parent's block; the order must match
    // parentBlock.
    P_NUME, P_PRENUME, P_CNP, P_DATAN, P_TATA, P_MAMA, P_CETAT, P_NATION,
    P_LOC, P_JUD, P_LOC2, P_JUD2, P_STR, P_STRNR, P_TARA,
    kParentFields
};
// Fails the build if a parent block changes size without the offset of MNUME changing with it.
static_assert(MNUME - TNUME == kParentFields);

// Indexes into the certificate and mention rows, in the order of certificateFields and
// mentionFields.
enum CertificateColumn : int { C_CRT, C_CERTIFS, C_CERTIFNR, C_CERTIFDATA, kCertificateColumns };
enum MentionColumn : int { M_CRT, M_IDMENT, M_MDATA, M_MENTIUNE1, M_MENTIUNE2, kMentionColumns };

std::vector<FieldDef> parentBlock(char prefix) {
    // The prefix letter goes before each suffix, so 'T' gives TNUME, TPRENUME and so on.
    auto n = [prefix](const char* rest) { return std::string(1, prefix) + rest; };
    return {dbase::Char(n("NUME"), 32),    dbase::Char(n("PRENUME"), 32),
            dbase::Char(n("CNP"), 13),     dbase::Date(n("DATAN")),
            dbase::Char(n("TATA"), 32),    dbase::Char(n("MAMA"), 32),
            dbase::Char(n("CETAT"), 32),   dbase::Char(n("NATION"), 32),
            dbase::Char(n("LOC"), 60),     dbase::Char(n("JUD"), 32),
            dbase::Char(n("LOC2"), 32),    dbase::Char(n("JUD2"), 32),
            dbase::Char(n("STR"), 32),     dbase::Char(n("STRNR"), 8),
            dbase::Char(n("TARA"), 32)};
}

// Head columns, then the father's and the mother's blocks, then the tail.
std::vector<FieldDef> makeActFields() {
    using dbase::Char;
    using dbase::Date;
    using dbase::Decimal;
    std::vector<FieldDef> f = {
        Decimal("VOLUM", 10),  Decimal("CRT", 10),     Char("INRGLOC", 32), Char("INRGJUD", 32),
        Decimal("NR", 6),      Char("NRDET", 2),       Decimal("NRINREG", 10), Date("DINDATA"),
        Char("CNUME", 32),     Char("CPRENUME", 32),   Char("CCNP", 13),    Char("CSEX", 10),
        Decimal("CANUL", 6),   Decimal("CLUNA", 6),    Decimal("CZIUA", 6), Char("CCETAT", 32),
        Char("CNATION", 32),   Char("CLOC", 60),       Char("CJUD", 60),    Char("CTARA", 32),
        Char("CMENTIUNE", 32)};
    for (char p : {'T', 'M'}) {
        auto block = parentBlock(p);
        f.insert(f.end(), block.begin(), block.end());
    }
    std::vector<FieldDef> tail = {
        Char("NUMEANTM", 32), Char("NUMEANTT", 32), Char("BICI", 16),   Decimal("CAZ", 3),
        Char("DJUD", 32),     Char("DLOC", 32),     Char("DSTR", 32),   Char("DNR", 8),
        Char("DLITERA", 2),   Char("DBL", 16),      Char("DSC", 5),     Char("DET", 3),
        Char("DAP", 6),       Char("DCNP", 13),     Char("DNUME", 32),  Char("DPRENUME", 32),
        Char("CCNR", 16),     Date("CCDATA"),       Char("CCLOC", 32)};
    f.insert(f.end(), tail.begin(), tail.end());
    // Only the count is checked here; names, types and widths are compared with the created file
    // by checkLayout.
    if (f.size() != kActColumns) throw std::logic_error("act layout and column enum disagree");
    return f;
}

// ---------------------------------------------------------------------------
// Randomness: SplitMix64, seeded per act so any act can be rebuilt alone.

std::uint64_t mix(std::uint64_t z) {
    // Besides the Rng, this mix also picks ranks, wide-list counties and street parts, so changing
    // it changes every generated register.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

class Rng {
public:
    // The seed goes through mix before use, so acts whose seeds differ in only a few bits still
    // start far apart.
    explicit Rng(std::uint64_t seed) : state_(mix(seed)) {}
    // Each call adds a fixed step to the state and returns the mix of the new state.
    std::uint64_t next() { return mix(state_ += 0x9E3779B97F4A7C15ULL); }
    // Uniform in [0, n).
    int below(int n) { return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32); }
    // Inclusive at both ends: between(1, 999) is 1 + below(999), so it runs from 1 to 999.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // In tenths of a percent: chance(80) is true for 80 of 1000 outcomes, or 8%.
    bool chance(int percentTimesTen) { return below(1000) < percentTimesTen; }

private:
    std::uint64_t state_;
};

// A list of choices, each repeated by its weight.
class Weighted {
public:
    // Each name is repeated weight times, so a pick is uniform over the pool. In nationalities the
    // weights add to 1000, so ROMÂNĂ comes out 96% of the time.
    Weighted(std::initializer_list<std::pair<const char*, int>> items) {
        for (auto& [name, weight] : items)
            for (int i = 0; i < weight; ++i) pool_.push_back(name);
    }
    // The pointers refer to string literals, so they stay valid for the whole program.
    const char* pick(Rng& r) const { return pool_[static_cast<std::size_t>(r.below(static_cast<int>(pool_.size())))]; }

private:
    std::vector<const char*> pool_;
};

// ---------------------------------------------------------------------------
// Names and places. Surnames and first names are weighted so that about one
// act in ten has a surname starting with POP and one in ten a first name
// starting with ION, as in the office's real searches.

const Weighted& surnames() {
    // The order of entries does not matter for the odds, only their weights.
    static const Weighted w = {
        {"POPESCU", 40}, {"POPA", 25}, {"POP", 18}, {"POPOVICI", 8}, {"POPESCU-RĂDUCANU", 1},
        {"IONESCU", 16}, {"IONIŢĂ", 6}, {"ION", 5}, {"IONAŞCU", 3}, {"IONEL", 1},
        {"DUMITRESCU", 8}, {"STAN", 8}, {"STOICA", 7}, {"GHEORGHE", 7}, {"RUSU", 7},
        {"MUNTEANU", 8}, {"MATEI", 5}, {"CONSTANTIN", 6}, {"ŞERBAN", 5}, {"MOLDOVAN", 6},
        {"LUPU", 5}, {"MARIN", 5}, {"TUDOR", 5}, {"DINU", 4}, {"NISTOR", 5}, {"FLOREA", 6},
        {"ILIE", 5}, {"NEAGU", 4}, {"COSTACHE", 4}, {"OPREA", 5}, {"SÂRBU", 4}, {"BĂLAN", 5},
        {"PĂUN", 3}, {"ŢURCANU", 4}, {"MUREŞAN", 6}, {"RĂDULESCU", 4}, {"ŞTEFĂNESCU", 4},
        {"ENACHE", 4}, {"BARBU", 4}, {"CRISTEA", 3}, {"DRĂGHICI", 3}, {"MIHĂILĂ", 3},
        {"CÂRSTEA", 2}, {"CÎRSTEA", 1}, {"VLAD", 3}, {"ANGHEL", 4}, {"TOMA", 4}, {"NICULESCU", 3},
        {"PETRESCU", 3}, {"MOCANU", 4}, {"BUCUR", 3}, {"CIOBANU", 6}, {"ŢĂRANU", 2},
        {"ŞTEFAN", 3}, {"GHEORGHIU", 3}, {"COMAN", 3}, {"DOBRE", 3}, {"LAZĂR", 4}, {"MIHAI", 4},
        {"ZAHARIA", 2}, {"ROŞU", 3}, {"NEGRU", 2}, {"CHIRIAC", 4}, {"BRATU", 2}, {"VASILE", 4},
        {"ALBU", 3}, {"ONU", 2}, {"MANOLE", 2}, {"BÂRSAN", 2}, {"PĂTRAŞCU", 3}, {"SĂVULESCU", 1},
        {"MĂRGINEANU", 2}, {"BÂRLĂDEANU", 2}, {"HOLBAN", 3}, {"URSU", 4}, {"TĂNASE", 3},
        {"DUMITRU", 5}, {"PREDA", 3}, {"IORDACHE", 3}, {"GROSU", 4}, {"SIMION", 3},
        {"NEACŞU", 2}, {"CHIRIŢĂ", 2}, {"MÎNDRU", 1}, {"CÎMPEANU", 1}, {"ÎNCULEŢ", 1},
        {"HUŢANU", 2}, {"AVĂDANEI", 3}, {"AIRINEI", 2}, {"BEJENARIU", 2}, {"CIUBOTARIU", 3},
        {"COZMA", 3}, {"HRIŢCU", 2}, {"LUCHIAN", 3}, {"MORARU", 4}, {"ROTARU", 4},
        {"ŢÂRDEA", 1}, {"UNGUREANU", 3}, {"VORNICU", 2}, {"ZĂPODEANU", 1}, {"ŞUŞU", 1},
    };
    return w;
}

const Weighted& maleNames() {
    static const Weighted w = {
        {"ION", 16}, {"IONUŢ", 12}, {"IONEL", 7}, {"IONICĂ", 2}, {"IONUŢ-ALEXANDRU", 2},
        {"GHEORGHE", 8}, {"VASILE", 8}, {"CONSTANTIN", 8}, {"MIHAI", 9}, {"ANDREI", 9},
        {"ALEXANDRU", 10}, {"ŞTEFAN", 7}, {"NICOLAE", 6}, {"DUMITRU", 6}, {"FLORIN", 5},
        {"COSMIN", 4}, {"RĂZVAN", 5}, {"BOGDAN", 5}, {"CĂTĂLIN", 5}, {"MARIAN", 4},
        {"TUDOR", 4}, {"DĂNUŢ", 2}, {"GABRIEL", 5}, {"ADRIAN", 5}, {"DANIEL", 5},
        {"IULIAN", 3}, {"OVIDIU", 3}, {"SORIN", 3}, {"PETRU", 3}, {"PAUL", 3},
        {"LUCIAN", 3}, {"CRISTIAN", 5}, {"VALENTIN", 3}, {"MIRCEA", 3}, {"RADU", 4},
        {"VLAD", 3}, {"MATEI", 3}, {"DAVID", 3}, {"LUCA", 2}, {"TEODOR", 2}, {"CĂLIN", 2},
        {"COSTEL", 2}, {"AUREL", 2}, {"TRAIAN", 1}, {"OCTAVIAN", 2}, {"DRAGOŞ", 3},
        {"ŞERBAN", 1}, {"HORAŢIU", 1}, {"VIOREL", 3}, {"LIVIU", 2}, {"EMIL", 2},
        {"ANDREI-ŞTEFAN", 1}, {"MIHAI-CĂTĂLIN", 1}, {"ŢUŢU", 1},
    };
    return w;
}

const Weighted& femaleNames() {
    static const Weighted w = {
        {"MARIA", 14}, {"ELENA", 10}, {"IOANA", 10}, {"ANA", 6}, {"IONELA", 8},
        {"IONIŢA", 2}, {"ANDREEA", 8}, {"ALEXANDRA", 7}, {"CRISTINA", 6}, {"MIHAELA", 6},
        {"GEORGIANA", 4}, {"ŞTEFANIA", 3}, {"LĂCRĂMIOARA", 2}, {"FLORENTINA", 3},
        {"ROXANA", 4}, {"DANIELA", 5}, {"GABRIELA", 5}, {"ALINA", 5}, {"ANCA", 3},
        {"CARMEN", 3}, {"RALUCA", 4}, {"LAURA", 4}, {"IULIA", 4}, {"DIANA", 4}, {"OANA", 4},
        {"IRINA", 3}, {"BIANCA", 3}, {"SOFIA", 3}, {"ANTONIA", 2}, {"ECATERINA", 2},
        {"VIORICA", 3}, {"ILEANA", 2}, {"RODICA", 2}, {"DOINA", 2}, {"GEORGETA", 2},
        {"AURELIA", 1}, {"TEODORA", 2}, {"MĂDĂLINA", 4}, {"LUMINIŢA", 3}, {"FLORICA", 2},
        {"DOMNIŢA", 1}, {"SMARANDA", 1}, {"ILINCA", 1}, {"ZOIŢA", 1}, {"ÎNGERIŢA", 1},
        {"ANA-MARIA", 3}, {"IONELA-ALEXANDRA", 1}, {"MARIA-CĂTĂLINA", 1},
    };
    return w;
}

// `code` supplies two digits of a personal code; `idSeries` is the letter prefix of the identity
// document field BICI.
struct County {
    const char* name;
    int code;          // county code of the personal numeric code
    const char* idSeries;  // letters of identity documents issued there
};

constexpr std::array<County, 42> kCounties = {{
    {"ALBA", 1, "AX"},       {"ARAD", 2, "AR"},         {"ARGEŞ", 3, "AS"},
    {"BACĂU", 4, "XC"},      {"BIHOR", 5, "XH"},        {"BISTRIŢA-NĂSĂUD", 6, "XB"},
    {"BOTOŞANI", 7, "XT"},   {"BRAŞOV", 8, "BV"},       {"BRĂILA", 9, "XR"},
    {"BUZĂU", 10, "XZ"},     {"CARAŞ-SEVERIN", 11, "KS"}, {"CLUJ", 12, "CJ"},
    {"CONSTANŢA", 13, "KT"}, {"COVASNA", 14, "KV"},     {"DÂMBOVIŢA", 15, "DD"},
    {"DOLJ", 16, "DX"},      {"GALAŢI", 17, "GL"},      {"GORJ", 18, "GZ"},
    {"HARGHITA", 19, "HR"},  {"HUNEDOARA", 20, "HD"},   {"IALOMIŢA", 21, "SZ"},
    {"IAŞI", 22, "MX"},      {"ILFOV", 23, "IF"},       {"MARAMUREŞ", 24, "MM"},
    {"MEHEDINŢI", 25, "MH"}, {"MUREŞ", 26, "MS"},       {"NEAMŢ", 27, "NT"},
    {"OLT", 28, "OT"},       {"PRAHOVA", 29, "PH"},     {"SATU MARE", 30, "SM"},
    {"SĂLAJ", 31, "SX"},     {"SIBIU", 32, "SB"},       {"SUCEAVA", 33, "SV"},
    {"TELEORMAN", 34, "TR"}, {"TIMIŞ", 35, "TM"},       {"TULCEA", 36, "TC"},
    {"VASLUI", 37, "VS"},    {"VÂLCEA", 38, "VX"},      {"VRANCEA", 39, "VN"},
    {"MUNICIPIUL BUCUREŞTI", 40, "RT"}, {"CĂLĂRAŞI", 51, "KL"}, {"GIURGIU", 52, "GG"},
}};

// A linear search by exact text: every county named by a Place must be spelled as in kCounties, or
// generation throws logic_error.
const County& county(const char* name) {
    for (const auto& c : kCounties)
        if (std::string_view(c.name) == name) return c;
    throw std::logic_error(std::string("unknown county ") + name);
}

// Holds pointers to text it does not own: literals, or strings in the static list inside
// widePlaceList.
struct Place {
    const char* locality;
    const char* county;
};

// The town hall and the villages around it, where most parents come from.
constexpr const char* kTown = "FĂLTICENI";
// The town's county: it is also the home county for local acts and the county in a guardian's
// code.
constexpr const char* kTownCounty = "SUCEAVA";

// The weights are relative; the town itself, at 120, outweighs any other single place.
const std::vector<std::pair<Place, int>>& places() {
    static const std::vector<std::pair<Place, int>> p = {
        {{"FĂLTICENI", "SUCEAVA"}, 120}, {{"RĂDĂŞENI", "SUCEAVA"}, 12},
        {{"BAIA", "SUCEAVA"}, 10},       {{"BOROAIA", "SUCEAVA"}, 10},
        {{"PREUTEŞTI", "SUCEAVA"}, 8},   {{"HORODNICENI", "SUCEAVA"}, 8},
        {{"VADU MOLDOVEI", "SUCEAVA"}, 7}, {{"DOLHASCA", "SUCEAVA"}, 7},
        {{"FORĂŞTI", "SUCEAVA"}, 6},     {{"CORNU LUNCII", "SUCEAVA"}, 6},
        {{"MĂLINI", "SUCEAVA"}, 6},      {{"SUCEAVA", "SUCEAVA"}, 20},
        {{"GURA HUMORULUI", "SUCEAVA"}, 5}, {{"RÂŞCA", "SUCEAVA"}, 4},
        {{"IAŞI", "IAŞI"}, 8},           {{"PAŞCANI", "IAŞI"}, 8},
        {{"BOTOŞANI", "BOTOŞANI"}, 5},   {{"PIATRA NEAMŢ", "NEAMŢ"}, 5},
        {{"TÂRGU NEAMŢ", "NEAMŢ"}, 5},   {{"BACĂU", "BACĂU"}, 4},
        {{"BUCUREŞTI", "MUNICIPIUL BUCUREŞTI"}, 5}, {{"CLUJ-NAPOCA", "CLUJ"}, 2},
        {{"BRAŞOV", "BRAŞOV"}, 2},       {{"CONSTANŢA", "CONSTANŢA"}, 2},
        {{"TIMIŞOARA", "TIMIŞ"}, 1},     {{"GALAŢI", "GALAŢI"}, 2},
        {{"CRAIOVA", "DOLJ"}, 1},        {{"PLOIEŞTI", "PRAHOVA"}, 1},
        {{"BÂRLAD", "VASLUI"}, 2},       {{"VASLUI", "VASLUI"}, 2},
        {{"RÂMNICU VÂLCEA", "VÂLCEA"}, 1}, {{"FOCŞANI", "VRANCEA"}, 1},
        {{"TÂRGU MUREŞ", "MUREŞ"}, 1},   {{"SIBIU", "SIBIU"}, 1},
        {{"BISTRIŢA", "BISTRIŢA-NĂSĂUD"}, 1}, {{"SFÂNTU GHEORGHE", "COVASNA"}, 1},
        {{"DROBETA-TURNU SEVERIN", "MEHEDINŢI"}, 1}, {{"CĂLĂRAŞI", "CĂLĂRAŞI"}, 1},
        {{"SLOBOZIA", "IALOMIŢA"}, 1},   {{"TÂRGOVIŞTE", "DÂMBOVIŢA"}, 1},
        {{"ZALĂU", "SĂLAJ"}, 1},         {{"BAIA MARE", "MARAMUREŞ"}, 1},
        {{"SATU MARE", "SATU MARE"}, 1}, {{"ORADEA", "BIHOR"}, 1},
        {{"ARAD", "ARAD"}, 1},           {{"PITEŞTI", "ARGEŞ"}, 1},
        {{"BRĂILA", "BRĂILA"}, 1},       {{"BUZĂU", "BUZĂU"}, 1},
        {{"TULCEA", "TULCEA"}, 1},       {{"GIURGIU", "GIURGIU"}, 1},
        {{"ALBA IULIA", "ALBA"}, 1},     {{"DEVA", "HUNEDOARA"}, 1},
        {{"TÂRGU JIU", "GORJ"}, 1},      {{"SLATINA", "OLT"}, 1},
        {{"ALEXANDRIA", "TELEORMAN"}, 1}, {{"MIERCUREA CIUC", "HARGHITA"}, 1},
        {{"REŞIŢA", "CARAŞ-SEVERIN"}, 1}, {{"BUFTEA", "ILFOV"}, 1},
    };
    return p;
}

const Place& pickPlace(Rng& r) {
    // Built once: each entry points into the static places() list, which never changes afterwards,
    // so the pointers stay valid.
    static const std::vector<const Place*> pool = [] {
        std::vector<const Place*> v;
        for (const auto& [place, weight] : places())
            for (int i = 0; i < weight; ++i) v.push_back(&place);
        return v;
    }();
    return *pool[static_cast<std::size_t>(r.below(static_cast<int>(pool.size())))];
}

const Weighted& streets() {
    static const Weighted w = {
        {"STR. REPUBLICII", 6}, {"STR. ION CREANGĂ", 4}, {"STR. MIHAI EMINESCU", 5},
        {"STR. ŞTEFAN CEL MARE", 6}, {"STR. TUDOR VLADIMIRESCU", 3},
        {"STR. NICOLAE BĂLCESCU", 3}, {"STR. 1 DECEMBRIE 1918", 3}, {"STR. LIBERTĂŢII", 3},
        {"STR. PLOPILOR", 2}, {"STR. GRĂDINIŢEI", 2}, {"STR. PRIMĂVERII", 2},
        {"ALEEA TEILOR", 2}, {"STR. BELCIUG", 2}, {"STR. SUCEVEI", 3}, {"STR. ARMONIEI", 1},
        {"STR. NICU GANE", 2}, {"STR. ION TIRIAC", 1}, {"STR. OBORULUI", 1},
        {"STR. MATEI MILLO", 1}, {"STR. PĂCII", 1}, {"SAT ŞOLDĂNEŞTI", 2}, {"SAT ŢARNA MARE", 1},
        {"SAT BUNEŞTI", 2}, {"SAT ÎNTRE PÂRAIE", 1},
    };
    return w;
}

// The six weights add to exactly 1000.
const Weighted& nationalities() {
    static const Weighted w = {{"ROMÂNĂ", 960}, {"UCRAINEANĂ", 12}, {"RROMĂ", 14},
                               {"LIPOVEANĂ", 6}, {"MAGHIARĂ", 4}, {"GERMANĂ", 4}};
    return w;
}

struct Foreign {
    const char* citizenship;
    const char* country;
    const char* town;
};
// Used when a parent is foreign (chance(15), or 1.5%); that parent gets citizenship, town and
// country from one entry, and no personal code.
constexpr std::array<Foreign, 4> kForeign = {{
    {"MOLDOVENEASCĂ", "REPUBLICA MOLDOVA", "CHIŞINĂU"},
    {"UCRAINEANĂ", "UCRAINA", "CERNĂUŢI"},
    {"ITALIANĂ", "ITALIA", "TORINO"},
    {"TURCĂ", "TURCIA", "ISTANBUL"},
}};

// ---------------------------------------------------------------------------
// Wide lists: the names and places of a large office's archive, thousands of
// surnames and localities, each drawn with the weight of its rank (a few common,
// most rare). Built once from stems and endings, the same in every run.

// Indices 0..n-1 weighted by rank: the k-th (in an order of their own) weighs 1/(k+8).
class Ranks {
public:
    // Index k gets the rank r = mix(k ^ 0x5EED) % n and weighs 1/(r + 8); distinct indices may
    // share a rank. The +8 flattens the head: rank 0 weighs 1/8 and rank 8 weighs 1/16. Prefix
    // sums are stored so a pick is a binary search.
    explicit Ranks(std::size_t n) {
        double total = 0;
        for (std::size_t k = 0; k < n; ++k) {
            total += 1.0 / double(mix(k ^ 0x5EEDULL) % n + 8);
            cumulative_.push_back(total);
        }
    }
    std::size_t pick(Rng& r) const {
        // A uniform point in [0, total) in steps of 2^-30. For cumulative sums 0.125, 0.225 and
        // 0.308, the point 0.2 lands at index 1, the first sum above it.
        const double at = cumulative_.back() * double(r.below(1 << 30)) / double(1 << 30);
        const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), at);
        // Clamps to the last index in case rounding puts the point at or past the final sum.
        return std::min<std::size_t>(std::size_t(it - cumulative_.begin()), cumulative_.size() - 1);
    }

private:
    std::vector<double> cumulative_;
};

// Texts drawn by rank.
class Ranked {
public:
    // ranks_ is built from items_.size(); this works only because items_ is declared, and
    // therefore initialized, before ranks_.
    explicit Ranked(std::vector<std::string> items) : items_(std::move(items)), ranks_(items_.size()) {}
    // Points into items_, which lives in a static and so stays valid.
    const char* pick(Rng& r) const { return items_[ranks_.pick(r)].c_str(); }
    std::size_t size() const { return items_.size(); }
    const std::string& operator[](std::size_t i) const { return items_[i]; }

private:
    std::vector<std::string> items_;
    Ranks ranks_;
};

// Stem-major: all endings of the first stem come first. Each stem is paired with each ending, with
// no deduplication.
std::vector<std::string> joined(std::initializer_list<const char*> stems, std::initializer_list<const char*> endings) {
    std::vector<std::string> out;
    for (const char* s : stems)
        for (const char* e : endings) out.push_back(std::string(s) + e);
    return out;
}

// Every stem with each of the 20 endings; a text that appears twice is simply drawn at both of its
// positions.
const Ranked& wideSurnames() {
    static const Ranked w(joined(
        {"POP", "ION", "DUMITR", "STAN", "STOIC", "GHEORGH", "RUS", "MUNTEAN", "MATE", "CONSTANTIN", "ŞERB",
         "MOLDOV", "LUP", "MARIN", "TUDOR", "DIN", "NISTOR", "FLORE", "ILI", "NEAG", "COSTACH", "OPR", "SÂRB", "BĂL",
         "PĂUN", "ŢURC", "MUREŞ", "RĂDUL", "ŞTEFĂN", "ENACH", "BARB", "CRIST", "DRĂGH", "MIHĂIL", "CÂRST", "VLAD",
         "ANGHEL", "TOM", "NICUL", "PETR", "MOC", "BUCUR", "CIOB", "ŢĂR", "COM", "DOBR", "LAZĂR", "MIH", "ZAHAR",
         "ROŞ", "NEGR", "CHIRI", "BRAT", "VASIL", "ALB", "MANOL", "BÂRS", "PĂTRAŞC", "SĂVUL", "MĂRGIN", "BÂRLĂD",
         "HOLB", "URS", "TĂNAS", "PRED", "IORDACH", "GROS", "SIMION", "NEACŞ", "MÎNDR", "CÎMP", "HUŢ", "AVĂD",
         "AIRIN", "BEJEN", "CIUBOT", "COZM", "HRIŢC", "LUCHI", "MOR", "ROT", "UNGUR", "VORNIC", "ZĂPOD", "ANDRON",
         "APOSTOL", "ARDELE", "BĂDĂR", "BOGD", "BOTEZ", "BUZ", "CĂLIN", "CHIŢ", "CIOC", "CIORN", "CONDR", "COSM",
         "CREŢ", "DAMIAN", "DAVID", "DOBRIN", "DRAGOMIR", "FILIP", "FRUNZ", "GAVRIL", "GRIGOR", "HAGI", "IACOB",
         "IFTIM", "IGNAT", "JITAR", "LEONT", "MACOVE", "MAFTE", "MANE", "MOŢ", "NĂSTAS", "OLAR", "PAVEL", "PINT",
         "PLEŞ", "RAŢ", "SAV", "SCRIPC", "SPIRIDON", "SURD", "ŞOLDAN", "TEOD", "TIMOFT", "TOFAN", "TRIF", "URSACH",
         "VÂLC", "VOIC", "ZAMFIR", "AGAPI", "BALAN", "CAZAC", "DASCĂL", "ERHAN", "FĂRCAŞ", "GOLB", "HERGHELEGI"},
        {"ESCU", "EANU", "A", "U", "UC", "IUC", "AŞ", "OVICI", "UŢ", "ACHE", "ARU", "ARIU", "EI", "ILĂ", "IŢĂ", "AN",
         "ENCO", "ICĂ", "OIU", "ANU"}));
    return w;
}

std::vector<std::string> firstNames(bool male) {
    std::vector<std::string> base = male
        ? std::vector<std::string>{
              "ION", "IONUŢ", "IONEL", "GHEORGHE", "VASILE", "CONSTANTIN", "MIHAI", "ANDREI", "ALEXANDRU", "ŞTEFAN",
              "NICOLAE", "DUMITRU", "FLORIN", "COSMIN", "RĂZVAN", "BOGDAN", "CĂTĂLIN", "MARIAN", "TUDOR", "DĂNUŢ",
              "GABRIEL", "ADRIAN", "DANIEL", "IULIAN", "OVIDIU", "SORIN", "PETRU", "PAUL", "LUCIAN", "CRISTIAN",
              "VALENTIN", "MIRCEA", "RADU", "VLAD", "MATEI", "DAVID", "LUCA", "TEODOR", "CĂLIN", "COSTEL", "AUREL",
              "TRAIAN", "OCTAVIAN", "DRAGOŞ", "ŞERBAN", "HORAŢIU", "VIOREL", "LIVIU", "EMIL", "EUGEN", "SEBASTIAN",
              "DARIUS", "ROBERT", "MARIUS", "SILVIU", "NICUŞOR", "GRIGORE", "IACOB", "ILIE", "TOADER", "VIRGIL",
              "ZAHARIA", "LAURENŢIU", "CORNELIU", "DORIN", "DOREL", "FLORENTIN", "GELU", "HORIA", "IOSIF", "LEONARD",
              "MIHĂIŢĂ", "NARCIS", "PETRICĂ", "REMUS", "SANDU", "TIBERIU", "VALERIU", "VICTOR", "ARMAND", "ANTONIO",
              "BENIAMIN", "CEZAR", "DENIS", "EDUARD", "FABIAN", "IANIS", "ERIC", "RARES", "SABIN", "TEOFIL"}
        : std::vector<std::string>{
              "MARIA", "ELENA", "IOANA", "ANA", "IONELA", "ANDREEA", "ALEXANDRA", "CRISTINA", "MIHAELA", "GEORGIANA",
              "ŞTEFANIA", "LĂCRĂMIOARA", "FLORENTINA", "ROXANA", "DANIELA", "GABRIELA", "ALINA", "ANCA", "CARMEN",
              "RALUCA", "LAURA", "IULIA", "DIANA", "OANA", "IRINA", "BIANCA", "SOFIA", "ANTONIA", "ECATERINA",
              "VIORICA", "ILEANA", "RODICA", "DOINA", "GEORGETA", "AURELIA", "TEODORA", "MĂDĂLINA", "LUMINIŢA",
              "FLORICA", "DOMNIŢA", "SMARANDA", "ILINCA", "ZOIŢA", "PARASCHIVA", "VERONICA", "LILIANA", "CORINA",
              "SIMONA", "ADRIANA", "NICOLETA", "CLAUDIA", "DELIA", "EMILIA", "FELICIA", "GINA", "LORENA", "MIRELA",
              "NARCISA", "PETRONELA", "SORINA", "TATIANA", "VALENTINA", "ZAMFIRA", "AMALIA", "BEATRICE", "CAMELIA",
              "DENISA", "EUGENIA", "LARISA", "MELANIA", "OTILIA", "PAULA", "RUXANDRA", "SABINA", "SILVIA", "TEREZA",
              "VIOLETA", "ADELINA", "ALESIA", "ARIANA", "CASIANA", "DARIA", "ERIKA", "IASMINA", "IZABELA", "NATALIA",
              "PATRICIA", "REBECA", "SARA", "XENIA"};
    // Doubles join base[i] for i = 0, 3, 6, … with base[j] for j = 1, 8, 15, …, skipping i == j
    // (as at 15). For the men, i=0 and j=1 give "ION-IONUŢ".
    std::vector<std::string> out = base;
    // Double first names, as many children get.
    for (std::size_t i = 0; i < base.size(); i += 3)
        for (std::size_t j = 1; j < base.size(); j += 7)
            if (i != j) out.push_back(base[i] + "-" + base[j]);
    return out;
}

const Ranked& wideNames(bool male) {
    // Both lists are built on the first call, whichever sex is asked for.
    static const Ranked m(firstNames(true)), f(firstNames(false));
    return male ? m : f;
}

// Localities: a few thousand villages and towns over the counties.
const std::vector<Place>& widePlaceList() {
    static const std::vector<std::string> names = [] {
        // Every one of the 50 stems with each of the 10 endings, followed by four prefixes, each
        // paired with sixteen words.
        std::vector<std::string> v = joined(
            {"BUN", "RĂDĂŞ", "FOR", "HORODNIC", "PREUT", "DOLH", "BOGD", "MĂLIN", "STRO", "ŢIBĂN", "CORL", "DRĂG",
             "BĂLĂC", "CÂMP", "VLĂD", "ROM", "SLĂT", "POIAN", "LUNC", "VĂLEN", "DOBR", "MĂGUR", "PĂLT", "ULM", "FRASIN",
             "GOR", "TEI", "CIR", "NUC", "PLOP", "SALC", "BRĂD", "STEJ", "TRESTI", "VIŞIN", "COJOC", "ARM", "CIOC",
             "GHERM", "MOTOC", "HÂRL", "ŞOLD", "ŢIGĂN", "COŞUL", "BUDE", "RĂDUC", "FĂLC", "TÂRG", "IZVOR", "PIETR"},
            {"EŞTI", "ENI", "ANI", "IŞTE", "OAIA", "ĂUŢI", "UŞA", "ENII NOI", "EŞTII DE SUS", "EŞTII DE JOS"});
        for (const char* w : {"VALEA ", "DEALU ", "SATU ", "PÂRÂU "})
            for (const char* x : {"MARE", "MIC", "NOU", "VECHI", "LUNG", "SEC", "RECE", "ADÂNC", "ARSULUI", "MORII",
                                  "POPII", "LUPULUI", "URSULUI", "CORBULUI", "SATULUI", "BISERICII"})
                v.push_back(std::string(w) + x);
        return v;
    }();
    static const std::vector<Place> places = [] {
        std::vector<Place> v;
        for (std::size_t i = 0; i < names.size(); ++i)
            v.push_back({names[i].c_str(), kCounties[mix(i) % kCounties.size()].name});
        return v;
    }();
    return places;
}

const Place& pickWidePlace(Rng& r) {
    // A rank weighting of its own over the locality list, independent of the other Ranked lists.
    static const Ranks ranks(widePlaceList().size());
    return widePlaceList()[ranks.pick(r)];
}

const Ranked& wideStreets() {
    static const Ranked w([] {
        std::vector<std::string> v;
        const auto& people = wideSurnames();
        const auto& men = wideNames(true);
        // 5 kinds × 400 entries makes 2000 streets. A man's name chosen by mix(i) is paired with a
        // surname chosen by mix(~i), so the two parts vary independently.
        for (const char* kind : {"STR. ", "ALEEA ", "BD. ", "CALEA ", "INTRAREA "})
            for (std::size_t i = 0; i < 400; ++i) {
                std::string street = std::string(kind) + men[mix(i) % men.size()] + " " + people[mix(~i) % people.size()];
                // The size is counted in bytes, so letters with diacritics count twice toward the
                // 32.
                if (street.size() > 32) street = std::string(kind) + people[mix(~i) % people.size()];  // the field's width
                v.push_back(std::move(street));
            }
        return v;
    }());
    return w;
}

// Where the names and places of an act are drawn from.
struct Choices {
    // Plain function pointers: the lambdas in choicesFor capture nothing and so convert to them.
    const char* (*surname)(Rng&);
    const char* (*name)(Rng&, bool male);
    const Place& (*place)(Rng&);
    const char* (*street)(Rng&);
};

// Any variety other than Wide gets the office lists.
const Choices& choicesFor(Variety variety) {
    static const Choices office{[](Rng& r) { return surnames().pick(r); },
                                [](Rng& r, bool male) { return (male ? maleNames() : femaleNames()).pick(r); },
                                pickPlace, [](Rng& r) { return streets().pick(r); }};
    static const Choices wide{[](Rng& r) { return wideSurnames().pick(r); },
                              [](Rng& r, bool male) { return wideNames(male).pick(r); }, pickWidePlace,
                              [](Rng& r) { return wideStreets().pick(r); }};
    return variety == Variety::Wide ? wide : office;
}

// ---------------------------------------------------------------------------
// Dates as day numbers since 1970-01-01 (proleptic Gregorian).

struct Ymd {
    int y, m, d;
};

int daysFromCivil(int y, int m, int d) {
    // January and February are counted as months 11 and 12 of the year before, so a leap day falls
    // at the end of the counted year. Trace for 1970-01-01: y=1969, era=4, yoe=369, doy=306,
    // doe=135080, result 584388+135080−719468 = 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil. Day 0 gives doe=135080, yoe=369, doy=306, mp=10, d=1, m=1, year
// 369+1600+1 = 1970.
Ymd civilFromDays(int z) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp + (mp < 10 ? 3 : -9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

// Appends `value` as exactly `width` decimal digits.
void appendDigits(std::string& out, int value, int width) {
    char buf[12];
    // Fills from the right, so digits above the width are dropped: (2024, 2) gives "24" and (7, 2)
    // gives "07". The buffer allows at most 12 digits.
    for (int i = width - 1; i >= 0; --i, value /= 10) buf[i] = static_cast<char>('0' + value % 10);
    out.append(buf, static_cast<std::size_t>(width));
}

std::string isoDate(int days) {
    const Ymd t = civilFromDays(days);
    std::string s;
    s.reserve(10);
    appendDigits(s, t.y, 4);
    s += '-';
    appendDigits(s, t.m, 2);
    s += '-';
    appendDigits(s, t.d, 2);
    return s;
}

std::string dottedDate(int days) {
    const Ymd t = civilFromDays(days);
    std::string s;
    s.reserve(10);
    appendDigits(s, t.d, 2);
    s += '.';
    appendDigits(s, t.m, 2);
    s += '.';
    appendDigits(s, t.y, 4);
    return s;
}

constexpr int kFirstYear = 1975;
constexpr int kYears = 50;  // up to 2024: the archive holds the years before the last move
// Day number of 2024-12-31; mention dates and the dates derived from them are clamped to it.
const int kLastDay = daysFromCivil(kFirstYear + kYears - 1, 12, 31);

// ---------------------------------------------------------------------------

std::string makeCnp(Rng& r, bool male, int birthDay, int countyCode) {
    const Ymd b = civilFromDays(birthDay);
    // The first digit is 1 or 2 for births before 2000 and 5 or 6 from 2000 on. For example, a boy
    // born 1985-03-07 in county 33 with serial 42 gives "185030733042", followed by the control
    // digit.
    const int sexDigit = b.y < 2000 ? (male ? 1 : 2) : (male ? 5 : 6);
    std::string cnp;
    cnp.reserve(13);
    appendDigits(cnp, sexDigit, 1);
    appendDigits(cnp, b.y % 100, 2);
    appendDigits(cnp, b.m, 2);
    appendDigits(cnp, b.d, 2);
    appendDigits(cnp, countyCode, 2);
    appendDigits(cnp, r.between(1, 999), 3);
    // The control digit is computed over the first 12 characters only and appended as the
    // thirteenth.
    cnp.push_back(static_cast<char>('0' + orvelin::cnp::CifraControl(QString::fromLatin1(cnp.data(), 12))));
    return cnp;
}

std::size_t codePoints(std::string_view s) {
    std::size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Ă", two bytes,
    // counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The byte offset where code point `n` starts (or the end).
std::size_t offsetOfCodePoint(std::string_view s, std::size_t n) {
    // For example, on "ŞA" code point 1 starts at byte 2; an n past the end gives the string's
    // size.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == n) return i;
            ++seen;
        }
    }
    return s.size();
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The text of one mention: 150 to 254 characters, or 255 to 508 for the long
// ones that run on into the second piece.
std::string mentionText(Rng& r, const Choices& c, int actDay, bool male, const std::string& surname) {
    // The place and the date are drawn first; the date falls 6000 to 12000 days after the act, but
    // never after kLastDay.
    const Place& where = c.place(r);
    const int when = std::min(kLastDay, actDay + r.between(6000, 12000));
    const char* ending = male ? "" : "ă";
    std::string text;
    switch (r.below(6)) {
    case 0:
        text = std::string("Încheiat căsătorie cu ") + c.surname(r) + " " + c.name(r, !male) +
               " conform actului de căsătorie nr. " + std::to_string(r.between(1, 900)) + " din " +
               dottedDate(when) + ", înregistrat la Primăria " + where.locality + ", judeţul " +
               where.county + ". Numele după căsătorie: " + (male ? surname : c.surname(r)) + ".";
        break;
    case 1:
        text = std::string("Desfăcut căsătoria prin sentinţa civilă nr. ") +
               std::to_string(r.between(100, 9000)) + "/" +
               std::to_string(civilFromDays(when).y) + " a Judecătoriei Fălticeni, rămasă definitivă la data de " +
               dottedDate(when) + "; revine la numele de " + surname + ".";
        break;
    case 2:
        text = std::string("Decedat") + ending + " conform actului de deces nr. " +
               std::to_string(r.between(1, 700)) + " din " + dottedDate(when) +
               ", înregistrat la Primăria " + where.locality + ", judeţul " + where.county + ".";
        break;
    case 3:
        text = std::string("Prin sentinţa civilă nr. ") + std::to_string(r.between(100, 9000)) + "/" +
               std::to_string(civilFromDays(when).y) +
               " a Judecătoriei Fălticeni s-a stabilit paternitatea copilului faţă de " +
               c.surname(r) + " " + c.name(r, true) + "; copilul va purta numele " + surname + ".";
        break;
    case 4:
        text = std::string("Rectificat la rubrica 'prenumele mamei' din '") + c.name(r, false) +
               "' în '" + c.name(r, false) + "' conform dispoziţiei primarului nr. " +
               std::to_string(r.between(1, 400)) + " din " + dottedDate(when) + ".";
        break;
    default:
        text = std::string("Eliberat certificat de naştere duplicat la cererea titularului, conform ") +
               "dovezii de pierdere nr. " + std::to_string(r.between(1, 5000)) + " din " +
               dottedDate(when) + ".";
        break;
    }
    // Most mentions fit the first piece; a long one runs on into the second.
    const std::size_t length = r.chance(400) ? static_cast<std::size_t>(r.between(255, 508))
                                             : static_cast<std::size_t>(r.between(150, 254));
    // Filler sentences are appended until the text has at least `length` code points. A template
    // already longer than `length` gets no filler and is cut like any other text.
    std::size_t have = codePoints(text);
    while (have < length) {
        const Place& p = c.place(r);
        const std::string n = std::to_string(r.between(1, 9999));
        std::string more;
        switch (r.below(5)) {
        case 0: more = std::string(" Comunicare trimisă la Primăria ") + p.locality + " sub nr. " + n + "."; break;
        case 1: more = " Menţiune operată de ofiţerul de stare civilă delegat, în baza documentelor depuse la dosar."; break;
        case 2: more = std::string(" Exemplarul al II-lea a fost comunicat Consiliului Judeţean ") + p.county + ", nr. " + n + "."; break;
        case 3: more = " S-a eliberat certificat nou, cel vechi fiind reţinut şi anulat."; break;
        default: more = " Dosarul nr. " + n + " se păstrează în arhiva serviciului de stare civilă."; break;
        }
        have += codePoints(more);
        text += more;
    }
    // The cut is made at a code point boundary, so no UTF-8 sequence is ever split.
    text.resize(offsetOfCodePoint(text, length));
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------

const std::vector<FieldDef>& actFields() {
    // Built once and checked by makeActFields on that first call.
    static const std::vector<FieldDef> f = makeActFields();
    return f;
}

const std::vector<FieldDef>& certificateFields() {
    static const std::vector<FieldDef> f = {dbase::Decimal("CRT", 10), dbase::Char("CERTIFS", 5),
                                            dbase::Decimal("CERTIFNR", 10), dbase::Date("CERTIFDATA")};
    return f;
}

const std::vector<FieldDef>& mentionFields() {
    // Each mention piece holds 254 characters, which is why fill splits the text at code point
    // 254.
    static const std::vector<FieldDef> f = {dbase::Decimal("CRT", 10), dbase::Decimal("IDMENT", 10),
                                            dbase::Date("MDATA"), dbase::Char("MENTIUNE1", 254),
                                            dbase::Char("MENTIUNE2", 254)};
    return f;
}

// Parameters are numbered to match the 1-based indices used when binding, e.g. "INSERT INTO T (A,
// B) VALUES (?1, ?2)".
std::string insertSql(std::string_view table, const std::vector<FieldDef>& fields) {
    std::string cols, params;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) {
            cols += ", ";
            params += ", ";
        }
        cols += fields[i].name;
        params += '?';
        params += std::to_string(i + 1);
    }
    return "INSERT INTO " + std::string(table) + " (" + cols + ") VALUES (" + params + ")";
}

Register::Register(std::size_t count, std::uint64_t seed, Variety variety)
    : count_(count), seed_(seed), variety_(variety), perYear_(std::max<std::size_t>(1, (count + kYears - 1) / kYears)) {}

std::int64_t Register::crt(std::size_t index) {
    // Falls in [3i+1, 3i+3], so values strictly increase with the index and never repeat; index 0
    // gives 1 to 3 and index 1 gives 4 to 6.
    return 1 + 3 * static_cast<std::int64_t>(index) + static_cast<std::int64_t>(mix(index) % 3);
}

void Register::fill(std::size_t index, GeneratedAct& out) const {
    // The seed depends only on the register seed and the index. The order of the draws below
    // defines the act, so adding or moving a draw changes every later field of every act.
    Rng r(seed_ ^ (index * 0xD1B54A32D192ED03ULL));
    const Choices& c = choicesFor(variety_);
    auto& a = out.act;
    // Every act column starts as an empty string, so a field not set below is stored as empty
    // text, not as null.
    a.assign(kActColumns, Value{std::string()});

    // Act number and date: the acts of a year are spread evenly over it.
    const int year = kFirstYear + static_cast<int>(index / perYear_);
    // k is the act's position within its year.
    const auto k = static_cast<std::int64_t>(index % perYear_);
    const int jan1 = daysFromCivil(year, 1, 1);
    const int daysInYear = daysFromCivil(year + 1, 1, 1) - jan1;
    // With 4000 acts in 1976 (366 days), k=2000 gives jan1 + 183, which is July 2.
    const int actDay = jan1 + static_cast<int>(k * daysInYear / static_cast<std::int64_t>(perYear_));
    // Every thousandth act is a late entry numbered after the act before it ("999A").
    const std::int64_t nr = k + 1 - (k + 1) / 1000;
    const bool lettered = k % 1000 == 999;
    const std::int64_t crt = Register::crt(index);

    // A new volume every 500 acts of a year, starting at 1 each year.
    a[VOLUM] = k / 500 + 1;
    a[CRT] = crt;
    a[INRGLOC] = std::string(kTown);
    a[INRGJUD] = std::string(kTownCounty);
    a[NR] = nr;
    a[NRDET] = std::string(lettered ? "A" : "");
    a[NRINREG] = nr + k % 7;
    a[DINDATA] = isoDate(actDay);

    // The child: born in the month before the registration, mostly in the town's maternity.
    const bool male = r.below(1000) < 512;
    // Born up to 29 days before registration.
    const int birthDay = actDay - r.below(30);
    const Ymd birth = civilFromDays(birthDay);
    const bool localBirth = r.chance(900);
    const Place birthPlace = localBirth ? Place{kTown, kTownCounty} : c.place(r);

    // The parents.
    const bool fatherKnown = !r.chance(80);
    // The father is known in 92% of acts, and the parents are married in 88% of those.
    const bool married = fatherKnown && !r.chance(120);
    const std::string fatherSurname = c.surname(r);
    const std::string motherMaiden = c.surname(r);
    const std::string childSurname = fatherKnown ? fatherSurname : motherMaiden;
    // Home is the town 70% of the time; all three draws here are shared by both parents.
    const Place home = r.chance(700) ? Place{kTown, kTownCounty} : c.place(r);
    const char* street = c.street(r);
    const std::string streetNr = std::to_string(r.between(1, 180)) + (r.chance(80) ? "A" : "");
    const char* nationality = nationalities().pick(r);

    auto fillParent = [&](int base, bool isFather) {
        auto p = [&](int col) -> Value& { return a[static_cast<std::size_t>(base + col)]; };
        // Returns before drawing anything, so an unknown father changes which random values the
        // mother and child receive.
        if (isFather && !fatherKnown) {
            p(P_DATAN) = std::string("1900-01-01");  // the editor's placeholder for an unknown parent
            return;
        }
        // Fathers are 20 to 45 years old, mothers 17 to 42.
        const int age = isFather ? 20 + r.below(13) + r.below(14) : 17 + r.below(13) + r.below(14);
        // age/4 stands in for the leap days; a further random offset of up to 364 days spreads the
        // birthdays.
        const int parentBirth = birthDay - age * 365 - age / 4 - r.below(365);
        const bool foreign = r.chance(15);
        const Place born = c.place(r);
        // A married mother carries the father's surname; her maiden name goes into NUMEANTM.
        p(P_NUME) = isFather ? fatherSurname : (married ? fatherSurname : motherMaiden);
        p(P_PRENUME) = std::string(c.name(r, isFather));
        p(P_DATAN) = isoDate(parentBirth);
        p(P_TATA) = std::string(c.name(r, true));
        p(P_MAMA) = std::string(c.name(r, false));
        p(P_LOC2) = std::string(home.locality);
        p(P_JUD2) = std::string(home.county);
        p(P_STR) = std::string(street);
        p(P_STRNR) = streetNr;
        // A foreign parent has no personal code and no county; those fields stay empty strings.
        if (foreign) {
            const Foreign& f = kForeign[static_cast<std::size_t>(r.below(static_cast<int>(kForeign.size())))];
            p(P_CETAT) = std::string(f.citizenship);
            p(P_NATION) = std::string(f.citizenship);
            p(P_LOC) = std::string(f.town);
            p(P_TARA) = std::string(f.country);
        } else {
            p(P_CNP) = makeCnp(r, isFather, parentBirth, county(born.county).code);
            p(P_CETAT) = std::string("ROMÂNĂ");
            p(P_NATION) = std::string(nationality);
            p(P_LOC) = std::string(born.locality);
            p(P_JUD) = std::string(born.county);
            p(P_TARA) = std::string("ROMÂNIA");
        }
    };
    // Father before mother: this order fixes the random draws each of them gets.
    fillParent(TNUME, true);
    fillParent(MNUME, false);

    a[CNUME] = childSurname;
    std::string first = c.name(r, male);
    // A second first name in 12% of acts, kept only if it differs from the first and the two
    // together stay under 31 code points.
    if (r.chance(120)) {
        const std::string second = c.name(r, male);
        if (second != first && codePoints(first) + codePoints(second) < 31) first += " " + second;
    }
    a[CPRENUME] = first;
    // The county digits come from the birthplace, while the parents' come from their own
    // birthplaces.
    a[CCNP] = makeCnp(r, male, birthDay, county(birthPlace.county).code);
    a[CSEX] = std::string(male ? "MASCULIN" : "FEMININ");
    a[CANUL] = std::int64_t{birth.y};
    a[CLUNA] = std::int64_t{birth.m};
    a[CZIUA] = std::int64_t{birth.d};
    a[CCETAT] = std::string("ROMÂNĂ");
    a[CNATION] = std::string(nationality);
    a[CLOC] = std::string(birthPlace.locality);
    a[CJUD] = std::string(birthPlace.county);
    a[CTARA] = std::string("ROMÂNIA");
    if (r.chance(10)) a[CMENTIUNE] = std::string("ACT TRANSCRIS");

    a[NUMEANTM] = married ? motherMaiden : std::string();
    if (r.chance(20)) a[NUMEANTT] = std::string(c.surname(r));
    a[BICI] = std::string(county(home.county).idSeries) + " " + std::to_string(r.between(100000, 999999));
    // An unknown father always gives 1; otherwise 85% give 0, and the rest split evenly between 1
    // and 2.
    const int caz = !fatherKnown ? 1 : (r.chance(850) ? 0 : (r.chance(500) ? 1 : 2));
    a[CAZ] = std::int64_t{caz};
    a[DJUD] = std::string(home.county);
    a[DLOC] = std::string(home.locality);
    a[DSTR] = std::string(street);
    a[DNR] = streetNr;
    if (r.chance(30)) a[DLITERA] = std::string("B");
    // Block, staircase, floor and apartment are filled for 40% of acts and stay empty for the
    // rest.
    if (r.chance(400)) {
        a[DBL] = std::string(1, static_cast<char>('A' + r.below(8))) + std::to_string(r.between(1, 30));
        a[DSC] = std::string(1, static_cast<char>('A' + r.below(4)));
        a[DET] = std::to_string(r.below(11));
        a[DAP] = std::to_string(r.between(1, 60));
    }
    // A guardian appears in 0.3% of acts, aged 25 to 60 by whole 365-day years, with the town's
    // county in the code.
    if (r.chance(3)) {  // a guardian
        const bool gm = r.chance(500);
        const int gBirth = birthDay - 365 * r.between(25, 60);
        a[DCNP] = makeCnp(r, gm, gBirth, county(kTownCounty).code);
        a[DNUME] = std::string(c.surname(r));
        a[DPRENUME] = std::string(c.name(r, gm));
    }
    a[CCNR] = std::to_string(k + 1 + r.below(5));
    a[CCDATA] = isoDate(birthDay);
    a[CCLOC] = std::string(birthPlace.locality);

    // The certificate issued at registration.
    static constexpr const char* kSeries[] = {"NA", "NB", "N.91", "N.95", "N.03", "N.07", "N.11", "N.18"};
    // One certificate series every seven years, capped at the last: 2003 gives (2003−1975)/7 = 4,
    // which is "N.03".
    const int era = std::min(7, (year - kFirstYear) / 7);
    out.certificate.assign(kCertificateColumns, Value{});
    out.certificate[C_CRT] = crt;
    out.certificate[C_CERTIFS] = std::string(kSeries[era]);
    // Unique because it is built from the act index.
    out.certificate[C_CERTIFNR] = std::int64_t{100000} + static_cast<std::int64_t>(index);
    out.certificate[C_CERTIFDATA] = isoDate(actDay);

    // One mention, of one or two pieces.
    const std::string text = mentionText(r, c, actDay, male, childSurname);
    // The byte offset of code point 254; a text of 254 code points or fewer gives its full size,
    // which leaves piece two empty.
    const std::size_t cut = offsetOfCodePoint(text, 254);
    out.mention.assign(kMentionColumns, Value{});
    out.mention[M_CRT] = crt;
    // Falls in [2i+1, 2i+2], unique and strictly increasing, like CRT.
    out.mention[M_IDMENT] = 1 + 2 * static_cast<std::int64_t>(index) + static_cast<std::int64_t>(mix(~index) % 2);
    // 300 to 9000 days after the act, clamped to kLastDay.
    out.mention[M_MDATA] = isoDate(std::min(kLastDay, actDay + r.between(300, 9000)));
    // A dBase field loses its trailing blanks, so a blank at the cut goes to
    // the start of the second piece, where it survives the concatenation.
    std::size_t end1 = cut;
    while (end1 > 0 && text[end1 - 1] == ' ') --end1;
    out.mention[M_MENTIUNE1] = text.substr(0, end1);
    // Piece two begins with any blanks that were backed off piece one, is cut to 254 code points,
    // and loses its own trailing blanks.
    std::string second = text.substr(end1);
    second.resize(offsetOfCodePoint(second, 254));
    out.mention[M_MENTIUNE2] = rtrim(std::move(second));
}

// ---------------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The table created by the office's own creator must have the layout the
// generator fills; a difference is a fault in one of the two.
void checkLayout(const fs::path& file, const std::vector<FieldDef>& expected) {
    const auto actual = dbase::readFields(file);
    // Compares position by position up to the longer of the two lists, so an extra or missing
    // field throws too; the message numbers fields from 1.
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        if (i >= actual.size() || i >= expected.size() || !(actual[i] == expected[i])) {
            auto describe = [](const std::vector<FieldDef>& v, std::size_t j) {
                if (j >= v.size()) return std::string("(none)");
                return v[j].name + " " + v[j].type + "(" + std::to_string(v[j].width) + "," +
                       std::to_string(v[j].decimals) + ")";
            };
            throw std::runtime_error(file.filename().string() + ": field " + std::to_string(i + 1) + " is " +
                                     describe(actual, i) + ", the generator expects " + describe(expected, i));
        }
    }
}

// Refuses a file that already exists, so a register is never written over an old one.
void create(bool (*creator)(const fs::path&), const fs::path& file, const std::vector<FieldDef>& layout) {
    if (fs::exists(file)) throw std::runtime_error(file.string() + " already exists");
    if (!creator(file)) throw std::runtime_error("could not create " + file.string());
    checkLayout(file, layout);
}

}  // namespace

double writeDbaseRegister(const Register& reg, const fs::path& dataDir, const Progress& progress) {
    const auto t0 = Clock::now();
    fs::create_directories(dataDir);
    // The tables are created, and their layouts checked, before the database opens them.
    create(&orvelin::CreateBirthTable, dataDir / "NastereOld.dbf", actFields());
    create(&orvelin::CreateCertificateTable, dataDir / "CNastereOld.dbf", certificateFields());
    create(&orvelin::CreateMentionTable, dataDir / "MentNOld.dbf", mentionFields());

    dbase::Database db(dataDir);
    auto acts = db.prepare(insertSql("NastereOld", actFields()));
    auto certificates = db.prepare(insertSql("CNastereOld", certificateFields()));
    auto mentions = db.prepare(insertSql("MentNOld", mentionFields()));
    // Values are bound by position into the ?N parameters, so each row vector must be in its
    // table's column order. reset lets the same statement take the next row.
    auto put = [](dbase::Statement& s, const std::vector<Value>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) s.bind(static_cast<int>(i + 1), values[i]);
        s.next();
        s.reset();
    };

    // One transaction: the engine takes each table's lock and writes its
    // header once, at the commit, instead of once per row.
    db.exec("BEGIN");
    // Reused across acts; fill reassigns all three vectors each time.
    GeneratedAct g;
    for (std::size_t i = 0; i < reg.count(); ++i) {
        reg.fill(i, g);
        put(acts, g.act);
        put(certificates, g.certificate);
        put(mentions, g.mention);
        // Reported every 10,000 acts; an empty progress function is skipped.
        if (progress && (i + 1) % 10000 == 0) progress(i + 1);
    }
    db.exec("COMMIT");
    // The time includes creating and checking the tables.
    return secondsSince(t0);
}

namespace {

struct NativeDb {
    sqlite3* db = nullptr;
    // Closes the connection when the writer exits, including by an exception.
    ~NativeDb() { sqlite3_close(db); }
    void check(int rc, const char* what) const {
        // DONE and ROW count as success too, so the same check serves both exec and step.
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
    }
    void exec(const std::string& sql) const { check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), sql.c_str()); }
};

struct NativeStmt {
    sqlite3_stmt* s = nullptr;
    ~NativeStmt() { sqlite3_finalize(s); }
};

std::string createSql(std::string_view table, const std::vector<FieldDef>& fields) {
    std::string sql = "CREATE TABLE " + std::string(table) + " (";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) sql += ", ";
        // Fields of type 'N' become INTEGER and all others, dates included, become TEXT.
        sql += fields[i].name + (fields[i].type == 'N' ? " INTEGER" : " TEXT");
    }
    return sql + ")";
}

}  // namespace

double writeNativeRegister(const Register& reg, const fs::path& dbFile, const Progress& progress) {
    const auto t0 = Clock::now();
    // Like the dBase writer, refuses to write over an existing file.
    if (fs::exists(dbFile)) throw std::runtime_error(dbFile.string() + " already exists");
    if (dbFile.has_parent_path()) fs::create_directories(dbFile.parent_path());
    NativeDb n;
    if (sqlite3_open_v2(dbFile.c_str(), &n.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + dbFile.string());
    n.exec(createSql("NastereOld", actFields()));
    n.exec(createSql("CNastereOld", certificateFields()));
    n.exec(createSql("MentNOld", mentionFields()));
    // The inserts below all run inside this transaction.
    n.exec("BEGIN");
    // Declared after `n`, so they are destroyed first and each statement is finalized before the
    // connection closes.
    NativeStmt acts, certificates, mentions;
    auto prepare = [&](NativeStmt& st, std::string_view table, const std::vector<FieldDef>& f) {
        const std::string sql = insertSql(table, f);
        n.check(sqlite3_prepare_v2(n.db, sql.c_str(), -1, &st.s, nullptr), sql.c_str());
    };
    prepare(acts, "NastereOld", actFields());
    prepare(certificates, "CNastereOld", certificateFields());
    prepare(mentions, "MentNOld", mentionFields());
    auto put = [&](NativeStmt& st, const std::vector<Value>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) orvelin::bench::BindValue(st.s, static_cast<int>(i + 1), values[i]);
        n.check(sqlite3_step(st.s), "insert");
        sqlite3_reset(st.s);
    };
    GeneratedAct g;
    for (std::size_t i = 0; i < reg.count(); ++i) {
        reg.fill(i, g);
        put(acts, g.act);
        put(certificates, g.certificate);
        put(mentions, g.mention);
        if (progress && (i + 1) % 10000 == 0) progress(i + 1);
    }
    // The indexes are built after the commit, over the finished tables, and their time counts in
    // the returned seconds.
    n.exec("COMMIT");
    // What a native design would have: the children found by their act.
    n.exec("CREATE INDEX CNastereOld_CRT ON CNastereOld (CRT)");
    n.exec("CREATE INDEX MentNOld_CRT ON MentNOld (CRT)");
    return secondsSince(t0);
}

}  // namespace orvelin::bench
