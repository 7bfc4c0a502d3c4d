// The communications of mentions from the register windows: the destination
// dialog TComunMentF ("Comunicare mentiune"), the marriage's spouse dialog
// TComunMentCas, and the commands that fill the letters and show them.
#pragma once

#include "registers/common/mention_communications.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvelin {
class TContor;
class TDateEdit;
}  // namespace orvelin

namespace orvelin::registers {

class TPerComF;

// The destination of a communication: number, date, receiving council and
// county, and the authority that registered the act. It keeps its values from
// one use to the next; only the birth window's command empties it first.
class TComunMentF : public QDialog {
    Q_OBJECT
public:
    explicit TComunMentF(QWidget* parent = nullptr);

    QLineEdit* NrInreg;        // "Numarul"
    TDateEdit* DataC;          // "din data"
    QComboBox* TipConsiliu;    // "Catre Consiliul": "Local", "Judetean"
    QLineEdit* Edit1;          // "al": the receiving council's locality
    QComboBox* ComboBox1;      // "Judetul": the counties of ComMent.lst, sorted
    QLineEdit* ActEliberatDe;  // "Act inregistrat de"
    QPushButton* ListBut;      // "&Listeaza"
    QPushButton* CancelBut;    // "&Renunt"

    // Empties the receiving council, dates the letter today, reads the counties
    // again and puts the settings' issuer into "Act inregistrat de".
    void CurataCampurile();
    // Shows the dialog; true when the clerk chose "&Listeaza". The counties are
    // read from the file the first time, whichever command shows it first.
    bool Arata();
    // "&Listeaza": a receiving council and a county are required; a county typed
    // for the first time is stored in ComMent.lst and kept in the list.
    void ListButClick();

    LetterHead head() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showCounties(const QStringList& counties, const QString& selected);
    bool accepted_ = false;
    bool countiesRead_ = false;
};

// "Comunicare mentiune" of a marriage: the letter's number and date and the
// spouse whose birth act receives the mention.
class TComunMentCas : public QDialog {
    Q_OBJECT
public:
    explicit TComunMentCas(QWidget* parent = nullptr);

    QLineEdit* Numar;         // "Numarul"
    TDateEdit* DinData;       // "din data"
    QRadioButton* Sot;        // "Mentiune pentru": the husband
    QRadioButton* Sotie;      //                    the wife
    QPushButton* ListBut;     // "&Listeaza"
    QPushButton* CancelBut;   // "&Renunt"

    // Shows the act's registration number and date and the two names (the
    // husband chosen the first time); true when the clerk chose "&Listeaza".
    bool Arata(const QString& nr, const QDate& date, const QString& husband, const QString& wife);
    Spouse chosen() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool shownBefore_ = false;
};

// The program's one destination dialog, made on first use: the births' and the
// marriages' commands share it and its values.
TComunMentF& ComunMentDialog();

// Writes the letters of `pages` into `destination` (from the template
// `templatePath`) and shows the document; a failure is told under `title`:
// "Nu pot scrie in <folder>!" for a destination that cannot be had, the pages
// written before a failure, which leaves no document. With `progress` (shown by
// the caller) its bar moves one step per page filled, and it is hidden before
// the document or the message shows. False when nothing shows.
bool ShowLetters(const QString& title, const QString& templatePath, const QString& destination,
                 const std::vector<TemplateValues>& pages, TContor* progress = nullptr);

// A: the selected mention of birth act `crt` of `table` (Nastere or NastereOld).
void BirthMentionCommunication(TComunMentF& dialog, const QString& table, qint64 crt, const QString& mention);
// B: the selected mention of marriage act `crt`.
void MarriageMentionCommunication(TComunMentF& dialog, qint64 crt, const QString& mention);
// C: the letter for one spouse of marriage act `crt`.
void MarriageBirthCommunication(TComunMentCas& dialog, qint64 crt);
// D: the letters for both spouses of every marriage of a period.
void MarriageBirthCommunications(TPerComF& period);
// F: the letters of every death act of a period.
void DeathBirthCommunications(TPerComF& period);

}  // namespace orvelin::registers
