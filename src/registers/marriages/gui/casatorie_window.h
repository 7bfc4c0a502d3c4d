// TCasatorieF: the marriage register window; TCautaCasatF, its search dialog;
// TExtrasCasatF, the dialog of the marriage extracts.
#pragma once

#include "registers/common/gui/search_dialog.h"
#include "registers/marriages/marriage_papers.h"
#include "registers/marriages/marriage_register.h"
#include "registers/common/gui/register_window.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace orvelin {
class TDateEdit;
}

namespace orvelin::registers {
class TExtrasM;
class TPerComF;
class TComunMentCas;
}

namespace orvelin::registers::marriages {

class TAddCasatorie;

// "Cautare Acte de Casatorie": the criteria stay filled between searches.
class TCautaCasatF : public SearchDialog {
    Q_OBJECT
public:
    explicit TCautaCasatF(QWidget* parent = nullptr);

    QLineEdit *Edit1, *Edit6, *Edit2, *Edit3, *Edit4, *Edit5, *NrAct, *AnulAct;

    // Shows the dialog; cancelled, no criterion, or the filter of the criteria.
    SearchOutcome Cauta() override;
    // Empties every criterion ("Afiseaza toate actele").
    void ClearSearch();
    MarriageSearchCriteria criteria() const;
};

// "Listare Extras de casatorie": the extract's number and recipient, the selected
// act or the acts of a period (kept between uses).
class TExtrasCasatF : public QDialog {
    Q_OBJECT
public:
    explicit TExtrasCasatF(QWidget* parent = nullptr);

    QLineEdit *Edit2, *Edit5;  // "Extras nr.", "Catre"
    QRadioButton *UnAct, *RadioButton2;
    TDateEdit *Data0, *Data1;
    QPushButton *ListeazaB, *RenuntB;

    // Proposes `number`, empties the recipient; true when the clerk chose to list.
    bool AskExtract(const QString& number);
    ExtractRequest request() const;
    // "&Listeaza": the number, then the recipient.
    void ListeazaBClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool accepted_ = false;
};

class TCasatorieF : public RegisterWindow {
    Q_OBJECT
public:
    explicit TCasatorieF(QWidget* parent = nullptr);

    // The register's names of the base's counter and commands.
    QLabel* TotalCasL;          // "Total inregistrari"
    QPushButton* ListComB;      // "Comunicare"
    QPushButton *AddCertifB, *DelCertifB, *ListCertifB;
    QPushButton* CasatorieArh;  // "ACT SCANAT: Arata !"
    QLabel *ActL, *SotulL, *SotiaL;  // the selected act, read-only
    QAction *Original1, *DuplicatB, *ListareExtras1, *ExtrasdeCasatorieMultilingv1, *PentruActulselectat1,
        *Peperioade1, *ListarePublicatie1, *ListaCasatoriicuCNPuri1, *CasatoriiMixte1, *Individuala1, *Centralizator1;

    TAddCasatorie* editor() const { return editor_; }
    TCautaCasatF* search() const { return search_; }
    TExtrasCasatF* extract() const { return extract_; }
    TPerComF* period() const { return period_; }

    // Opens the whole register on its last act and shows the window modally.
    void CasatorieShow();
    // Opens the act list (every act), on its last act.
    void OpenTables();

    void ListarePublicatieClick();
    void ListareExtraseClick();
    void ExtrasMultilingvClick();
    // B: the letter of the selected mention.
    void ListMentBClick() override;
    // C and D: the letters to the spouses' birth registers, for the act or a period.
    void ComunicareActClick();
    void ComunicariPerioadaClick();
    TComunMentCas* spouseDialog() const { return comunCas_; }
    void Anexa55IndividualaClick();
    void Anexa55CentralizatorClick();
    void ListCertifBClick();
    void ListaCnpClick();
    void CasatoriiMixteClick();

    TExtrasM* multilingualDialog() const { return extrasM_; }

protected:
    void showAct(const std::optional<ActRecord>& act) override;
    void printCertificate(TListare& l, const dbase::Rows& actRow, const std::optional<CertificateRow>& certificate,
                          const std::vector<ActMention>& mentions, bool duplicate) override;

private:
    // The period chosen under `title`; nothing when cancelled.
    std::optional<Period> choosePeriod(const QString& title);

    TAddCasatorie* editor_;
    TCautaCasatF* search_;
    TExtrasCasatF* extract_;
    TPerComF* period_;
    TComunMentCas* comunCas_ = nullptr;
    TExtrasM* extrasM_;
};

}  // namespace orvelin::registers::marriages
