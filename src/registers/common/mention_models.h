// The catalogue of mention models (MentSTAS.dbf): the models offered to a register,
// and adding, changing and deleting them from the model picker.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvelin::registers {

struct MentionModel {
    qint64 id = 0;  // IDM
    QString letter; // TIP: "N", "C", "D" or "X" (any register)
    QString text;   // LIN1 followed by LIN2
};

// A model keeps at most this many characters (two pieces).
inline constexpr int kModelPieces = 2;

// The model editor's "&Memoreaza": "Nu ati scris nimic!" for an empty text, and
// the mention's "too long" message for one the two pieces cannot hold whole.
std::optional<QString> ModelTextProblem(const QString& text);

// The models of register `letter` and those for any register, by IDM.
std::vector<MentionModel> ModelsFor(const QString& letter);

// Adds a model for register `letter` (a model added from a register belongs to it,
// never to "X"), its IDM from the counter IDM; nothing when the cleaned text is
// empty or does not fit in the two pieces.
std::optional<qint64> AddModel(const QString& letter, const QString& text);

// Changes the text of model `id`; its register stays. False when the text is
// empty or does not fit.
bool UpdateModel(qint64 id, const QString& text);

void DeleteModel(qint64 id);

}  // namespace orvelin::registers
