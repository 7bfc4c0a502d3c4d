// TDeceseF: the death register window, every death act of every year, oldest
// first; the selected act's details, certificates and mentions; the act commands
// and the death documents and lists of its "Rapoarte / Listari" menu.
#pragma once

#include "registers/deaths/death_register.h"
#include "registers/common/gui/register_window.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace orvelin::registers {
class TExtrasM;
class TPerComF;
}

namespace orvelin::registers::deaths {

class TAddDecesF;
class TAdevNr;
class TBorderouF;
class TCautaDecesF;
class TExtrasDecesF;
class TLivSelect;
class TSelPerAnx;

class TDeceseF : public RegisterWindow {
    Q_OBJECT
public:
    explicit TDeceseF(QWidget* parent = nullptr);

    // The register's names of the base's commands.
    QPushButton *AddCertifB, *DelCertifB;
    QPushButton* DecesArh;  // "ACT SCANAT: Arata !"
    QAction *Original1, *DuplicatB, *Pentruactulselectat1, *Peoperioada1, *ListareExtras1, *ExtrasdeDecesMultilingv1,
        *Adeverintainhumare1, *BorderouBuletine1, *BorderouLivrete1, *Anexa23B, *Anexa24B;
    // The detail panel: one value label per field, named by the field; ACTDATAS is
    // the birth act date as the register shows it.
    QLabel* value(const QString& field) const;
    QLabel *ActL, *NrInregL;  // "ACT nr." NR "/" DINDATA; "Numar inregistrare:"

    TAddDecesF* editor() const { return editor_; }
    TCautaDecesF* search() const { return search_; }
    TExtrasDecesF* extract() const { return extract_; }
    TAdevNr* number() const { return number_; }
    TBorderouF* borderou() const { return borderou_; }
    TLivSelect* livrete() const { return livrete_; }
    TSelPerAnx* annex() const { return annex_; }

    // Opens the register on its last act and shows the window modally.
    void DeceseShow();
    // Opens the act list (every act, no filter) on its last act.
    void OpenTables();

    // The menu's documents and lists.
    void ExtrasClick();
    void ExtrasMultilingvClick();
    void InhumareClick();
    void BorderouBuletineClick();
    void BorderouLivreteClick();
    void AnexaClick(const QString& annex);  // "Anexa23" or "Anexa24"
    // E and F: the letters to the birth register of the deceased, for the act or a period.
    void ComunicareNastereClick();
    void ComunicariNastereClick();
    TPerComF* period() const { return period_; }

    TExtrasM* multilingualDialog() const { return extrasM_; }

protected:
    void showAct(const std::optional<ActRecord>& act) override;
    void printCertificate(TListare& l, const dbase::Rows& actRow, const std::optional<CertificateRow>& certificate,
                          const std::vector<ActMention>& mentions, bool duplicate) override;

private:
    TAddDecesF* editor_;
    TCautaDecesF* search_;
    TExtrasDecesF* extract_;
    TAdevNr* number_;
    TBorderouF* borderou_;
    TLivSelect* livrete_;
    TSelPerAnx* annex_;
    TExtrasM* extrasM_;
    QMap<QString, QLabel*> values_;
    TPerComF* period_ = nullptr;
};

}  // namespace orvelin::registers::deaths
