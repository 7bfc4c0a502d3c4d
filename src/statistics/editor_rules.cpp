/*
 * Describes the editors of four bulletin kinds (live birth, stillbirth, marriage, death) and the
 * rules that tie each editor to a bulletin row. A Builder appends Control entries holding each
 * control's spec, its binding to bulletin fields and whether it is written back. PlaceGroup,
 * CodeLink and romanianCodes describe the Romania/abroad switches, the dictionary lookups and the
 * code boxes locked for Romanian values. The four Editor descriptions are built once, in a static
 * array indexed by Kind. LoadEditor fills an EditorState from a row and completes missing codes,
 * ControlChanged refreshes dependent codes after each edit, CheckEditor cleans and validates, and
 * SaveEditor teaches the dictionary and writes EditorFields in one transaction. ApplyEnabling runs
 * after loading and after every change, and the checks and the writing read the enabled and
 * checked states it leaves.
 */
#include "statistics/editor_rules.h"

#include "statistics/bulletins.h"
#include "statistics/codes.h"

#include "core/services.h"
#include "core/siruta.h"
#include "core/workspace.h"

#include <QFileInfo>

#include <algorithm>

namespace orvelin::statistics {

namespace {

// Query text reaches db().select through this conversion to a standard string.
std::string s(const QString& q) { return q.toStdString(); }

// ---------------------------------------------------------------- answers

const QStringList kPlaces{"In unitate sanitara", "Acasa", "Alte situatii"};
// Like every answer list without a code table, an answer is stored as its position plus one:
// "Numai medic" stores 2 and "Alte situatii" stores 4.
const QStringList kAssistance{"Medic si moasa", "Numai medic", "Numai moasa", "Alte situatii"};
const QStringList kBirthKinds{"Simpla", "Gemelara", "Tripleti si peste 3"};
const QStringList kLegal{"Nascut in cadrul casatoriei", "Alte situatii"};
const QStringList kBirthOccupations{"Salariat",      "Patron", "Lucrator pe cont propriu", "Lucrator familial neremunerat",
                                    "Somer",         "Casnica", "Pensionara",               "Alte situatii"};
const QStringList kOccupations{"Salariat", "Patron",  "Lucrator pe cont propriu", "Lucrator familiar neremunerat",
                               "Somer",    "Casnica", "Pensionar",                "Alte situatii"};
const QStringList kHusbandOccupations{"Salariat", "Patron",    "Lucrator pe cont propriu", "Lucrator familiar neremunerat",
                                      "Somer",    "Pensionar", "Alte situatii"};
const QStringList kEducation{"Fara scoala absolvita", "Primar",          "Gimnazial",
                             "Profesional",           "Liceal",          "Postliceal",
                             "Colegiu universitar",   "Universitar de licenta", "Universitar de master",
                             "Doctorat sau postdoctorat"};
// Five answers, the last one empty; choosing it stores code 5, and a stored 5 selects it again on
// loading.
const QStringList kBirthMarital{"Necasatorit", "Casatorit", "Divortat", "Vaduv", ""};
const QStringList kDeathMarital{"Necasatorit", "Casatorit", "Divortat", "Vaduv"};
const QStringList kHusbandBefore{"Necasatorit", "Divortat", "Vaduv"};
const QStringList kWifeBefore{"Necasatorita", "Divortata", "Vaduva"};
const QStringList kMarriageOrder{"A doua", "A treia", "A patra", "A cincea si peste"};
const QStringList kDeathKinds{"Natural", "Nedeterminat", "Accident", "Sinucidere", "Omucidere"};
// Index 0 is "DA" and index 1 is "NU"; the enabling rules test these indexes directly, so the
// order must not change.
const QStringList kYesNo{"DA", "NU"};

// Stored codes of the before-marriage lists, by position: the first answer stores 1, the second 3,
// the third 4. Loading maps a stored 3 back to index 1, and a stored 2 selects nothing.
const std::vector<int> kBeforeCodes{1, 3, 4};
// Code 6 is skipped, so "Pensionar" stores 7 here just as it does as the seventh answer of
// kOccupations, and no husband answer stores 6.
const std::vector<int> kHusbandOccupationCodes{1, 2, 3, 4, 5, 7, 8};
// The order list begins with the second marriage, so "A doua" stores 2; a first marriage is
// written as 1 by EditorFields while the list is disabled.
const std::vector<int> kOrderCodes{2, 3, 4, 5};

// ---------------------------------------------------------------- the controls

enum class Bind {
    None,       // a check box: the place group decides
    Field,      // the field's text (shown, a code, a text, a choice)
    Codes,      // a list: the stored code of the chosen answer
    Words,      // a list storing the answer itself ("DA" / "NU")
    YesNo,      // shown: "DA" for 1, "NU" otherwise
    ShowDate,   // shown: a date field as yyyy/MM/dd
    ShowParts,  // shown: a date kept as three numbers, as yyyy/MM/dd
    DateField,  // a date typed: a date field
    DateParts,  // a date typed: three number fields
};

// One control of an editor: the spec handed to the interface, how it reads and writes the
// bulletin, its field or three date-part fields, an optional code table for lists (empty means
// position plus one) and whether EditorFields writes it. Shown controls and check boxes are never
// written.
struct Control {
    ControlSpec spec;
    Bind bind = Bind::None;
    QString field;
    QStringList parts;
    std::vector<int> codes;
    bool writes = false;
};

// A place with a "RO" box: the foreign country and its code when unchecked, the
// Romanian controls when checked; a usual residence is off altogether while its
// yes/no list says the domicile is it ("DA").
struct PlaceGroup {
    // Control names: the RO check box, the foreign country choice and its code box.
    QString check, country, countryCode;
    // Bulletin fields for the country name and code; LoadEditor ticks the box when countryField
    // begins with "ROM", and EditorFields writes ROMANIA and 642 into them while it is ticked.
    QString countryField, codeField;
    // Controls enabled only while the box is ticked, and blanked or zeroed when the place is
    // abroad.
    QStringList romanian;
    // Name of the yes/no list that turns the whole group off; empty for groups that are never off.
    QString sameAsDomicile;
    // The residence's locality and county lists with the boxes they fill.
    QString county, locality, siruta, area, countyCode;
};

// A name with its codes, for the dictionary.
struct CodeLink {
    // Place looks up county and locality; Country answers 642 for a name beginning with "ROM";
    // ForeignCountry asks only the dictionary and is the one type refilled as soon as its name
    // control changes.
    enum Type { Place, Citizenship, Nationality, Country, ForeignCountry };
    Type type;
    QStringList names;  // Place: county, locality
    QStringList codes;  // Place: SIRUTA, area, county code
};

// All that one bulletin kind's editor needs: its controls in display order, the place groups, the
// dictionary links and the code boxes tied to Romanian values.
struct Editor {
    std::vector<Control> controls;
    std::vector<ControlSpec> specs;
    std::vector<PlaceGroup> places;
    std::vector<CodeLink> links;
    // Code boxes of read-only values, enabled only for a value that is not Romanian.
    std::vector<std::pair<QString, QString>> romanianCodes;  // (code box, shown value)
    QString nationalityCode;                                 // the one among them that is a nationality
};

// Appends controls to an Editor in call order, tagging each with the group set by the last group()
// call. Calls chain, and showParts, list and dateParts reach the control just added through
// controls.back().
class Builder {
public:
    explicit Builder(Editor& e) : e_(e) {}
    Builder& group(const QString& g) {
        group_ = g;
        return *this;
    }
    // Shown controls bind to a field for display but are never written back.
    Builder& show(const char* name, const char* caption, const char* field, Bind how = Bind::Field) {
        return add(name, caption, ControlType::Show, 0, {}, how, field, false);
    }
    Builder& showParts(const char* name, const char* caption, QStringList parts) {
        add(name, caption, ControlType::Show, 0, {}, Bind::ShowParts, "", false);
        e_.controls.back().parts = std::move(parts);
        return *this;
    }
    // Code, text and choice controls all bind to their field as text and are written back; the
    // number is the digit count or the width.
    Builder& code(const char* name, const char* caption, int digits, const char* field) {
        return add(name, caption, ControlType::Code, digits, {}, Bind::Field, field, true);
    }
    Builder& text(const char* name, const char* caption, int width, const char* field) {
        return add(name, caption, ControlType::Text, width, {}, Bind::Field, field, true);
    }
    Builder& choice(const char* name, const char* caption, int width, const char* field) {
        return add(name, caption, ControlType::Choice, width, {}, Bind::Field, field, true);
    }
    // The chosen answer is stored through codeOf: position plus one when codes is empty, else the
    // code at that position.
    Builder& list(const char* name, const char* caption, const QStringList& answers, const char* field,
                  std::vector<int> codes = {}) {
        add(name, caption, ControlType::List, 0, answers, Bind::Codes, field, true);
        e_.controls.back().codes = std::move(codes);
        return *this;
    }
    Builder& words(const char* name, const char* caption, const char* field) {
        return add(name, caption, ControlType::List, 0, kYesNo, Bind::Words, field, true);
    }
    Builder& check(const char* name, const char* caption) {
        return add(name, caption, ControlType::Check, 0, {}, Bind::None, "", false);
    }
    Builder& date(const char* name, const char* caption, const char* field) {
        return add(name, caption, ControlType::Date, 0, {}, Bind::DateField, field, true);
    }
    Builder& dateParts(const char* name, const char* caption, QStringList parts) {
        add(name, caption, ControlType::Date, 0, {}, Bind::DateParts, "", true);
        e_.controls.back().parts = std::move(parts);
        return *this;
    }

private:
    // The caption is read as UTF-8, the name and field as Latin-1; an empty field means the
    // control has no single field.
    Builder& add(const char* name, const char* caption, ControlType type, int width, const QStringList& answers,
                 Bind bind, const char* field, bool writes) {
        Control c;
        c.spec = {QLatin1String(name), QString::fromUtf8(caption), type, width, answers, group_};
        c.bind = bind;
        c.field = QLatin1String(field);
        c.writes = writes;
        e_.controls.push_back(std::move(c));
        return *this;
    }
    Editor& e_;
    QString group_;
};

// The registration header common to all four editors: place and act number are shown, their codes
// are editable. Deaths keep the registration date as three number fields, the other kinds as one
// date field. The transcribed flag is shown here for live births and marriages, while the death
// editor adds its own editable list instead.
void registration(Builder& b, bool deaths, bool transcribedShown) {
    b.group(QStringLiteral("Inregistrarea"))
        .show("InrgLoc", "Localitatea", "INRGLOC")
        .code("InrgSIRUTA", "Cod SIRUTA", 6, "INRGSIRUTA")
        .show("InrgJud", "Judetul", "INRGJUD")
        .code("InrgRural", "Mediul", 1, "INRGRURAL")
        .code("InrgJudCod", "Cod judet", 2, "INRGJUDCOD");
    if (deaths) b.showParts("InrgData", "Data inregistrarii", {"INRGANUL", "INRGLUNA", "INRGZIUA"});
    else b.show("DinData", "Data inregistrarii", "DINDATA", Bind::ShowDate);
    b.show("Nr", "Numarul actului", "NR");
    if (transcribedShown) b.show("Transcris", "Act transcris", "TRANSCRIS", Bind::YesNo);
}

// Boxes 4 to 9 of the birth bulletins.
void birthBoxes(Builder& b) {
    b.list("UndeNas", "4. Locul nasterii", kPlaces, "UNDENAS")
        .list("AsistNas", "5. Asistenta la nastere", kAssistance, "ASISTNAS")
        .code("DurataS", "6. Durata sarcinii (saptamani)", 2, "DURATAS")
        .code("Greutate", "7. Greutatea la nastere (grame)", 4, "GREUTATE")
        .list("FelNas", "8. Felul nasterii", kBirthKinds, "FELNAS")
        .list("SitJur", "9. Situatia juridica", kLegal, "SITJUR");
}

// A usual residence of a birth bulletin: prefix "MRes" / "TRes", fields "MRES" / "TRES".
void birthResidence(Builder& b, const char* c, const char* f, const char* sameCaption, const char* sameName) {
    // Control names are prefix plus suffix and field names field prefix plus suffix: for "MRes"
    // and "MRES" the locality choice is MResLoc bound to MRESLOC. The n() and m() byte arrays are
    // temporaries of the single chained expression, so their constData pointers last until add has
    // copied them.
    const QString p = QLatin1String(c), q = QLatin1String(f);
    auto n = [&](const char* s) { return (p + QLatin1String(s)).toLatin1(); };
    auto m = [&](const char* s) { return (q + QLatin1String(s)).toLatin1(); };
    // The same-as-domicile list binds to the first field letter plus "DOMRES": MDOMRES for the
    // mother, TDOMRES for the father.
    const QByteArray same = QByteArray(sameName), sameField = (q.left(1) + QStringLiteral("DOMRES")).toLatin1();
    b.list(same.constData(), sameCaption, kYesNo, sameField.constData())
        .check(n("Check").constData(), "RO")
        .choice(n("Tara").constData(), "Alta tara", 32, m("TARA").constData())
        .code(n("Cod").constData(), "Cod tara", 3, m("COD").constData())
        .text(n("Sat").constData(), "Satul", 32, m("SAT").constData())
        .code(n("SatSIR").constData(), "SIRUTA satului", 6, m("SATSIR").constData())
        .choice(n("Loc").constData(), "Localitatea", 32, m("LOC").constData())
        .code(n("LocSIR").constData(), "SIRUTA localitatii", 6, m("LOCSIR").constData())
        .choice(n("Jud").constData(), "Judetul", 32, m("JUD").constData())
        .code(n("Rural").constData(), "Mediul", 1, m("RURAL").constData())
        .code(n("JudCod").constData(), "Cod judet", 2, m("JUDCOD").constData());
}

// A parent's domicile on a birth bulletin (person "M" or "T"): "RO", the foreign
// country and its code, then the village, locality and county with their codes,
// the locality and county as the act has them.
PlaceGroup birthDomicile(Builder& b, const char* person, const char* check, const char* country, const char* code,
                         const char* countryField, const char* codeField) {
    // Names and fields both come from the person letter: n("Loc2") gives MLoc2 and f("Loc2") gives
    // MLOC2, since the field is the upper-cased name.
    const QString p = QLatin1String(person);
    auto n = [&](const char* s) { return (p + QLatin1String(s)).toLatin1(); };
    auto f = [&](const char* s) { return (p + QLatin1String(s)).toUpper().toLatin1(); };
    b.check(check, "RO")
        .choice(country, "Alta tara", 32, countryField)
        .code(code, "Cod tara", 3, codeField)
        .text(n("Sat").constData(), "Satul", 32, f("Sat").constData())
        .code(n("SatSIR").constData(), "SIRUTA satului", 6, f("SatSIR").constData())
        .show(n("Loc2").constData(), "Localitatea", f("Loc2").constData())
        .code(n("Loc2SIR").constData(), "SIRUTA localitatii", 6, f("Loc2SIR").constData())
        .show(n("Jud2").constData(), "Judetul", f("Jud2").constData())
        .code(n("Rural2").constData(), "Mediul", 1, f("Rural2").constData())
        .code(n("Jud2Cod").constData(), "Cod judet", 2, f("Jud2Cod").constData());
    PlaceGroup g;
    g.check = QLatin1String(check);
    g.country = QLatin1String(country);
    g.countryCode = QLatin1String(code);
    g.countryField = QLatin1String(countryField);
    g.codeField = QLatin1String(codeField);
    // The shown locality and county are left out, so only the village, its SIRUTA, the locality
    // SIRUTA, the area and the county code switch with the RO box.
    for (const char* r : {"Sat", "SatSIR", "Loc2SIR", "Rural2", "Jud2Cod"}) g.romanian << p + QLatin1String(r);
    return g;
}

// Builds the group of a usual residence from control prefix c and field prefix f. Unlike a
// domicile it names its county and locality choices with their code boxes, so PrepareLists fills
// their lists and ControlChanged looks up their codes, and it is off while the list named by same
// is not at "NU".
PlaceGroup residenceGroup(const QString& c, const QString& f, const QString& same) {
    PlaceGroup g;
    g.check = c + QStringLiteral("Check");
    g.country = c + QStringLiteral("Tara");
    g.countryCode = c + QStringLiteral("Cod");
    g.countryField = f + QStringLiteral("TARA");
    g.codeField = f + QStringLiteral("COD");
    for (const char* r : {"Sat", "SatSIR", "Loc", "LocSIR", "Jud", "Rural", "JudCod"}) g.romanian << c + QLatin1String(r);
    g.sameAsDomicile = same;
    g.county = c + QStringLiteral("Jud");
    g.locality = c + QStringLiteral("Loc");
    g.siruta = c + QStringLiteral("LocSIR");
    g.area = c + QStringLiteral("Rural");
    g.countyCode = c + QStringLiteral("JudCod");
    return g;
}

// The registration county and locality fill the registration SIRUTA, area and county code.
CodeLink registrationLink() {
    return {CodeLink::Place, {"InrgJud", "InrgLoc"}, {"InrgSIRUTA", "InrgRural", "InrgJudCod"}};
}

Editor liveBirth() {
    Editor e;
    Builder b(e);
    registration(b, false, true);
    b.group(QStringLiteral("Date privind copilul"))
        .show("CCNP", "1. Codul numeric personal", "CCNP")
        .show("CNumeP", "Numele si prenumele", "CNUMEP")
        .show("CSex", "2. Sexul (cod)", "CSEX")
        .showParts("CData", "3. Data nasterii", {"CANUL", "CLUNA", "CZIUA"});
    birthBoxes(b);
    b.show("Cetat", "10. Cetatenia", "CETAT")
        .code("CetCod", "Cod cetatenie", 3, "CETCOD")
        .show("Nation", "11. Etnia", "NATION")
        .code("NationCod", "Cod etnie", 4, "NATIONCOD")
        .show("CTara", "12. Tara de nastere", "CTARA")
        .code("CTaraCod", "Cod tara", 3, "CTARACOD");
    b.group(QStringLiteral("Date privind mama"))
        .show("MDataN", "13. Data nasterii", "MDATAN", Bind::ShowDate)
        .show("MTara", "14. Tara de nastere", "MTARA")
        .code("MTaraCod", "Cod tara", 3, "MTARACOD")
        .show("MCetat", "15. Cetatenia", "MCETAT")
        .code("MCetaCod", "Cod cetatenie", 3, "MCETACOD")
        .list("MOcup", "16. Statutul ocupational", kBirthOccupations, "MOCUP")
        .list("MInstruire", "17. Nivelul de instruire", kEducation, "MINSTRUIRE");
    b.group(QStringLiteral("18. Domiciliul mamei (din actul de identitate)"));
    const PlaceGroup mother = birthDomicile(b, "M", "MDomCheck", "MDomTara", "MDomCod", "MDOMTARA", "MDOMCOD");
    b.group(QStringLiteral("19-20. Resedinta obisnuita a mamei"));
    birthResidence(b, "MRes", "MRES", "19. Domiciliul este resedinta obisnuita", "MDomRes");
    b.group(QStringLiteral("Casatoria si nasterile mamei"))
        .list("StareCiv", "21. Starea civila", kBirthMarital, "STARECIV")
        .date("DataCas", "22. Data casatoriei", "DATACAS")
        .code("Nasteri", "23. Nasteri avute (inclusiv aceasta)", 2, "NASTERI")
        .code("NrCopiiV", "24. Copii nascuti vii", 2, "NRCOPIIV")
        .code("NrCopiiM", "25. Copii nascuti morti", 2, "NRCOPIIM")
        .code("CopiiEx", "26. Copii in viata", 2, "COPIIEX")
        .list("ControlP", "27. Control prenatal", kYesNo, "CONTROLP")
        .code("LunaSarc", "Luna sarcinii la prima luare in evidenta", 1, "LUNASARC");
    b.group(QStringLiteral("Date privind tatal"))
        .show("TDataN", "28. Data nasterii", "TDATAN", Bind::ShowDate)
        .list("TOcup", "29. Statutul ocupational", kBirthOccupations, "TOCUP");
    b.group(QStringLiteral("30. Domiciliul tatalui (din actul de identitate)"));
    const PlaceGroup father = birthDomicile(b, "T", "TTaraCheck", "TTara", "TCod", "TTARA", "TCOD");
    b.group(QStringLiteral("31-32. Resedinta obisnuita a tatalui"));
    birthResidence(b, "TRes", "TRES", "31. Domiciliul este resedinta obisnuita", "TDomRes");

    // Order matters: mother's domicile, mother's residence, father's domicile, father's residence;
    // checkBirth treats the first two as the mother's places and checks the counts between them
    // and the father's.
    e.places = {mother, residenceGroup("MRes", "MRES", "MDomRes"), father, residenceGroup("TRes", "TRES", "TDomRes")};
    e.links = {registrationLink(),
               {CodeLink::Citizenship, {"Cetat"}, {"CetCod"}},
               {CodeLink::Nationality, {"Nation"}, {"NationCod"}},
               {CodeLink::Country, {"CTara"}, {"CTaraCod"}},
               {CodeLink::Country, {"MTara"}, {"MTaraCod"}},
               {CodeLink::Citizenship, {"MCetat"}, {"MCetaCod"}},
               {CodeLink::ForeignCountry, {"MDomTara"}, {"MDomCod"}},
               {CodeLink::ForeignCountry, {"MResTara"}, {"MResCod"}},
               {CodeLink::ForeignCountry, {"TTara"}, {"TCod"}},
               {CodeLink::ForeignCountry, {"TResTara"}, {"TResCod"}},
               {CodeLink::Place, {"MJud2", "MLoc2"}, {"MLoc2SIR", "MRural2", "MJud2Cod"}},
               {CodeLink::Place, {"MResJud", "MResLoc"}, {"MResLocSIR", "MResRural", "MResJudCod"}},
               {CodeLink::Place, {"TJud2", "TLoc2"}, {"TLoc2SIR", "TRural2", "TJud2Cod"}},
               {CodeLink::Place, {"TResJud", "TResLoc"}, {"TResLocSIR", "TResRural", "TResJudCod"}}};
    // Code boxes locked while their shown value is Romanian; NationCod is judged by the
    // nationality rule, the others by the "ROM" prefix.
    e.romanianCodes = {{"CetCod", "Cetat"}, {"NationCod", "Nation"}, {"CTaraCod", "CTara"},
                       {"MTaraCod", "MTara"}, {"MCetaCod", "MCetat"}};
    e.nationalityCode = QStringLiteral("NationCod");
    return e;
}

Editor stillbirth() {
    Editor e;
    Builder b(e);
    registration(b, false, false);
    b.group(QStringLiteral("Date privind nascutul mort"))
        .show("CNumeP", "1. Numele si prenumele", "CNUMEP")
        .show("CSex", "2. Sexul (cod)", "CSEX")
        .show("CData", "3. Data nasterii", "CDATAN", Bind::ShowDate);
    birthBoxes(b);
    b.choice("CauzaA", "10 a) Boala sau starea care a produs decesul fatului", 160, "CAUZAA")
        .code("CodA", "Cod", 4, "CODA")
        .choice("CauzaB", "10 b) Alte boli sau stari", 160, "CAUZAB")
        .code("CodB", "Cod", 4, "CODB");
    b.group(QStringLiteral("Date privind mama"))
        .show("MDataN", "11. Data nasterii", "MDATAN", Bind::ShowDate)
        .list("MOcup", "12. Statutul ocupational", kBirthOccupations, "MOCUP")
        .list("MInstruire", "13. Nivelul de instruire", kEducation, "MINSTRUIRE");
    b.group(QStringLiteral("14. Domiciliul mamei (din actul de identitate)"))
        .check("MDomCheck", "RO")
        .choice("MDomTara", "Alta tara", 32, "MDOMTARA")
        .code("MDomCod", "Cod tara", 3, "MDOMCOD")
        .show("MLoc2", "Localitatea", "MLOC2")
        .code("MLoc2SIR", "SIRUTA localitatii", 6, "MLOC2SIR")
        .show("MJud2", "Judetul", "MJUD2")
        .code("MRural2", "Mediul", 1, "MRURAL2")
        .code("MJud2Cod", "Cod judet", 2, "MJUD2COD");
    b.group(QStringLiteral("Casatoria si nasterile mamei"))
        .list("StareCiv", "15. Starea civila", kBirthMarital, "STARECIV")
        .date("DataCas", "16. Data primei casatorii", "DATACAS")
        .code("Nasteri", "17. Nasteri avute (inclusiv aceasta)", 2, "NASTERI")
        .code("NrCopiiV", "18. Copii nascuti vii", 2, "NRCOPIIV")
        .code("NrCopiiM", "19. Copii nascuti morti", 2, "NRCOPIIM")
        .code("CopiiEx", "20. Copii in viata", 2, "COPIIEX")
        .list("ControlP", "21. Control prenatal", kYesNo, "CONTROLP")
        .code("LunaSarc", "Luna sarcinii la prima luare in evidenta", 1, "LUNASARC");
    // One place only, the mother's domicile; the trailing members are empty, so the group is never
    // off, gets no locality lists and no code lookup on change.
    e.places = {{"MDomCheck", "MDomTara", "MDomCod", "MDOMTARA", "MDOMCOD", {"MLoc2SIR", "MRural2", "MJud2Cod"},
                 {}, {}, {}, {}, {}, {}}};
    e.links = {registrationLink(),
               {CodeLink::ForeignCountry, {"MDomTara"}, {"MDomCod"}},
               {CodeLink::Place, {"MJud2", "MLoc2"}, {"MLoc2SIR", "MRural2", "MJud2Cod"}}};
    return e;
}

// Marriage has no place groups and no romanianCodes, so enabling concerns only the marriage order
// lists and checking only cleans the texts.
Editor marriage() {
    Editor e;
    Builder b(e);
    registration(b, false, true);
    b.group(QStringLiteral("Sotul"))
        .show("MCNP", "1. Codul numeric personal", "MCNP")
        .show("MNUMEP", "Numele si prenumele", "MNUMEP")
        .show("MDataN", "2. Data nasterii", "MDATAN", Bind::ShowDate)
        .list("MStareCiv", "3. Starea civila", kHusbandBefore, "MSTARECIV", kBeforeCodes)
        .list("MNrCas", "4. A cata casatorie", kMarriageOrder, "MNRCAS", kOrderCodes)
        .list("MOcup", "5. Statutul ocupational", kHusbandOccupations, "MOCUP", kHusbandOccupationCodes)
        .list("MInstruire", "6. Nivelul de instruire", kEducation, "MINSTRUIRE")
        .show("MCetat", "7. Cetatenia", "MCETAT")
        .code("MCetCod", "Cod cetatenie", 3, "MCETCOD")
        .show("MNation", "8. Etnia", "MNATION")
        .code("MNatCod", "Cod etnie", 4, "MNATCOD");
    b.group(QStringLiteral("Sotia"))
        .show("FCNP", "1. Codul numeric personal", "FCNP")
        .show("FNUMEP", "Numele si prenumele", "FNUMEP")
        .show("FDataN", "2. Data nasterii", "FDATAN", Bind::ShowDate)
        .list("FStareCiv", "3. Starea civila", kWifeBefore, "FSTARECIV", kBeforeCodes)
        .list("FNrCas", "4. A cata casatorie", kMarriageOrder, "FNRCAS", kOrderCodes)
        .list("FOcup", "5. Statutul ocupational", kOccupations, "FOCUP")
        .list("FInstruire", "6. Nivelul de instruire", kEducation, "FINSTRUIRE")
        .show("FCetat", "7. Cetatenia", "FCETAT")
        .code("FCetCod", "Cod cetatenie", 3, "FCETCOD")
        .show("FNation", "8. Etnia", "FNATION")
        .code("FNatCod", "Cod etnie", 4, "FNATCOD");
    e.links = {registrationLink(),
               {CodeLink::Citizenship, {"MCetat"}, {"MCetCod"}},
               {CodeLink::Citizenship, {"FCetat"}, {"FCetCod"}},
               {CodeLink::Nationality, {"MNation"}, {"MNatCod"}},
               {CodeLink::Nationality, {"FNation"}, {"FNatCod"}}};
    return e;
}

Editor death() {
    Editor e;
    Builder b(e);
    registration(b, true, false);
    // Unlike the other editors, the transcribed flag is an editable list here, storing 1 for "DA"
    // and 2 for "NU".
    b.list("Transcris", "Act transcris", kYesNo, "TRANSCRIS");
    b.group(QStringLiteral("Date privind persoana decedata"))
        .show("CNP", "1. Codul numeric personal", "CNP")
        .show("NumeP", "Numele si prenumele", "NUMEP")
        .show("Sex", "2. Sexul (cod)", "SEX")
        .code("NrCopii", "3. Copii nascuti vii (pentru femei)", 2, "NRCOPII")
        .showParts("DecData", "4. Data decesului", {"DECANUL", "DECLUNA", "DECZIUA"})
        .showParts("NasData", "5. Data nasterii", {"ANUL", "LUNA", "ZIUA"})
        .list("StareCiv", "6. Starea civila", kDeathMarital, "STARECIV")
        .dateParts("EAData", "7. Data nasterii sotului supravietuitor", {"EAANUL", "EALUNA", "EAZIUA"})
        .list("Ocup", "8. Statutul ocupational", kOccupations, "OCUP")
        .list("Instruire", "9. Nivelul de instruire", kEducation, "INSTRUIRE")
        .show("Cetat", "10. Cetatenia", "CETAT")
        .code("CetCod", "Cod cetatenie", 3, "CETCOD")
        .show("Nation", "11. Etnia", "NATION")
        .code("NationCod", "Cod etnie", 4, "NATIONCOD");
    b.group(QStringLiteral("12. Domiciliul (din actul de identitate)"))
        .check("DomCheck", "ROMANIA")
        .choice("DomTara", "Alta tara", 32, "DOMTARA")
        .code("DomCod", "Cod tara", 3, "DOMCOD")
        .show("DomLoc", "Localitatea", "DOMLOC")
        .code("DomSiruta", "SIRUTA localitatii", 6, "DOMSIRUTA")
        .choice("DomSat", "Satul", 32, "DOMSAT")
        .code("DomSatSir", "SIRUTA satului", 6, "DOMSATSIR")
        .show("DomJud", "Judetul", "DOMJUD")
        .code("DomRural", "Mediul", 1, "DOMRURAL")
        .code("DomJudCod", "Cod judet", 2, "DOMJUDCOD");
    b.group(QStringLiteral("13-14. Resedinta obisnuita"))
        .words("DomRes", "13. Domiciliul este resedinta obisnuita", "DOMRES")
        .check("ResTaraCheck", "ROMANIA")
        .choice("ResTara", "Alta tara", 32, "RESTARA")
        .code("ResCod", "Cod tara", 3, "RESCOD")
        .choice("ResLoc", "Localitatea", 32, "RESLOC")
        .code("ResSiruta", "SIRUTA localitatii", 6, "RESSIRUTA")
        .choice("ResSat", "Satul", 32, "RESSAT")
        .code("ResSatSir", "SIRUTA satului", 6, "RESSATSIR")
        .choice("ResJud", "Judetul", 32, "RESJUD")
        .code("ResRural", "Mediul", 1, "RESRURAL")
        .code("ResJudCod", "Cod judet", 2, "RESJUDCOD");
    b.group(QStringLiteral("Locul decesului"))
        .list("LocDec", "15. Locul decesului", kPlaces, "LOCDEC")
        .check("TaraDecCheck", "ROMANIA")
        .choice("TaraDec", "16. Tara decesului", 32, "TARADEC")
        .code("TaraDecCod", "Cod tara", 3, "TARADECCOD")
        .check("TaraNasCheck", "ROMANIA")
        .choice("TaraNas", "17. Tara de nastere", 32, "TARANAS")
        .code("TaraNasCod", "Cod tara", 3, "TARANASCOD");
    b.group(QStringLiteral("18. Cauza decesului"))
        .choice("CauzaA", "a) Boala sau starea care a produs direct decesul", 160, "CAUZAA")
        .choice("CauzaB", "b) Stari morbide antecedente", 160, "CAUZAB")
        .choice("CauzaC", "c) Stari morbide antecedente", 240, "CAUZAC")
        .choice("CauzaD", "d) Starea morbida initiala", 240, "CAUZAD")
        .choice("CauzaX", "II. Alte stari morbide importante", 160, "CAUZAX")
        .code("CodC1", "Codul cauzei", 4, "CODC1")
        .code("CapXX", "Capitolul XX (cauza externa)", 4, "CAPXX")
        .code("CodC2", "Codul cauzei 2", 4, "CODC2")
        .list("FelDec", "19. Felul decesului", kDeathKinds, "FELDEC")
        .words("Autopsie", "20. S-a efectuat autopsia", "AUTOPSIE");
    // The domicile's shown locality and county stay out of the Romanian controls, while its
    // village choice switches with the box; the residence carries every member needed for its
    // lists and lookups.
    PlaceGroup home{"DomCheck", "DomTara", "DomCod", "DOMTARA", "DOMCOD",
                    {"DomSiruta", "DomSat", "DomSatSir", "DomRural", "DomJudCod"}, {}, {}, {}, {}, {}, {}};
    PlaceGroup residence{"ResTaraCheck", "ResTara", "ResCod", "RESTARA", "RESCOD",
                         {"ResLoc", "ResSiruta", "ResSat", "ResSatSir", "ResJud", "ResRural", "ResJudCod"},
                         "DomRes", "ResJud", "ResLoc", "ResSiruta", "ResRural", "ResJudCod"};
    // Countries of death and of birth have no Romanian controls: their box only switches the
    // country choice and its code.
    PlaceGroup died{"TaraDecCheck", "TaraDec", "TaraDecCod", "TARADEC", "TARADECCOD", {}, {}, {}, {}, {}, {}, {}};
    PlaceGroup born{"TaraNasCheck", "TaraNas", "TaraNasCod", "TARANAS", "TARANASCOD", {}, {}, {}, {}, {}, {}, {}};
    e.places = {home, residence, died, born};
    e.links = {registrationLink(),
               {CodeLink::Citizenship, {"Cetat"}, {"CetCod"}},
               {CodeLink::Nationality, {"Nation"}, {"NationCod"}},
               {CodeLink::ForeignCountry, {"DomTara"}, {"DomCod"}},
               {CodeLink::ForeignCountry, {"ResTara"}, {"ResCod"}},
               {CodeLink::ForeignCountry, {"TaraDec"}, {"TaraDecCod"}},
               {CodeLink::ForeignCountry, {"TaraNas"}, {"TaraNasCod"}},
               {CodeLink::Place, {"DomJud", "DomLoc"}, {"DomSiruta", "DomRural", "DomJudCod"}},
               {CodeLink::Place, {"ResJud", "ResLoc"}, {"ResSiruta", "ResRural", "ResJudCod"}}};
    e.romanianCodes = {{"CetCod", "Cetat"}, {"NationCod", "Nation"}};
    e.nationalityCode = QStringLiteral("NationCod");
    return e;
}

const Editor& editor(Kind kind) {
    // Built on first use; the array is indexed by Kind, so its order must match Kind's values from
    // LiveBirth to Death.
    static const Editor all[] = {liveBirth(), stillbirth(), marriage(), death()};
    return all[size_t(kind)];
}

// Linear search by control name; null when the editor has no such control, which callers test
// before use.
const Control* control(Kind kind, const QString& name) {
    for (const Control& c : editor(kind).controls)
        if (c.spec.name == name) return &c;
    return nullptr;
}

// ---------------------------------------------------------------- small rules

QString wholeText(const QString& text) {
    // A whole number as text, 0 for anything unparsable: " 12 " gives "12", while "12.5" and ""
    // give "0".
    bool ok = false;
    const qint64 n = TrimBlanks(text).toLongLong(&ok);
    return QString::number(ok ? n : 0);
}

// With kBeforeCodes, index 1 gives 3 and index 3, beyond the table, gives 0; no selection (-1)
// gives 0 with or without a table.
int codeOf(const Control& c, int index) {
    if (index < 0) return 0;
    if (c.codes.empty()) return index + 1;
    return index < int(c.codes.size()) ? c.codes[size_t(index)] : 0;
}

// Inverse of codeOf: without a table, code 2 selects index 1; with kBeforeCodes, code 4 selects
// index 2 and code 2 selects nothing (-1).
int indexOf(const Control& c, qint64 code) {
    if (c.codes.empty()) return code >= 1 && code <= c.spec.answers.size() ? int(code - 1) : -1;
    const auto it = std::find(c.codes.begin(), c.codes.end(), int(code));
    return it == c.codes.end() ? -1 : int(it - c.codes.begin());
}

QString ymd(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

// The codes the dictionary gives one link's names (Romanian ones by the office's rules).
std::vector<QString> lookUp(const CodeLink& l, const EditorState& st) {
    // Returns one string per code box of the link, in the same order; a Place gives SIRUTA, area
    // ("0" when the dictionary has none) and county code, the other types a single code, and every
    // unknown value comes back as "0".
    const QString name = st.text(l.names[0]);
    switch (l.type) {
    case CodeLink::Place: {
        const PlaceCodes c = LocalityCodes(name, st.text(l.names[1]));
        return {QString::number(c.siruta), c.area.isEmpty() ? QStringLiteral("0") : c.area, QString::number(c.county)};
    }
    case CodeLink::Citizenship: return {QString::number(CitizenshipCode(name))};
    case CodeLink::Nationality: return {QString::number(NationalityCode(name))};
    case CodeLink::Country: return {QString::number(CountryCode(name))};
    case CodeLink::ForeignCountry: return {QString::number(DictionaryCountryCode(name))};
    }
    return {};
}

// True when any name control holds non-blank text; a link with only blank names is neither looked
// up nor stored.
bool hasNames(const CodeLink& l, const EditorState& st) {
    for (const QString& n : l.names)
        if (!TrimBlanks(st.text(n)).isEmpty()) return true;
    return false;
}

// A residence group that the domicile stands for ("DA"): off with all its controls.
bool groupOff(const PlaceGroup& g, const EditorState& st) {
    // A group with a same-as-domicile list is on only while that list is at index 1 ("NU"); both
    // "DA" and no choice (-1) turn it off.
    return !g.sameAsDomicile.isEmpty() && st.index(g.sameAsDomicile) != 1;
}

}  // namespace

// ---------------------------------------------------------------- descriptions

const std::vector<ControlSpec>& EditorControls(Kind kind) {
    // Each kind's specs are copied once into a static cache on first request, and the same vector
    // is returned afterwards.
    static std::vector<ControlSpec> specs[4];
    auto& out = specs[size_t(kind)];
    if (out.empty())
        for (const Control& c : editor(kind).controls) out.push_back(c.spec);
    return out;
}

const ControlSpec* FindControl(Kind kind, const QString& name) {
    const Control* c = control(kind, name);
    return c ? &c->spec : nullptr;
}

// Blank or non-numeric text reads as 0, which the save checks treat like an empty code.
qint64 EditorState::code(const QString& control) const {
    bool ok = false;
    const qint64 n = TrimBlanks(text(control)).toLongLong(&ok);
    return ok ? n : 0;
}

// ---------------------------------------------------------------- lists

EditorLists PrepareLists(Kind kind) {
    // Fills the choice lists: the dictionary's countries (ROMANIA left out), localities and
    // counties of kind 3 go to the place groups only when Siruta.dbf exists. The death editor adds
    // the villages and causes already used in StatDec, and the stillbirth editor adds its causes
    // from StatNasM, remembering a code for each.
    EditorLists lists;
    // Keeps the first column's non-blank values once each, in the query's order; trimming can make
    // two rows equal, hence the contains test.
    auto distinct = [](const QString& sql) {
        QStringList out;
        for (const auto& r : db().select(s(sql)).rows) {
            const QString v = TrimBlanks(TextOf(r[0]));
            if (!v.isEmpty() && !out.contains(v)) out << v;
        }
        return out;
    };
    const Editor& e = editor(kind);
    if (QFileInfo::exists(dataPath(QStringLiteral("Siruta.dbf")))) {
        const QStringList countries =
            distinct(QStringLiteral("SELECT DISTINCT TARA FROM Siruta WHERE TIP = 3 AND TARA <> 'ROMANIA' ORDER BY TARA"));
        const QStringList localities = distinct(QStringLiteral("SELECT DISTINCT LOC FROM Siruta WHERE TIP = 3 ORDER BY LOC"));
        const QStringList counties = distinct(QStringLiteral("SELECT DISTINCT JUD FROM Siruta WHERE TIP = 3 ORDER BY JUD"));
        for (const PlaceGroup& g : e.places) {
            // Every group gets the countries since each has a foreign country choice; only groups
            // naming a locality also get the locality and county lists.
            lists.items[g.country] = countries;
            if (!g.locality.isEmpty()) {
                lists.items[g.locality] = localities;
                lists.items[g.county] = counties;
            }
        }
    }
    if (kind == Kind::Death) {
        lists.items[QStringLiteral("DomSat")] = distinct(QStringLiteral("SELECT DISTINCT DOMSAT FROM StatDec ORDER BY DOMSAT"));
        lists.items[QStringLiteral("ResSat")] = distinct(QStringLiteral("SELECT DISTINCT RESSAT FROM StatDec ORDER BY RESSAT"));
        for (const char* f : {"CAUZAA", "CAUZAB", "CAUZAC", "CAUZAD", "CAUZAX"}) {
            const QString field = QLatin1String(f);
            // The field's last letter names the control: CAUZAA fills CauzaA and CAUZAX fills
            // CauzaX.
            lists.items[QStringLiteral("Cauza") + field.right(1)] =
                distinct(QStringLiteral("SELECT DISTINCT %1 FROM StatDec ORDER BY %1").arg(field));
        }
    }
    if (kind == Kind::Stillbirth) {
        // A text met first keeps the largest code used with it.
        const std::pair<const char*, const char*> causes[] = {{"CAUZAA", "CODA"}, {"CAUZAB", "CODB"}};
        for (const auto& [text, code] : causes) {
            QStringList texts;
            // Grouping is on the stored text, so two rows can trim to the same text; once a text
            // has a code, later rows do not replace it.
            const auto rows = db().select(s(QStringLiteral("SELECT %1, MAX(%2) AS CODX FROM StatNasM GROUP BY %1 ORDER BY %1")
                                                .arg(QLatin1String(text), QLatin1String(code))));
            for (const auto& r : rows.rows) {
                const QString t = TrimBlanks(TextOf(r[0]));
                if (t.isEmpty()) continue;
                texts << t;
                if (!lists.causeCodes.contains(t)) lists.causeCodes.insert(t, IntOf(r[1]));
            }
            lists.items[QStringLiteral("Cauza") + QLatin1String(text).right(1)] = texts;
        }
    }
    return lists;
}

// ---------------------------------------------------------------- loading and enabling

EditorState LoadEditor(Kind kind, const Row& b, const QDate& today) {
    // Three passes over the row: bind every control, tick each place's box from whether its
    // country field begins with "ROM", then complete missing codes from the dictionary.
    EditorState st;
    const Editor& e = editor(kind);
    for (const Control& c : e.controls) {
        const QString& n = c.spec.name;
        switch (c.bind) {
        case Bind::None: break;
        case Bind::Field: st.setText(n, b.text(c.field)); break;
        // A stored code the list does not know leaves the list unselected (-1).
        case Bind::Codes: st.setIndex(n, indexOf(c, b.number(c.field))); break;
        // Any stored text other than "DA" or "NU" leaves the list unselected.
        case Bind::Words: st.setIndex(n, int(kYesNo.indexOf(b.text(c.field)))); break;
        case Bind::YesNo: st.setText(n, b.number(c.field) == 1 ? QStringLiteral("DA") : QStringLiteral("NU")); break;
        case Bind::ShowDate: st.setText(n, ymd(b.date(c.field))); break;
        case Bind::ShowParts: st.setText(n, ymd(b.dateOfParts(c.parts[0], c.parts[1], c.parts[2]))); break;
        case Bind::DateField: st.setDate(n, b.date(c.field)); break;
        case Bind::DateParts: {
            // The spouse's date of a bulletin never completed (1, 1, 1) is no date: the
            // editor proposes one sixty years back.
            const QDate d = b.dateOfParts(c.parts[0], c.parts[1], c.parts[2]);
            st.setDate(n, d.isValid() && d.year() >= 1900 ? d : today.addYears(-60));
            // The raw parts are kept so EditorFields can write them back untouched while the date
            // is disabled.
            for (const QString& p : c.parts) st.kept.set(p, b.value(p));
            break;
        }
        }
    }
    for (const PlaceGroup& g : e.places) {
        const bool romanian = BeginsWithRom(b.text(g.countryField));
        st.setChecked(g.check, romanian);
        if (romanian) {
            // A Romanian place shows no foreign country and code 0; EditorFields writes ROMANIA
            // and 642 in their place when saving.
            st.setText(g.country, QString());
            st.setText(g.countryCode, QStringLiteral("0"));
        }
    }
    // Codes the bulletin lacks and the dictionary knows.
    for (const CodeLink& l : e.links) {
        // The lookup runs only when some code of the link reads 0, and a found code goes only into
        // a box still at 0 and only when it is not "0", so codes kept on the bulletin are never
        // replaced. Example: a registration with SIRUTA 0 and county code 12 takes only the
        // dictionary's SIRUTA and area.
        if (!hasNames(l, st)) continue;
        bool anyZero = false;
        for (const QString& c : l.codes) anyZero = anyZero || st.code(c) == 0;
        if (!anyZero) continue;
        const std::vector<QString> found = lookUp(l, st);
        for (qsizetype i = 0; i < l.codes.size(); ++i)
            if (st.code(l.codes[i]) == 0 && TrimBlanks(found[size_t(i)]) != QLatin1String("0"))
                st.setText(l.codes[i], found[size_t(i)]);
    }
    // Enabling comes last because it reads the ticked boxes and the list choices set above.
    ApplyEnabling(kind, st);
    return st;
}

// Recomputes every enabled state from current values alone, so calling it again after any change
// gives a consistent result.
void ApplyEnabling(Kind kind, EditorState& st) {
    const Editor& e = editor(kind);
    for (const auto& [box, value] : e.romanianCodes) {
        const QString v = st.text(value);
        // Example: nationality "Română" locks NationCod while "Roma" leaves it open; any other
        // shown value beginning with "ROM" locks its box.
        st.setEnabled(box, box == e.nationalityCode ? !IsRomanianNationality(v) : !BeginsWithRom(v));
    }
    for (const PlaceGroup& g : e.places) {
        const bool off = groupOff(g, st);
        const bool romanian = st.checked(g.check);
        // An off group disables its box and all its controls; otherwise the box chooses between
        // the foreign pair and the Romanian controls.
        st.setEnabled(g.check, !off);
        st.setEnabled(g.country, !off && !romanian);
        st.setEnabled(g.countryCode, !off && !romanian);
        for (const QString& r : g.romanian) st.setEnabled(r, !off && romanian);
    }
    switch (kind) {
    case Kind::LiveBirth:
    case Kind::Stillbirth:
        // The marriage date opens only for a married mother (index 1), the pregnancy month only
        // when prenatal control is "DA" (index 0).
        st.setEnabled(QStringLiteral("DataCas"), st.index(QStringLiteral("StareCiv")) == 1);
        st.setEnabled(QStringLiteral("LunaSarc"), st.index(QStringLiteral("ControlP")) == 0);
        break;
    case Kind::Marriage:
        // The order list opens only for a divorced or widowed spouse (index above 0); closed,
        // including with no choice, it is written as 1.
        st.setEnabled(QStringLiteral("MNrCas"), st.index(QStringLiteral("MStareCiv")) > 0);
        st.setEnabled(QStringLiteral("FNrCas"), st.index(QStringLiteral("FStareCiv")) > 0);
        break;
    case Kind::Death:
        // The spouse's birth date opens only for a married deceased, the children count only when
        // the sex code reads "2".
        st.setEnabled(QStringLiteral("EAData"), st.index(QStringLiteral("StareCiv")) == 1);
        st.setEnabled(QStringLiteral("NrCopii"), TrimBlanks(st.text(QStringLiteral("Sex"))) == QLatin1String("2"));
        break;
    }
}

void ControlChanged(Kind kind, EditorState& st, const QString& name, const EditorLists& lists) {
    const Editor& e = editor(kind);
    for (const CodeLink& l : e.links) {
        if (l.type != CodeLink::ForeignCountry || l.names[0] != name) continue;
        // A changed foreign country rewrites its code at once, 0 when the dictionary does not know
        // the name.
        st.setText(l.codes[0], lookUp(l, st)[0]);
    }
    for (const PlaceGroup& g : e.places) {
        if (g.locality.isEmpty() || (name != g.locality && name != g.county)) continue;
        // Both chosen, in either order: the place's codes, or 0 when unknown.
        if (TrimBlanks(st.text(g.locality)).isEmpty() || TrimBlanks(st.text(g.county)).isEmpty()) continue;
        // Unlike loading, the codes already in the three boxes are replaced here.
        OSiruta key;
        key.TIP = skPlace;
        key.TARA = QStringLiteral("ROMANIA");
        key.JUD = TrimBlanks(st.text(g.county));
        key.LOC = TrimBlanks(st.text(g.locality));
        const OSiruta found = FindSiruta(key);
        const bool known = found.IDSIR >= 0;
        st.setText(g.siruta, QString::number(known ? found.SIRUTA : 0));
        st.setText(g.area, known && !TrimBlanks(found.TIPR).isEmpty() ? TrimBlanks(found.TIPR) : QStringLiteral("0"));
        st.setText(g.countyCode, QString::number(known ? found.JUDCOD : 0));
    }
    if (kind == Kind::Stillbirth && (name == QLatin1String("CauzaA") || name == QLatin1String("CauzaB"))) {
        // The cleaned cause text picks the code PrepareLists remembered; a new text empties the
        // code box, which cleanUp later turns into 0.
        const QString box = name == QLatin1String("CauzaA") ? QStringLiteral("CodA") : QStringLiteral("CodB");
        const QString text = CleanText(st.text(name));
        st.setText(box, lists.causeCodes.contains(text) ? QString::number(lists.causeCodes.value(text)) : QString());
    }
    ApplyEnabling(kind, st);
}

// ---------------------------------------------------------------- saving

namespace {

// Pairs a message with the control to focus on; the text is read as UTF-8.
std::optional<EditorProblem> problem(const QString& control, const char* text) {
    return EditorProblem{control, QString::fromUtf8(text)};
}

// Step 1 of every editor: empty numbers become 0, typed texts are cleaned.
void cleanUp(Kind kind, EditorState& st) {
    for (const Control& c : editor(kind).controls) {
        const QString& n = c.spec.name;
        if (c.spec.type == ControlType::Code && TrimBlanks(st.text(n)).isEmpty()) st.setText(n, QStringLiteral("0"));
        if (c.spec.type == ControlType::Text || c.spec.type == ControlType::Choice) st.setText(n, CleanText(st.text(n)));
    }
}

// Blank or spaces only counts as missing.
bool missing(const EditorState& st, const QString& control) { return TrimBlanks(st.text(control)).isEmpty(); }

// Steps 2 and 3 of the birth editors: a domicile, then (when it is not the usual
// residence) the residence.
std::optional<EditorProblem> checkPlace(const PlaceGroup& g, EditorState& st) {
    // An off residence is not checked at all. A ticked box forces an empty country and code 642,
    // and only groups with locality lists also need their locality and county.
    if (groupOff(g, st)) return std::nullopt;
    if (st.checked(g.check)) {
        st.setText(g.country, QString());
        st.setText(g.countryCode, QString::number(kRomaniaCode));
        if (!g.locality.isEmpty()) {
            if (missing(st, g.locality)) return problem(g.locality, "Lipseste Localitatea!");
            if (missing(st, g.county)) return problem(g.county, "Lipseste Judetul!");
        }
        return std::nullopt;
    }
    if (missing(st, g.country)) return problem(g.country, "Lipseste Tara!");
    return std::nullopt;
}

// The Romanian boxes of a place abroad say nothing: empty and 0.
void clearRomanian(Kind kind, const PlaceGroup& g, EditorState& st) {
    // Code controls get "0", every other control empty text; a name not found among the controls
    // is cleared as text.
    for (const QString& r : g.romanian) {
        const Control* c = control(kind, r);
        st.setText(r, c && c->spec.type == ControlType::Code ? QStringLiteral("0") : QString());
    }
}

// Disabled boxes are skipped, and the first enabled box below 1 is reported: Nasteri at 0 fails,
// while LunaSarc at 0 passes when prenatal control is "NU".
std::optional<EditorProblem> atLeastOne(const EditorState& st, std::initializer_list<const char*> boxes) {
    for (const char* b : boxes) {
        const QString box = QLatin1String(b);
        if (!st.enabled(box)) continue;
        if (st.code(box) < 1) return EditorProblem{box, QStringLiteral("Valoare incorecta!")};
    }
    return std::nullopt;
}

std::optional<EditorProblem> checkBirth(Kind kind, EditorState& st) {
    cleanUp(kind, st);
    // Duration and weight become whole numbers first: "38 " gives "38" and "abc" gives "0".
    for (const char* b : {"DurataS", "Greutate"}) st.setText(QLatin1String(b), wholeText(st.text(QLatin1String(b))));
    const auto& places = editor(kind).places;
    auto checkGroup = [&](const PlaceGroup& g) -> std::optional<EditorProblem> {
        if (auto p = checkPlace(g, st)) return p;
        // A place abroad has its Romanian controls blanked once its country has passed.
        if (!groupOff(g, st) && !st.checked(g.check)) clearRomanian(kind, g, st);
        return std::nullopt;
    };
    // The mother's domicile and residence, the counts, then the father's places.
    const size_t mother = kind == Kind::LiveBirth ? 2 : 1;
    for (size_t i = 0; i < mother; ++i)
        if (auto p = checkGroup(places[i])) return p;
    // Live births need births, live-born and living children; stillbirths need births and
    // stillborn children; both need the pregnancy month while it is enabled.
    const auto counts = kind == Kind::LiveBirth ? atLeastOne(st, {"Nasteri", "NrCopiiV", "CopiiEx", "LunaSarc"})
                                                : atLeastOne(st, {"Nasteri", "NrCopiiM", "LunaSarc"});
    if (counts) return counts;
    for (size_t i = mother; i < places.size(); ++i)
        if (auto p = checkGroup(places[i])) return p;
    // Area codes as numbers, below 1 as 0; the localities' SIRUTA as whole numbers.
    for (const Control& c : editor(kind).controls) {
        const QString& n = c.spec.name;
        // Matched by name suffix, so InrgRural and the residences' Rural boxes are normalised too;
        // a negative or unparsable area becomes 0.
        if (n.endsWith(QLatin1String("Rural")) || n.endsWith(QLatin1String("Rural2"))) {
            const qint64 v = st.code(n);
            st.setText(n, QString::number(v < 1 ? 0 : v));
        }
        if (n.endsWith(QLatin1String("Loc2SIR"))) st.setText(n, wholeText(st.text(n)));
    }
    return std::nullopt;
}

std::optional<EditorProblem> checkDeath(EditorState& st, const QDate& today) {
    cleanUp(Kind::Death, st);
    const QString children = QStringLiteral("NrCopii");
    // A disabled count is forced to 0; an enabled one must be a whole number from 0 to 24.
    if (!st.enabled(children)) {
        st.setText(children, QStringLiteral("0"));
    } else {
        bool ok = false;
        const qint64 n = TrimBlanks(st.text(children)).toLongLong(&ok);
        if (!ok || n < 0 || n > 24) return problem(children, "Numar de copii incorect!");
    }
    const QString spouse = QStringLiteral("EAData");
    if (st.enabled(spouse)) {
        const QDate d = st.date(spouse);
        // An enabled spouse's date must be valid and at least 168 months (fourteen years) before
        // today.
        if (!d.isValid() || d > today.addMonths(-168)) return problem(spouse, "Data nasterii sot/sotiei este incorecta!!");
    }
    // What is off says nothing: codes 0, lists empty, a village's SIRUTA 0.
    for (const Control& c : editor(Kind::Death).controls) {
        const QString& n = c.spec.name;
        // Only field-bound codes and choices that are disabled are blanked; lists, dates and shown
        // values keep what they hold.
        if (st.enabled(n) || c.bind != Bind::Field) continue;
        if (c.spec.type == ControlType::Code) st.setText(n, QStringLiteral("0"));
        if (c.spec.type == ControlType::Choice) st.setText(n, QString());
    }
    // A disabled village zeroes its SIRUTA box whether or not that box is itself disabled.
    for (const auto& [village, siruta] : {std::pair{"DomSat", "DomSatSir"}, std::pair{"ResSat", "ResSatSir"}})
        if (!st.enabled(QLatin1String(village))) st.setText(QLatin1String(siruta), QStringLiteral("0"));
    // Only enabled countries are required, so a Romanian or off place passes without one.
    for (const char* country : {"DomTara", "ResTara", "TaraDec", "TaraNas"})
        if (st.enabled(QLatin1String(country)) && missing(st, QLatin1String(country)))
            return problem(QLatin1String(country), "Lipseste Tara!");
    if (st.enabled(QStringLiteral("ResLoc")) && missing(st, QStringLiteral("ResLoc")))
        return problem(QStringLiteral("ResLoc"), "Lipseste Localitatea!");
    if (st.enabled(QStringLiteral("ResJud")) && missing(st, QStringLiteral("ResJud")))
        return problem(QStringLiteral("ResJud"), "Lipseste Judetul!");
    return std::nullopt;
}

}  // namespace

// Cleans and validates the state in place before saving and returns the first problem with the
// control to focus on, or nothing; marriage is only cleaned.
std::optional<EditorProblem> CheckEditor(Kind kind, EditorState& st, const QDate& today) {
    switch (kind) {
    case Kind::LiveBirth:
    case Kind::Stillbirth: return checkBirth(kind, st);
    case Kind::Marriage: cleanUp(kind, st); return std::nullopt;
    case Kind::Death: return checkDeath(st, today);
    }
    return std::nullopt;
}

// Builds the row to write: each control marked writes by its binding, then each place group's
// country fields, which override what the controls wrote.
Row EditorFields(Kind kind, const EditorState& st) {
    Row row;
    const Editor& e = editor(kind);
    for (const Control& c : e.controls) {
        if (!c.writes) continue;
        const QString& n = c.spec.name;
        switch (c.bind) {
        case Bind::Field:
            // Text fields are trimmed and cut to the field's width; others get the control's
            // number, 0 for blank or non-numeric text.
            if (IsTextField(kind, c.field)) row.set(c.field, TrimBlanks(st.text(n)).left(TextWidth(kind, c.field)));
            else row.set(c.field, st.code(n));
            break;
        case Bind::Codes:
            // The order of a first marriage is 1, whatever the list shows.
            if ((n == QLatin1String("MNrCas") || n == QLatin1String("FNrCas")) && !st.enabled(n)) row.set(c.field, qint64(1));
            else row.set(c.field, qint64(codeOf(c, st.index(n))));
            break;
        // DA/NU lists store the word; no choice stores empty text.
        case Bind::Words: row.set(c.field, st.index(n) >= 0 ? kYesNo[st.index(n)] : QString()); break;
        case Bind::DateField: row.set(c.field, st.date(n)); break;
        case Bind::DateParts: {
            // A disabled spouse date writes back the parts as loaded, unchanged.
            if (!st.enabled(n)) {
                for (const QString& p : c.parts) row.set(p, st.kept.value(p));
                break;
            }
            const QDate d = st.date(n);
            // An invalid date writes 0 into all three parts.
            row.set(c.parts[0], qint64(d.isValid() ? d.year() : 0));
            row.set(c.parts[1], qint64(d.isValid() ? d.month() : 0));
            row.set(c.parts[2], qint64(d.isValid() ? d.day() : 0));
            break;
        }
        default: break;
        }
    }
    for (const PlaceGroup& g : e.places) {
        if (groupOff(g, st)) {
            // A residence the domicile stands for is written empty.
            row.set(g.countryField, QString()).set(g.codeField, qint64(0));
            for (const QString& r : g.romanian) {
                const Control* c = control(kind, r);
                if (!c || c->field.isEmpty()) continue;
                const bool area = r.endsWith(QLatin1String("Rural"));
                // An off residence writes text blank and codes 0, except an area kept as text,
                // which the birth editors write as "0" and the death editor leaves empty.
                if (IsTextField(kind, c->field)) row.set(c->field, area && kind != Kind::Death ? QStringLiteral("0") : QString());
                else row.set(c->field, qint64(0));
            }
            continue;
        }
        // A ticked box writes ROMANIA and 642 over the country fields; an unticked one keeps what
        // its controls wrote.
        if (st.checked(g.check)) row.set(g.countryField, QStringLiteral("ROMANIA")).set(g.codeField, qint64(kRomaniaCode));
    }
    return row;
}

// Teaches the dictionary the codes typed on the bulletin: for each link with every code box
// enabled and some name given, it builds a dictionary row, completes its zero codes from a
// matching record and stores it when it carries any code.
void StoreEditorCodes(Kind kind, const EditorState& st) {
    for (const CodeLink& l : editor(kind).links) {
        bool on = true;
        // A link with any disabled code box, such as a locked Romanian citizenship code, is not
        // stored.
        for (const QString& c : l.codes) on = on && st.enabled(c);
        if (!on || !hasNames(l, st)) continue;
        OSiruta row;
        const QString name = TrimBlanks(st.text(l.names[0]));
        switch (l.type) {
        case CodeLink::Place:
            row.TIP = skPlace;
            row.TARA = QStringLiteral("ROMANIA");
            row.TARACOD = kRomaniaCode;
            row.JUD = name;
            row.LOC = TrimBlanks(st.text(l.names[1]));
            row.SIRUTA = int(st.code(l.codes[0]));
            // Area 0 becomes an empty TIPR so a matching record can supply its own.
            row.TIPR = st.code(l.codes[1]) == 0 ? QString() : QString::number(st.code(l.codes[1]));
            row.JUDCOD = int(st.code(l.codes[2]));
            // A place needs both county and locality; a county alone is not stored.
            if (row.LOC.isEmpty() || row.JUD.isEmpty()) continue;
            break;
        case CodeLink::Citizenship: row.TIP = skCitizenship; break;
        case CodeLink::Nationality: row.TIP = skNationality; break;
        case CodeLink::Country:
        case CodeLink::ForeignCountry: row.TIP = skPlace; break;
        }
        if (l.type != CodeLink::Place) {
            row.TARA = name;
            row.TARACOD = int(st.code(l.codes[0]));
        }
        // Never a 0 over a code the dictionary knows; nothing to teach without a code.
        const OSiruta found = FindSiruta(row);
        if (found.IDSIR >= 0) {
            if (row.TARACOD == 0) row.TARACOD = found.TARACOD;
            if (row.SIRUTA == 0) row.SIRUTA = found.SIRUTA;
            if (row.JUDCOD == 0) row.JUDCOD = found.JUDCOD;
            if (row.TIPR.isEmpty()) row.TIPR = found.TIPR;
        }
        // Example: a foreign country typed with code 0 and unknown to the dictionary stores
        // nothing.
        const bool anyCode = l.type == CodeLink::Place ? row.SIRUTA != 0 || row.JUDCOD != 0 || !row.TIPR.isEmpty()
                                                       : row.TARACOD != 0;
        if (anyCode) StoreSiruta(row);
    }
}

bool SaveEditor(Kind kind, qint64 idext, const EditorState& st) {
    // Dictionary updates and the bulletin write share one transaction; commit runs whatever
    // WriteBulletinFields returned, and that result is passed back.
    dbase::Transaction tx(db());
    StoreEditorCodes(kind, st);
    const bool found = WriteBulletinFields(kind, idext, EditorFields(kind, st));
    tx.commit();
    return found;
}

}  // namespace orvelin::statistics
