// The rules of the mention editor, the model picker and the register window's
// mention commands, without windows: the add case of the editor, the picker's
// messages, and adding, modifying and deleting a mention as one transaction each.
#pragma once

#include "registers/common/register_description.h"
#include "registers/common/stores.h"

#include <QDate>
#include <QString>

#include <optional>

namespace orvelin::registers {

// What the mention editor does: add a mention (it starts from today and an empty
// text) or modify one (it keeps the date and text the caller loaded).
enum class MentionMode { Add, Modify };

// The title under which the register window opens the mention editor.
QString MentionEditorTitle(MentionMode mode);

// A message of the model picker: title and text of an OK/error Mesaj.
struct PickerMessage {
    QString title;
    QString text;
};

// The picker's commands on an empty list.
inline const PickerMessage kNothingChosen{QStringLiteral("Alegere Model"), QStringLiteral("\rNu ati ales nimic!")};
inline const PickerMessage kNothingToModify{QStringLiteral("Modificare Model"),
                                            QStringLiteral("\rNu aveti ce modifica!")};
inline const PickerMessage kNothingToDelete{QStringLiteral("Stergere Model"), QStringLiteral("\rNu aveti ce sterge!")};
// The confirmation (Da/Nu) before a model is deleted.
inline const PickerMessage kDeleteModelQuestion{QStringLiteral("Stergere Model"),
                                                QStringLiteral("\rDoriti sa stergeti modelul ?")};

// Adds a model from the picker of register `letter` (AddModel). The counter IDM
// is first raised above every IDM in the table: a counter left behind (the ini
// restored from an older copy, or lost) would otherwise give a second model the
// IDM of an existing one, and changing or deleting one would touch both.
std::optional<qint64> AddPickedModel(const QString& letter, const QString& text);

// The outcome of one mention write.
struct MentionWrite {
    bool saved = false;
    qint64 id = 0;   // IDMENT of the mention written
    QString error;   // why nothing was written
};

// The mention commands of a register window on one table set, each one
// transaction: a write that fails leaves the table as it was and says why.
class MentionWrites {
public:
    MentionWrites(TableSet set, int pieces) : store_(std::move(set), pieces), pieces_(pieces) {}

    // A new mention of act `crt`; its IDMENT from the shared counter.
    MentionWrite add(qint64 crt, const QDate& date, const QString& text) const;
    // Rewrites mention `id` (date and text); an id no longer in the table (deleted
    // on another workstation) is refused.
    MentionWrite modify(qint64 id, const QDate& date, const QString& text) const;
    // Deletes mention `id` only: another mention with the same act, date and text stays.
    MentionWrite remove(qint64 id) const;

private:
    MentionStore store_;
    int pieces_;
};

}  // namespace orvelin::registers
