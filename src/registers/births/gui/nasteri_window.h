// TFNasteri: the birth register window, and TSelNasF, the birth act search dialog.
#pragma once

#include "registers/common/gui/search_dialog.h"
#include "registers/births/birth_register.h"
#include "registers/common/gui/register_window.h"
#include "registers/births/gui/comunicari.h"

#include <QDialog>

class QAction;
class QComboBox;
class QMenu;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvelin::registers {
class TExtrasM;
class TPerComF;
}  // namespace orvelin::registers

namespace orvelin::registers::births {

class TAddNastere;
class TExtrasNF;
class TRapNStrain;

// "Cautare Act de Nastere": the criteria stay filled between searches.
class TSelNasF : public SearchDialog {
    Q_OBJECT
public:
    explicit TSelNasF(QWidget* parent = nullptr);

    QLineEdit *CNume, *Edit2, *Edit3, *Edit4, *AnulAct, *NrAct;

    // Shows the dialog; cancelled, no criterion, or the filter of the criteria.
    SearchOutcome Cauta() override;
    // Empties the six criteria.
    void CurataCampurile();
    BirthSearchCriteria criteria() const;
};

// "Domiciliul": the child's domicile as written in the identity document of the
// person the act names, and the guardian; read-only.
class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);

    QLabel* NumeL;                 // child's surname and first name
    QLabel *DJud, *DLoc, *DStr, *DNr, *DLitera, *DBl, *DSc, *DEt, *DAp, *DCnp, *DNume, *DPrenume;
    QComboBox* CazC;               // whose identity document; disabled
    QPushButton* InchideB;         // "&Inchide"

    void Arata(const ActRecord& act);
};

class TFNasteri : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFNasteri(QWidget* parent = nullptr);

    QRadioButton *AnCurentR, *ArhivaR;
    QLabel *ActL, *CopilL, *TataL, *MamaL;  // the selected act, read-only
    QPushButton* DomBut;                     // "Domiciliul"
    // The items of PopupMenu1.
    QAction *CertOriginal, *CertDuplicat, *ComunicariItem, *ExtrasItem, *ExtrasMItem, *StrainatateItem,
        *ParintiStrainiItem, *BorderouItem;
    QPushButton* NastereArh;                 // the scan command: "ACT SCANAT: Arata !"

    TAddNastere* editor() const { return editor_; }
    TSelNasF* search() const { return search_; }

    // Opens the window on the set chosen last (the current year at first) and
    // shows it modally.
    void NasteriShow();
    // Opens the act list of the set on screen, on its last act.
    void OpenTables();

    void DomButClick();
    // The reports of PopupMenu1 besides the certificate.
    void ComunicariClick();
    // A: the letter of the selected mention.
    void ListMentBClick() override;
    // The births' communications to the population records service.
    TForm25* Comunicari = new TForm25(this);
    void ExtrasClick();
    void ExtrasMultilingvClick();
    void StrainatateClick();
    void ParintiStrainiClick();
    void BorderouClick();
    TForm10* domicile() const { return domicile_; }
    // The dialogs and the report window of PopupMenu1's reports.
    TExtrasNF* extractDialog() const { return extras_; }
    TExtrasM* multilingualDialog() const { return extrasM_; }
    TRapNStrain* abroadReport() const { return rapStrain_; }
    TPerComF* periodDialog() const { return period_; }

protected:
    void showAct(const std::optional<ActRecord>& act) override;
    // The birth certificate form (LFormNas).
    void printCertificate(TListare& l, const dbase::Rows& actRow, const std::optional<CertificateRow>& certificate,
                          const std::vector<ActMention>& mentions, bool duplicate) override;

private:
    void switchSet();
    TAddNastere* editor_;
    TSelNasF* search_;
    TForm10* domicile_;
    bool opening_ = false;
    TExtrasNF* extras_;
    TExtrasM* extrasM_;
    TRapNStrain* rapStrain_;
    TPerComF* period_;
};

}  // namespace orvelin::registers::births
