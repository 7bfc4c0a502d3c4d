/*
 * Builds the placeholder values of the mention letters from act rows, and keeps the shared county
 * list file. The period batches query one act table by date range through actsOfPeriod, then pass
 * each row to SpouseBirthLetter or DeathBirthLetter. Those fill a PersonValues and hand it to
 * letter(), which appends the person's placeholders after the head values from LetterValues.
 * AddCounty reads, extends and rewrites ComMent.lst while holding a lock file, so concurrent
 * writers keep each other's entries. LetterTemplate returns the template's path and extracts the
 * program's copy only when asked.
 */
#include "registers/common/mention_communications.h"

#include "core/office_settings.h"
#include "core/services.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "dbase/cp1250.h"
#include "documents/rtf_replace.h"
#include "documents/template_store.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <stdexcept>

namespace orvelin::registers {

namespace {

// Day, month and year with zero-padded day and month: 5 March 2009 gives "05.03.2009".
const QString kDmy = QStringLiteral("dd.MM.yyyy");

// An invalid date gives an empty text, so its placeholder stays blank.
QString dmy(const QDate& d) { return d.isValid() ? d.toString(kDmy) : QString(); }

// Two texts with one blank between them, or the one that is there.
QString joined(const QString& a, const QString& b) {
    // Both parts are trimmed first, so padded fields "POP   " and "ION" give "POP ION"; two blank
    // parts give "".
    const QString x = a.trimmed(), y = b.trimmed();
    if (x.isEmpty()) return y;
    if (y.isEmpty()) return x;
    return x + u' ' + y;
}

// The number of an act as printed: "12", "12A" with its letter.
QString actNumber(const ActRecord& act) {
    // NR is printed as an integer and NRDET's trimmed text is appended with no blank between them:
    // NR 12 with NRDET "A " gives "12A", and an empty NRDET gives "12".
    return QString::number(act.number(QStringLiteral("NR"))) + act.text(QStringLiteral("NRDET")).trimmed();
}

// Binds only the fields of type C, N or D in the layout; fields of other types are not loaded into
// the records.
std::vector<FieldBinding> allBindings(const std::vector<dbase::FieldDef>& layout) {
    QStringList names;
    for (const auto& f : layout)
        if (f.type == 'C' || f.type == 'N' || f.type == 'D') names << QString::fromStdString(f.name);
    return BindingsFromLayout(layout, names);
}

// The acts of `table` dated in the period, by number.
std::vector<ActRecord> actsOfPeriod(const QString& table, const std::vector<dbase::FieldDef>& layout, const QDate& from,
                                    const QDate& to) {
    const auto bindings = allBindings(layout);
    // The table name is the program's own; the dates are bound.
    const dbase::Rows rows =
        db().select(QStringLiteral("SELECT * FROM %1 WHERE DINDATA >= ?1 AND DINDATA <= ?2 ORDER BY NR, CRT")
                        .arg(table)
                        .toStdString(),
                    {DateValue(from), DateValue(to)});
    // One record per row, in the query's NR then CRT order. Both date bounds are inclusive, so an
    // act dated exactly `to` is included.
    std::vector<ActRecord> out;
    out.reserve(rows.rows.size());
    for (const auto& r : rows.rows) out.push_back(LoadRecord(bindings, rows.columns, r));
    return out;
}

// Only the list's file name appears in the message, not its full path.
QString lockError(const QString& path) {
    return QStringLiteral("Lista judetelor %1 este folosita de alt calculator; incercati din nou.")
        .arg(QFileInfo(path).fileName());
}

// The bytes are decoded from code page 1250 and split on line feeds. Each line goes through
// TrimBlanks and is dropped when that leaves it empty; duplicate lines are kept.
QStringList parseCounties(const QByteArray& bytes) {
    const QString text = QString::fromStdString(dbase::fromCp1250(std::string_view(bytes.constData(), size_t(bytes.size()))));
    QStringList out;
    for (const QString& line : text.split(u'\n')) {
        const QString county = TrimBlanks(line);
        if (!county.isEmpty()) out << county;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- counties

QStringList ReadCountyList() {
    // A missing or unopenable file gives an empty list, which the caller cannot tell apart from an
    // empty file.
    QFile f(dataPath(kCountyListFile));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return parseCounties(f.readAll());
}

QStringList AddCounty(const QString& county) {
    const QString path = dataPath(kCountyListFile);
    // The lock is a separate file named after the list plus ".lock", so every process working on
    // the same data folder contends for it.
    QLockFile lock(path + QStringLiteral(".lock"));
    // A lock older than 30 seconds counts as abandoned and may be taken over; tryLock waits up to
    // 5 seconds before this throws.
    lock.setStaleLockTime(30 * 1000);
    if (!lock.tryLock(5 * 1000)) throw std::runtime_error(lockError(path).toStdString());

    QStringList list;
    {
        QFile f(path);
        // A missing file is not an error: the list starts empty and the write below creates the
        // file. An existing file that cannot be opened throws.
        if (f.exists() && !f.open(QIODevice::ReadOnly))
            throw std::runtime_error(FileFailure(FileAction::Read, f).toStdString());
        if (f.isOpen()) list = parseCounties(f.readAll());
    }
    // The county as the file keeps it (comma-below letters become cedilla ones).
    std::string encoded;
    char32_t bad = 0;
    // The trimmed county is encoded to code page 1250 and then decoded back. The comparison below
    // therefore uses the same characters the file would hold. A character outside the code page
    // throws before anything is written.
    if (!dbase::toCp1250(TrimBlanks(county).toStdString(), encoded, bad))
        throw std::runtime_error(
            QStringLiteral("Judetul %1 are un caracter care nu poate fi pastrat in lista!").arg(county).toStdString());
    const QString wanted = QString::fromStdString(dbase::fromCp1250(encoded));
    // An empty county, or one already present, returns the list without writing. The test is exact
    // and case-sensitive, so "cluj" typed next to a stored "Cluj" adds a second entry.
    if (wanted.isEmpty() || list.contains(wanted)) return list;
    list << wanted;

    std::string bytes;
    // The whole list is re-encoded, each entry followed by CR LF. Entries read from the file are
    // re-encoded too, so any entry that fails encoding stops the write.
    for (const QString& c : list) {
        std::string line;
        if (!dbase::toCp1250((c + QStringLiteral("\r\n")).toStdString(), line, bad))
            throw std::runtime_error(
                QStringLiteral("Judetul %1 are un caracter care nu poate fi pastrat in lista!").arg(c).toStdString());
        bytes += line;
    }
    // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed or
    // short write leaves the old file in place. The lock is still held here and is released when
    // `lock` leaves scope on return or throw.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) ||
        !out.commit())
        throw std::runtime_error(FileFailure(FileAction::Write, out, QStringLiteral("lista judetelor")).toStdString());
    return list;
}

// ---------------------------------------------------------------- texts

SenderOffice CurrentSenderOffice() {
    // The settings are read again on each call.
    const OfficeValues v = OfficeSettings::Read();
    return {v.judet, v.consiliul, v.eliberat};
}

QString ActDateText(const QDate& date) {
    // MM and dd give a zero-padded month and day.
    if (!date.isValid() || DayNumber(date) < 100) return QStringLiteral("anul ...... luna .... ziua ....");
    return QStringLiteral("anul %1 luna %2 ziua %3")
        .arg(date.toString(QStringLiteral("yyyy")), date.toString(QStringLiteral("MM")), date.toString(QStringLiteral("dd")));
}

QString ChildWord(const QString& sex) {
    // Leading blanks are ignored, so " f" gives "fiica"; an empty sex word gives "fiul".
    return sex.trimmed().startsWith(u'F', Qt::CaseInsensitive) ? QStringLiteral("fiica") : QStringLiteral("fiul");
}

// The council type is upper-cased, so "local" prints as "LOCAL". The letter's date goes through
// dmy, so an invalid date leaves [DATA] empty.
TemplateValues LetterValues(const SenderOffice& office, const LetterHead& head) {
    return {
        {QStringLiteral("[JUDET]"), office.judet},
        {QStringLiteral("[CONSILIUL]"), office.consiliul},
        {QStringLiteral("[NR]"), head.nr},
        {QStringLiteral("[DATA]"), dmy(head.data)},
        {QStringLiteral("[TIPCONSILIU]"), head.tipConsiliu.toUpper()},
        {QStringLiteral("[CONSILIUDEST]"), head.consiliuDest},
        {QStringLiteral("[JUDETDEST]"), head.judetDest},
    };
}

namespace {

// The placeholders that name the person and the act, after the letter's head.
struct PersonValues {
    // Every field is placed as it is, except dataAct, which goes through ActDateText. The two
    // mention fields hold the same text, except in spouse letters, where they hold the long and
    // the short form.
    QString nume, cnp, tipAct, tipFiu, tata, mama, primaria, nrAct;
    QDate dataAct;
    QString mentiuneA, mentiuneB;
};

// The head's seven values come first and the person's eleven follow.
TemplateValues letter(const SenderOffice& office, const LetterHead& head, const PersonValues& p) {
    TemplateValues v = LetterValues(office, head);
    v.insert(v.end(), {
                          {QStringLiteral("[NUME]"), p.nume},
                          {QStringLiteral("[CNP]"), p.cnp},
                          {QStringLiteral("[TIPACT]"), p.tipAct},
                          {QStringLiteral("[TIPFIU]"), p.tipFiu},
                          {QStringLiteral("[TATA]"), p.tata},
                          {QStringLiteral("[MAMA]"), p.mama},
                          {QStringLiteral("[PRIMARIA]"), p.primaria},
                          {QStringLiteral("[NRACT]"), p.nrAct},
                          {QStringLiteral("[DATAACT]"), ActDateText(p.dataAct)},
                          {QStringLiteral("[MENTIUNEA]"), p.mentiuneA},
                          {QStringLiteral("[MENTIUNEB]"), p.mentiuneB},
                      });
    return v;
}

}  // namespace

TemplateValues BirthMentionLetter(const ActRecord& b, const QString& mention, const SenderOffice& office,
                                  const LetterHead& head, const QString& actEliberatDe) {
    PersonValues p;
    // The C-, T- and M-prefixed fields give [NUME], [TATA] and [MAMA] respectively.
    p.nume = joined(b.text(QStringLiteral("CNUME")), b.text(QStringLiteral("CPRENUME")));
    p.cnp = b.text(QStringLiteral("CCNP"));
    p.tipAct = QStringLiteral("nastere");
    p.tipFiu = ChildWord(b.text(QStringLiteral("CSEX")));
    p.tata = joined(b.text(QStringLiteral("TNUME")), b.text(QStringLiteral("TPRENUME")));
    p.mama = joined(b.text(QStringLiteral("MNUME")), b.text(QStringLiteral("MPRENUME")));
    // The authority comes from the caller (the dialog), not from office.eliberatDe as in the other
    // letters.
    p.primaria = actEliberatDe;
    // NR alone, without the NRDET letter that actNumber would add.
    p.nrAct = QString::number(b.number(QStringLiteral("NR")));
    p.dataAct = b.date(QStringLiteral("DINDATA"));
    p.mentiuneA = p.mentiuneB = mention;
    return letter(office, head, p);
}

TemplateValues MarriageMentionLetter(const ActRecord& m, const QString& mention, const SenderOffice& office,
                                     const LetterHead& head) {
    auto t = [&](const char* f) { return m.text(QLatin1String(f)); };
    PersonValues p;
    p.nume = joined(t("MNUME"), t("MPRENUME"));
    p.cnp = t("MCNP");
    p.tipAct = QStringLiteral("casatorie");
    p.tipFiu = QStringLiteral("fiul");
    p.tata = joined(t("MTATAN"), t("MTATAP"));
    // [MAMA] carries the husband's mother, then the wife and her parents: "<husband's mother> si a
    // <wife>, fiica lui <wife's father> si a <wife's mother>".
    p.mama = joined(t("MMAMAN"), t("MMAMAP")) + QStringLiteral(" si a ") + joined(t("FNUME"), t("FPRENUME")) +
             QStringLiteral(", fiica lui ") + joined(t("FTATAN"), t("FTATAP")) + QStringLiteral(" si a ") +
             joined(t("FMAMAN"), t("FMAMAP"));
    p.primaria = office.eliberatDe;
    p.nrAct = QString::number(m.number(QStringLiteral("NR")));
    p.dataAct = m.date(QStringLiteral("DINDATA"));
    p.mentiuneA = p.mentiuneB = mention;
    return letter(office, head, p);
}

MarriageMention MarriageMentionText(const ActRecord& m, Spouse holder, const SenderOffice& office) {
    auto t = [&](const char* f) { return m.text(QLatin1String(f)).trimmed(); };
    const bool wife = holder == Spouse::Wife;
    const QString husband = joined(t("MNUME"), t("MPRENUME"));
    const QString wifeName = joined(t("FNUME"), t("FPRENUME"));
    // The opening names the other spouse. A wife holder reads "Căsătorită cu" plus the husband's
    // name; a husband reads "Căsătorit cu" plus the wife's. The act number includes its NRDET
    // letter.
    const QString start = (wife ? QStringLiteral("Căsătorită cu ") + husband : QStringLiteral("Căsătorit cu ") + wifeName) +
                          QStringLiteral(", act de căsătorie nr. ") + actNumber(m) + QStringLiteral(" din ") +
                          dmy(m.date(QStringLiteral("DINDATA"))) + QStringLiteral(", înregistrat la ") +
                          office.eliberatDe + QStringLiteral(", judetul ") + office.judet +
                          QStringLiteral(". După încheierea căsătoriei titularul poartă numele de familie ");
    // The holder's family name after marriage: FNUMEF for the wife, MNUMEF for the husband.
    const QString own = wife ? t("FNUMEF") : t("MNUMEF");
    MarriageMention out;
    out.shortForm = start + own + u'.';
    out.longForm = start + own +
                   (wife ? QStringLiteral(", iar sotul poartă numele de familie ") + t("MNUMEF")
                         : QStringLiteral(", iar sotia poartă numele de familie ") + t("FNUMEF")) +
                   u'.';
    return out;
}

TemplateValues SpouseBirthLetter(const ActRecord& m, Spouse holder, const SenderOffice& office, const QString& nr,
                                 const QDate& data) {
    // Every person field of this letter is read through the holder's prefix: for the wife,
    // t("CNP") reads FCNP and t("LOC") reads FLOC.
    const QString s = holder == Spouse::Wife ? QStringLiteral("F") : QStringLiteral("M");
    auto t = [&](const char* f) { return m.text(s + QLatin1String(f)); };
    const MarriageMention mention = MarriageMentionText(m, holder, office);
    // The letter is addressed to a LOCAL council, with the locality and county taken from the
    // holder's LOC and JUD fields.
    LetterHead head{nr, data, QStringLiteral("LOCAL"), t("LOC"), t("JUD")};
    PersonValues p;
    p.nume = joined(t("NUME"), t("PRENUME"));
    p.cnp = t("CNP");
    p.tipAct = QStringLiteral("nastere");
    p.tipFiu = holder == Spouse::Wife ? QStringLiteral("fiica") : QStringLiteral("fiul");
    p.tata = joined(t("TATAN"), t("TATAP"));
    p.mama = joined(t("MAMAN"), t("MAMAP"));
    p.primaria = QStringLiteral("Primaria ") + t("LOC").trimmed();
    // ACTNR is taken as stored text, not formatted as a number.
    p.nrAct = t("ACTNR");
    p.dataAct = m.date(s + QStringLiteral("ACTDATA"));
    // [MENTIUNEA] gets the long form, which names both spouses' new names; [MENTIUNEB] gets the
    // short form.
    p.mentiuneA = mention.longForm;
    p.mentiuneB = mention.shortForm;
    return letter(office, head, p);
}

TemplateValues DeathBirthLetter(const ActRecord& d, const SenderOffice& office, const QString& nr, const QDate& data) {
    auto t = [&](const char* f) { return d.text(QLatin1String(f)); };
    const bool woman = t("SEX").trimmed().toUpper().startsWith(u'F');
    LetterHead head{nr, data, QStringLiteral("LOCAL"), t("LOC"), t("JUD")};
    PersonValues p;
    // The father's first initial goes between surname and first name: NUME, the first letter of
    // TPRENUME, then PRENUME. An empty TPRENUME drops the initial, because joined skips empty
    // parts.
    const QString fatherInitial = t("TPRENUME").trimmed().left(1);
    p.nume = CleanText(joined(joined(t("NUME"), fatherInitial), t("PRENUME")));
    p.cnp = t("CNP");
    p.tipAct = QStringLiteral("nastere");
    p.tipFiu = woman ? QStringLiteral("fiica") : QStringLiteral("fiul");
    p.tata = joined(t("TNUME"), t("TPRENUME"));
    p.mama = joined(t("MNUME"), t("MPRENUME"));
    p.primaria = t("LOC");
    p.nrAct = t("ACTNR");
    p.dataAct = d.date(QStringLiteral("ACTDATA"));
    // The death date (DECDATA), the act's NR and its registration date (DINDATA), and the office's
    // issuer and county; a woman's mention reads "Decedată".
    p.mentiuneA = (woman ? QStringLiteral("Decedată la data de ") : QStringLiteral("Decedat la data de ")) +
                  dmy(d.date(QStringLiteral("DECDATA"))) + QStringLiteral(", act nr.") +
                  QString::number(d.number(QStringLiteral("NR"))) + QStringLiteral(" din ") +
                  dmy(d.date(QStringLiteral("DINDATA"))) + QStringLiteral(", înregistrat la ") + office.eliberatDe +
                  QStringLiteral(", judetul ") + office.judet + u'.';
    p.mentiuneB = p.mentiuneA;
    return letter(office, head, p);
}

// Each marriage act gives two pages, the wife's before the husband's. Both use NRINREG as the
// letter number and DINDATA as its date, so the result has twice as many pages as acts.
std::vector<TemplateValues> MarriagePeriodLetters(const QDate& from, const QDate& to, const SenderOffice& office) {
    std::vector<TemplateValues> pages;
    for (const ActRecord& m : actsOfPeriod(QStringLiteral("Casatorie"), MarriageFields(), from, to)) {
        const QString nr = QString::number(m.number(QStringLiteral("NRINREG")));
        const QDate data = m.date(QStringLiteral("DINDATA"));
        pages.push_back(SpouseBirthLetter(m, Spouse::Wife, office, nr, data));
        pages.push_back(SpouseBirthLetter(m, Spouse::Husband, office, nr, data));
    }
    return pages;
}

std::vector<TemplateValues> DeathPeriodLetters(const QDate& from, const QDate& to, const SenderOffice& office) {
    std::vector<TemplateValues> pages;
    // One page per death act, numbered NRINREG and dated DINDATA.
    for (const ActRecord& d : actsOfPeriod(QStringLiteral("Decese"), DeathFields(), from, to))
        pages.push_back(DeathBirthLetter(d, office, QString::number(d.number(QStringLiteral("NRINREG"))),
                                         d.date(QStringLiteral("DINDATA"))));
    return pages;
}

std::optional<ActRecord> ReadAct(const QString& table, const std::vector<dbase::FieldDef>& layout, qint64 crt) {
    const dbase::Rows rows =
        db().select(QStringLiteral("SELECT * FROM %1 WHERE CRT = ?1").arg(table).toStdString(), {std::int64_t(crt)});
    // No row gives nullopt; when several rows match, only the first is loaded.
    if (rows.rows.empty()) return std::nullopt;
    return LoadRecord(allBindings(layout), rows.columns, rows.rows.front());
}

// ---------------------------------------------------------------- documents

QString LetterTemplate(bool writeMissing) {
    const QString path = dataPath(kLetterTemplateFile);
    // An existing file is returned as it is and never overwritten.
    if (QFileInfo(path).isFile()) return path;
    if (!writeMissing) return {};
    try {
        // A TemplateError gives "" instead of propagating. The isFile check after it also covers
        // an extraction that ran but left no file.
        ExtractTemplate(QStringLiteral("Comunicare"), QStringLiteral("MODEL"), path);
    } catch (const TemplateError&) {
        return {};
    }
    return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace orvelin::registers
