// TMemoryEdit: an ordinary text edit that remembers the value it was loaded with
// and tells whether the user changed it.
#pragma once

#include <QLineEdit>

namespace orvelin {

class TMemoryEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMemoryEdit(QWidget* parent = nullptr);

    // Sets Initial and the text to `value`; the edit is then intact.
    void LoadValue(const QString& value);

    QString Initial() const { return initial_; }
    void setInitial(const QString& value) { initial_ = value; }

    // true: the comparison with Initial respects letter case (default false).
    bool Majuscule() const { return majuscule_; }
    void setMajuscule(bool on) { majuscule_ = on; }

    // The text has not changed from Initial.
    bool Intact() const;

private:
    QString initial_;
    bool majuscule_ = false;
};

}  // namespace orvelin
