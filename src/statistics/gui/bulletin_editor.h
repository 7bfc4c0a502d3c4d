// The four bulletin editors: TStatNasVF ("Buletin Statistic Nascut Viu"), TStatNasMF
// ("Buletin Statistic Nascut Mort"), TStatCasF ("Buletin Statistic Casatorie") and
// TStatDecesF ("Buletin Statistic de Deces"). One window made from the kind's
// control descriptions (statistics/editor_rules.h); the rules decide, the window
// shows.
#pragma once

#include "statistics/editor_rules.h"
#include "statistics/kinds.h"

#include <QDialog>
#include <QHash>

class QPushButton;
class QWidget;

namespace orvelin::statistics {

class BulletinEditor : public QDialog {
    Q_OBJECT
public:
    BulletinEditor(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }

    QPushButton* MemoBut = nullptr;    // "&Memoreaza"
    QPushButton* CancelBut = nullptr;  // "&Renunt"

    // The control of that name (e.g. "InrgSIRUTA"), null for none.
    QWidget* control(const QString& name) const { return controls_.value(name); }
    template <class W>
    W* control(const QString& name) const {
        return qobject_cast<W*>(control(name));
    }

    // Opens bulletin `idext` in the editor; true when the clerk saved it.
    bool Editeaza(qint64 idext);

    // "&Memoreaza": the checks in the office's order, a balloon on the first box
    // refused; otherwise the dictionary learns the codes, the bulletin is written and
    // the editor closes.
    void MemoButClick();

    const EditorState& state() const { return state_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    QWidget* makeControl(const ControlSpec& spec);
    void readState();
    void showState();
    void changed(const QString& name);

    Kind kind_;
    qint64 idext_ = 0;
    bool saved_ = false;
    bool showing_ = false;  // the state is being put into the controls: no change handlers
    EditorState state_;
    EditorLists lists_;
    QHash<QString, QWidget*> controls_;
};

// The editors by their names of old.
class TStatNasVF : public BulletinEditor {
    Q_OBJECT
public:
    explicit TStatNasVF(QWidget* parent = nullptr) : BulletinEditor(Kind::LiveBirth, parent) {}
};
class TStatNasMF : public BulletinEditor {
    Q_OBJECT
public:
    explicit TStatNasMF(QWidget* parent = nullptr) : BulletinEditor(Kind::Stillbirth, parent) {}
};
class TStatCasF : public BulletinEditor {
    Q_OBJECT
public:
    explicit TStatCasF(QWidget* parent = nullptr) : BulletinEditor(Kind::Marriage, parent) {}
};
class TStatDecesF : public BulletinEditor {
    Q_OBJECT
public:
    explicit TStatDecesF(QWidget* parent = nullptr) : BulletinEditor(Kind::Death, parent) {}
};

}  // namespace orvelin::statistics
