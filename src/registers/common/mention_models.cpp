/*
 * Stores mention models in the MentSTAS table. Each text is cleaned and split into two pieces,
 * LIN1 and LIN2, which ModelsFor joins back. modelPieces is the check shared by ModelTextProblem,
 * AddModel and UpdateModel, so all three refuse the same texts.
 */
#include "registers/common/mention_models.h"

#include "registers/common/stores.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

namespace orvelin::registers {

namespace {

// nullopt when the text is empty after CleanText, or when SplitMention cannot fit it into two
// pieces.
std::optional<QStringList> modelPieces(const QString& text) {
    const QString clean = CleanText(text);
    if (clean.isEmpty()) return std::nullopt;
    return SplitMention(clean, kModelPieces);
}

}  // namespace

std::optional<QString> ModelTextProblem(const QString& text) {
    if (CleanText(text).isEmpty()) return QStringLiteral("Nu ati scris nimic!");
    if (!modelPieces(text)) return kMentionTooLong;
    return std::nullopt;
}

std::vector<MentionModel> ModelsFor(const QString& letter) {
    const dbase::Rows rows = db().select(
        "SELECT IDM, TIP, LIN1, LIN2 FROM MentSTAS WHERE TIP = ?1 OR TIP = 'X' ORDER BY IDM", {TextValue(letter)});
    std::vector<MentionModel> out;
    // LIN1 and LIN2 are joined with no separator. The "X" models come mixed in with the register's
    // own models, by IDM.
    for (const auto& r : rows.rows) out.push_back({IntOf(r[0]), TextOf(r[1]), TextOf(r[2]) + TextOf(r[3])});
    return out;
}

std::optional<qint64> AddModel(const QString& letter, const QString& text) {
    const auto pieces = modelPieces(text);
    if (!pieces) return std::nullopt;
    // Takes the counter's next value; AddPickedModel raises the counter first.
    const qint64 id = NextIndex(QStringLiteral("IDM")).toLongLong();
    db().exec("INSERT INTO MentSTAS (IDM, TIP, LIN1, LIN2) VALUES (?1, ?2, ?3, ?4)",
              {std::int64_t(id), TextValue(letter), TextValue(pieces->at(0)), TextValue(pieces->at(1))});
    return id;
}

bool UpdateModel(qint64 id, const QString& text) {
    const auto pieces = modelPieces(text);
    if (!pieces) return false;
    db().exec("UPDATE MentSTAS SET LIN1 = ?1, LIN2 = ?2 WHERE IDM = ?3",
              {TextValue(pieces->at(0)), TextValue(pieces->at(1)), std::int64_t(id)});
    return true;
}

void DeleteModel(qint64 id) { db().exec("DELETE FROM MentSTAS WHERE IDM = ?1", {std::int64_t(id)}); }

}  // namespace orvelin::registers
