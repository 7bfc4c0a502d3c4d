// TNumericEdit: an edit for numbers typed key by key (digits, minus, the decimal
// separator, Backspace, Delete), limited by the pattern Maska, that remembers the
// value it was loaded with.
#pragma once

#include <QLineEdit>

namespace orvelin {

class TNumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumericEdit(QWidget* parent = nullptr);

    // Sets Initial and the text to `value`.
    void LoadValue(const QString& value);

    // Limit pattern: 0 means no limit; a negative one allows the minus sign; its
    // length written as a number bounds the text and its decimals the typed ones.
    double Maska() const { return maska_; }
    void setMaska(double maska) { maska_ = maska; }

    QString Initial() const { return initial_; }
    void setInitial(const QString& value) { initial_ = value; }

    // The text equals Initial, or it is empty and Initial is a zero number.
    bool Intact() const;

    // The text as a number, 0 when it is not one.
    double Value() const;

    // Whether Maska lets the edit show `text`.
    static bool MaskaAccepts(double maska, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    double maska_ = 0;
    QString initial_;
};

}  // namespace orvelin
