#include "core/resync.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

namespace orvelin {
namespace {

// The largest value of the field over the tables; missing tables and empty ones count
// as 0. Tables that cannot be read are added to `unread`.
qint64 largest(const std::vector<std::string>& tables, const std::string& field, QStringList& unread) {
    qint64 best = 0;
    for (const std::string& t : tables) {
        const QString file = dataPath(QString::fromStdString(t) + QStringLiteral(".dbf"));
        if (!QFileInfo::exists(file)) continue;
        try {
            // From the index kept beside the table when it keeps the field: the
            // maintenance has just built it, so the table is not read again.
            best = std::max(best, IntOf(db().scalar("SELECT dbf_max(?1, ?2)", {t, field})));
        } catch (const std::exception&) {
            unread << QFileInfo(file).fileName();
        }
    }
    return best;
}

}  // namespace

QStringList ResyncCounters() {
    struct Counter {
        const char* key;
        std::vector<std::string> tables;
        const char* field;
    };
    const Counter counters[] = {
        {"CRT", {"Nastere", "NastereOld", "Casatorie", "Decese", "Rectificari"}, "CRT"},
        {"IDMENT", {"MentN", "MentNOld", "MentC", "MentD"}, "IDMENT"},
        {"TRID", {"Transcrieri"}, "TRID"},
        {"CODARH", {"Arhiva"}, "CODARH"},
        {"RECTIFCRT", {"Rectificari"}, "CRT"},
        {"NRR", {"RectifDet"}, "NRR"},
        {"IDEXT", {"StatNasV", "StatNasM", "StatCas", "StatDec"}, "IDEXT"},
    };
    QStringList unread;
    for (const Counter& c : counters) {
        const qsizetype unreadBefore = unread.size();
        const qint64 next = largest(c.tables, c.field, unread) + 1;
        const bool allRead = unread.size() == unreadBefore;
        RaiseIndex(QString::fromLatin1(c.key), next, allRead);
    }
    return unread;
}

}  // namespace orvelin
