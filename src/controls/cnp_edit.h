// TCNPEdit: the edit of a personal numeric code. Only digits, Backspace and Delete
// change its text; it tells whether the code is valid and the birth date and sex
// the code encodes.
#pragma once

#include <QDate>
#include <QLineEdit>

namespace orvelin {

class TCNPEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCNPEdit(QWidget* parent = nullptr);

    // The text is a valid code, or it is empty and AcceptGol is true.
    bool Corect() const;
    // "masculin" or "feminin".
    QString Sex() const;
    // The date of birth in the code (the zero date 30.12.1899 for a short code).
    QDate NascutLa() const;

    // An empty code counts as valid (default true).
    bool AcceptGol() const { return acceptGol_; }
    void setAcceptGol(bool on) { acceptGol_ = on; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool acceptGol_ = true;
};

}  // namespace orvelin
