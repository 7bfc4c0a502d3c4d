// TForm36: the transcription request editor, and TSelectRef, the period and
// state dialog of the transcription and rectification summaries.
#pragma once

#include "transcriptions/transcriptions.h"

#include "registers/common/gui/act_editor.h"

class QComboBox;
class QLineEdit;

namespace orvelin {
class TDateEdit;
}

namespace orvelin::transcriptions {

class TForm36 : public registers::ActEditor {
    Q_OBJECT
public:
    explicit TForm36(QWidget* parent = nullptr);

    QLineEdit *NrDos, *CSeria, *CNr, *AdrNr, *Nume_P, *SolLoc, *SolStr, *SolNr, *SolBl, *SolSc, *SolEt, *SolAp;
    TDateEdit *DinData, *AdrData;
    QComboBox *TipT, *ElibDe, *PrimDest, *JudDest, *SPC, *Solic;

    // Add mode ("Adaugare transcriere"): the fields emptied, the lists of the
    // values used read again; true when the request was written (result()).
    bool Adaugare();
    // Modify mode ("Modificare transcriere"): the request's stored values as they
    // are, the lists read again around them.
    bool Modificare(const registers::ActRecord& request);
    bool openNew() override;
    bool openStored(qint64 crt, const registers::ActRecord& request) override;
    // Empties the fields that start a new request and reads the lists again.
    void CurataCampurile();

    // The applicant's address from his last request of the past 12 months, or
    // the six address fields emptied (the apartment stays). Run on the clerk's
    // edits of the applicant's name, never on a loaded request.
    void SolicChanged(const QString& name);

private:
    void fillLists();
    void open(const QString& caption);
    std::vector<registers::EditorCheck> checks_;
};

class TSelectRef : public QDialog {
    Q_OBJECT
public:
    explicit TSelectRef(QWidget* parent = nullptr);

    TDateEdit *Data0, *Data1;  // "incepand cu", "terminand cu"; kept between uses
    QComboBox* Stare;
    QPushButton *AlesB, *RenuntB;

    // Shows the dialog under `caption` with `states` (the first selected); true
    // when the clerk chose a period.
    bool AlegeRaport(const QString& caption, const QStringList& states);
    // "&Am ales": an end before the start is refused with "Interval incorect!".
    void AlesBClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace orvelin::transcriptions
