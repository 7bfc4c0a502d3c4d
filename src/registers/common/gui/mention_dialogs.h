// The mention dialogs the three registers share: the mention editor TMentiuni,
// the model picker TSelMent and the model editor TAddMentM.
#pragma once

#include "registers/common/mention_models.h"
#include "registers/common/mention_rules.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace orvelin {
class TDateEdit;
}

namespace orvelin::registers {

// TAddMentM: "Model Mentiune", the text of one mention model, added or changed.
class TAddMentM : public QDialog {
    Q_OBJECT
public:
    explicit TAddMentM(QWidget* parent = nullptr);

    QPlainTextEdit* Mentiune;  // "Continut": at most the two pieces a model keeps
    QPushButton* MemoB;        // "&Memoreaza"
    QPushButton* RenuntB;      // "&Renunt"

    // Adds (an empty text) or modifies (the text the picker put in); true when
    // the clerk saved, the cleaned text then in text().
    bool EditeazaModel(bool add);
    QString text() const;

    // "&Memoreaza": the text is cleaned and shown cleaned; an empty one, or one
    // the two pieces cannot hold whole, is refused with a balloon.
    void MemoBClick();

private:
    bool saved_ = false;
};

// TSelMent: "Modele de mentiuni", the picker of the models of one register
// (and of those for any register), where the clerk also adds, changes and
// deletes models.
class TSelMent : public QDialog {
    Q_OBJECT
public:
    explicit TSelMent(QWidget* parent = nullptr);

    QTableWidget* DBGrid1;  // "Lista mentiuni": one column "Continut", the model's first piece
    QLabel* MentLarg;       // "Mentiunea completa": the whole text of the current model
    QPushButton* AlesB;     // "&Am ales"
    QPushButton* Button1;   // "Adauga Model"
    QPushButton* Button2;   // "Modifica Model"
    QPushButton* Button3;   // "Sterge Model"
    QPushButton* RenuntB;   // "&Renunt"

    TAddMentM* editor() const { return editor_; }

    // Shows the models of register `letter` and the "X" ones, by IDM; true when
    // the clerk chose one, whose whole text is then in MentLarg.
    bool AlegeModel(const QString& letter);

    const std::vector<MentionModel>& models() const { return models_; }
    // The model on the grid's current row; nothing when the list is empty.
    std::optional<MentionModel> current() const;

    void AlesBClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the list again and stands on model `id` (on the first model when
    // it is not there).
    void reopenAt(std::optional<qint64> id);
    void currentChanged();

    TAddMentM* editor_;
    QString letter_;
    std::vector<MentionModel> models_;
    bool chosen_ = false;
};

// TMentiuni: the mention editor of the three registers (date and text of one
// mention), with the model picker behind "Alege un model predefinit".
class TMentiuni : public QDialog {
    Q_OBJECT
public:
    explicit TMentiuni(QWidget* parent = nullptr);

    TDateEdit* DataC;           // "Data"
    QPlainTextEdit* MentiuneC;  // "Continut": at most the characters the register's pieces hold
    QPushButton* ModelSelB;     // "Alege un model predefinit"
    QPushButton* MemoBut;       // "&Memoreaza"
    QPushButton* CancelBut;     // "&Renunt"

    TSelMent* picker() const { return picker_; }

    // The write the register window runs while the editor is still open: nothing
    // when it saved, otherwise the error, shown while the editor stays open with
    // what the clerk typed.
    using Save = std::function<std::optional<QString>(const QDate& date, const QString& text)>;

    // The register's pieces: the text takes at most 254 characters for each, so
    // nothing typed is dropped at save time. Set before a text is loaded.
    void setPieces(int pieces);
    int capacity() const;

    // Shows the editor for the register of `letter` (the models it offers), under
    // the title of `mode`; adding starts from today and an empty text, modifying
    // keeps what the caller loaded. True when the clerk saved (and `save`, when
    // given, wrote it).
    bool EditeazaMentiunea(MentionMode mode, const QString& letter, int pieces, Save save = {});

    QDate date() const;
    // The text cleaned, as it is stored, and its pieces.
    QString text() const;
    QStringList pieces() const;

    void MemoButClick();
    void ModelSelBClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TSelMent* picker_;
    QString letter_;
    int pieces_ = 2;
    Save save_;
    bool accepted_ = false;
};

}  // namespace orvelin::registers
