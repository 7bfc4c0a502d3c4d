/*
 * Checks and decodes the Romanian personal numeric code. CifraControl computes the weighted
 * control digit, Corect checks the sex digit, the date of birth and that control digit, and
 * NascutLa rebuilds the date with the same century rule as Corect, through anul. GetSex and
 * SexItem read only the first character. GetSex falls back to "feminin", while SexItem gives no
 * item for characters it does not know.
 */
#include "core/cnp.h"

namespace orvelin::cnp {

namespace {

// The weight for each of the twelve digits, read by position in CifraControl.
const char kPonderi[] = "279146358279";

// Accepts only ASCII '0' to '9', so digits from other scripts make a code invalid.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Year of birth: 2000 + YY for S 5 or 6, 1900 + YY otherwise.
int anul(QChar s, int yy) { return (s == u'5' || s == u'6') ? 2000 + yy : 1900 + yy; }

}  // namespace

// Characters after the twelfth are ignored, so a whole 13-digit code can be passed. Example:
// "500000000000" sums 5×2 = 10, remainder 10, so the control digit is 1.
int CifraControl(const QString& first12) {
    if (first12.size() < 12) return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!isDigit(first12[i])) return -1;
        sum += (first12[i].unicode() - u'0') * (kPonderi[i] - '0');
    }
    const int r = sum % 11;
    return r == 10 ? 1 : r;
}

bool Corect(const QString& code, bool acceptGol) {
    if (code.isEmpty()) return acceptGol;
    if (code.size() != 13) return false;
    for (QChar c : code)
        if (!isDigit(c)) return false;
    const QChar s = code[0];
    // S values 0, 3 and 4 are refused; 7, 8 and 9 pass and take the 1900 century.
    if (s == u'0' || s == u'3' || s == u'4') return false;
    const int yy = code.mid(1, 2).toInt();
    const int mm = code.mid(3, 2).toInt();
    const int dd = code.mid(5, 2).toInt();
    // Checks the real calendar, so for example 29 February exists only in leap years of the
    // century that S gives.
    if (!QDate::isValid(anul(s, yy), mm, dd)) return false;
    return CifraControl(code) == code[12].unicode() - u'0';
}

QDate NascutLa(const QString& code) {
    // Only the length is checked here, and code[0] picks the century without being checked as a
    // digit.
    if (code.size() <= 6) return DataZero();
    bool okY = false, okM = false, okD = false;
    const int yy = code.mid(1, 2).toInt(&okY);
    const int mm = code.mid(3, 2).toInt(&okM);
    const int dd = code.mid(5, 2).toInt(&okD);
    if (!okY || !okM || !okD) return DataZero();
    const QDate d(anul(code[0], yy), mm, dd);
    // Numeric parts that form no date, such as month 13, give 1 January 1900 rather than DataZero.
    return d.isValid() ? d : QDate(1900, 1, 1);
}

QString GetSex(const QString& code) {
    if (code.isEmpty()) return QStringLiteral("masculin");
    const QChar s = code[0];
    return (s == u'1' || s == u'5' || s == u'7' || s == u'9') ? QStringLiteral("masculin")
                                                               : QStringLiteral("feminin");
}

// Unlike GetSex, characters such as '3' or '4' give no item instead of "FEMININ".
QString SexItem(const QString& code) {
    if (code.isEmpty()) return QString();
    const QChar s = code[0];
    if (s == u'1' || s == u'5' || s == u'7' || s == u'9') return QStringLiteral("MASCULIN");
    if (s == u'2' || s == u'6' || s == u'8') return QStringLiteral("FEMININ");
    return QString();
}

}  // namespace orvelin::cnp
