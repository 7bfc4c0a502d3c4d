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

// The largest value of the field over the tables; missing tables and empty ones count as 0.
qint64 largest(const std::vector<std::string>& tables, const std::string& field) {
    qint64 best = 0;
    for (const std::string& t : tables) {
        if (!QFileInfo::exists(dataPath(QString::fromStdString(t) + QStringLiteral(".dbf")))) continue;
        // Table and field names are the program's own; no value reaches the text.
        best = std::max(best, IntOf(db().scalar("SELECT MAX(" + field + ") FROM " + t)));
    }
    return best;
}

}  // namespace

void ResyncCounters() {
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
    };
    for (const Counter& c : counters)
        SetIndex(QString::fromLatin1(c.key), QString::number(largest(c.tables, c.field) + 1));
}

}  // namespace orvelin
