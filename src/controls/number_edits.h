// The right-aligned number edits typed key by key: TNumericF (digits limited by
// MaskInt before and MaskZec after the decimal separator) and TNumeric (the same
// limits given by one pattern, Mask). A refused key is dropped with a beep.
#pragma once

#include <QLineEdit>

namespace orvelin {

// The key rules both edits share; the limits and two differences come from them.
class TNumberEditBase : public QLineEdit {
    Q_OBJECT
public:
    // The text as a number: ".5" reads as 0.5, "-.5" as -0.5, anything that is not
    // a number as 0.
    double Value() const;

    // The mask test of a candidate text against the digit limits.
    static bool MaskTest(int maskInt, int maskZec, const QString& text);

protected:
    TNumberEditBase(int maxLength, QWidget* parent);

    virtual int limitInt() const = 0;  // signed: positive forbids the minus sign
    virtual int limitZec() const = 0;
    // TNumericF deletes a selection before it handles a key and refuses the
    // separator without decimals; TNumeric does neither.
    virtual bool deletesSelectionFirst() const = 0;

    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    // Handles one typed character ('\b' for Backspace); false when it is refused.
    bool typeChar(QChar ch);
};

class TNumericF : public TNumberEditBase {
    Q_OBJECT
public:
    explicit TNumericF(QWidget* parent = nullptr);

    // Most digits before the separator (absolute value); positive forbids the minus
    // sign; 0 together with MaskZec 0 means no limit.
    int MaskInt() const { return maskInt_; }
    void setMaskInt(int n) { maskInt_ = n; }
    // Most digits after the separator; 0 forbids the separator.
    int MaskZec() const { return maskZec_; }
    void setMaskZec(int n) { maskZec_ = n; }

protected:
    int limitInt() const override { return maskInt_; }
    int limitZec() const override { return maskZec_; }
    bool deletesSelectionFirst() const override { return true; }

private:
    int maskInt_ = 0;
    int maskZec_ = 0;
};

class TNumeric : public TNumberEditBase {
    Q_OBJECT
public:
    explicit TNumeric(QWidget* parent = nullptr);

    // The whole part limits the digits before the separator (positive forbids the
    // minus sign), the fractional digits read as a number those after it:
    // 6.2 allows six and two. 0 means no limit.
    double Mask() const { return mask_; }
    void setMask(double mask) { mask_ = mask; }

protected:
    int limitInt() const override;
    int limitZec() const override;
    bool deletesSelectionFirst() const override { return false; }

private:
    double mask_ = 0;
};

}  // namespace orvelin
