// The death register's dialogs: the act search (TCautaDecesF), the extract's
// number and recipient (TExtrasDecesF), the burial certificate's number (TAdevNr),
// and the periods of the lists: identity documents (TBorderouF), military booklets
// (TLivSelect) and succession annexes (TSelPerAnx). Each shows modally through the
// seam and leaves its values in its controls; the register window does the work.
#pragma once

#include "registers/common/gui/search_dialog.h"
#include "registers/deaths/death_register.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelin {
class TDateEdit;
}

namespace orvelin::registers::deaths {

// "Cautare Acte de Deces": the criteria stay filled between searches.
class TCautaDecesF : public SearchDialog {
    Q_OBJECT
public:
    explicit TCautaDecesF(QWidget* parent = nullptr);

    QLineEdit *NrAct, *AnulAct, *Edit1, *Edit2;

    // Shows the dialog: cancelled, no criterion, or the filter of the criteria.
    SearchOutcome Cauta() override;
    void ClearSearch();
    DeathSearchCriteria criteria() const;
};

// A dialog whose Enter moves to the next control, and presses `confirm` in the
// controls that end it.
class DeathDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    QPushButton* confirm_ = nullptr;
    QList<QWidget*> confirmFrom_;
};

// The death extract: "Listare Extras de deces".
class TExtrasDecesF : public DeathDialog {
    Q_OBJECT
public:
    explicit TExtrasDecesF(QWidget* parent = nullptr);

    QLineEdit *NrExtras, *Edit5;
    QPushButton *ListB, *RenuntB;

    // The counter's proposal and the last recipient; the request when the clerk
    // confirmed it. The counter moves only once the extract is written.
    std::optional<ExtractRequest> ListOk();
    void ListBClick();
    ExtractRequest request() const;
};

// The number of a document: the burial certificate's, with "Auto" numbering.
class TAdevNr : public DeathDialog {
    Q_OBJECT
public:
    explicit TAdevNr(QWidget* parent = nullptr);

    QLabel* TitluC;
    QLineEdit* Numar;
    TDateEdit* DinData;
    QCheckBox* AutoNum;  // "Auto": automatic numbering
    QPushButton *ListB, *RenuntB;

    // The burial certificate's number: the proposal shown (the counter with "Auto",
    // the act's registration number without), the clerk's choice when confirmed.
    // Ticking "Auto" shows the counter; unticking, the act's number again.
    std::optional<BurialChoice> AskNumber(const QString& title, const BurialProposal& proposal, qint64 actNumber);
    void ListBClick();

private:
    qint64 actNumber_ = 0, counter_ = 0;
};

// "Borderou cu buletinele de predat".
class TBorderouF : public DeathDialog {
    Q_OBJECT
public:
    explicit TBorderouF(QWidget* parent = nullptr);

    QLineEdit* Numar;
    TDateEdit *DataA1, *DataA2;
    QComboBox *DomJud, *DomLoc;
    QPushButton *ListB, *RenuntB;

    bool AskBorderou();
    void ListBClick();
    Period period() const;
};

// "Tabel Livrete militare".
class TLivSelect : public DeathDialog {
    Q_OBJECT
public:
    explicit TLivSelect(QWidget* parent = nullptr);

    QLineEdit *NrTab, *CatreTab;
    TDateEdit *DataTab, *DeLa, *PanaLa;
    QPushButton *ListB, *RenuntB;

    // The list's number and recipient proposed again; stored when accepted.
    std::optional<BookletRequest> AskLivrete();
    void ListBClick();
    BookletRequest request() const;
};

// "Proceduri succesorale": the period and the act numbers of an annex.
class TSelPerAnx : public DeathDialog {
    Q_OBJECT
public:
    explicit TSelPerAnx(QWidget* parent = nullptr);

    QLabel* TitluL;
    TDateEdit *DeLa, *PanaLa;
    QLineEdit *Nr0, *Nr1;
    QPushButton *AlesB, *RenuntB;

    std::optional<AnnexRequest> AskAnexa(const QString& heading, const AnnexRequest& proposal);
    void AlesBClick();
    AnnexRequest request() const;
};

}  // namespace orvelin::registers::deaths
