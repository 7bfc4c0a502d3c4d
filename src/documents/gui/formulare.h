// The index of acts ("Opisuri"): the acts of one register registered in a period,
// optionally of one volume, listed by name in a workbook (OpisNas.xlsx,
// OpisCas.xlsx, OpisDec.xlsx in the data folder) and opened in the spreadsheet
// program. TFormulareF asks for the register, the period and the volume; OpisList
// builds the query and the workbook and can be run without windows.
#pragma once

#include "controls/date_edit.h"
#include "documents/export_xls.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvelin {

// The registers, in the order of the dialog's list.
enum class OpisKind { Nasteri = 0, Casatorii = 1, Decese = 2 };

// What the clerk chose in the dialog.
struct OpisChoice {
    OpisKind kind = OpisKind::Nasteri;
    QDate from, to;
    qint64 volume = 1;
    bool allVolumes = false;
};

// A statement with the values it binds.
struct OpisQuery {
    std::string sql;
    std::vector<dbase::Value> params;
};

class OpisList {
public:
    explicit OpisList(TExportXLSModel& xls = ExportXLSModel()) : xls_(xls) {}

    // The day the list is made; the births of a period that starts before this
    // year are looked up in NastereOld too.
    QDate today = QDate::currentDate();

    // The template file of a register, in the data folder.
    static QString TemplateFile(OpisKind kind);

    // The acts of the period (and volume), ordered by name.
    static OpisQuery Query(const OpisChoice& choice, const QDate& today);

    // The header texts that replace the template's markers: "#CONSILIU" from the
    // administration setting CONSILIUL, "[PERIOADA]" and "[VOLUMUL]".
    static std::vector<std::pair<QString, QString>> Markers(const OpisChoice& choice, const QString& consiliul);

    // Fills the register's template and opens the list. A missing template is
    // reported and nothing more happens; false then.
    bool Run(const OpisChoice& choice, const QString& consiliul);

private:
    TExportXLSModel& xls_;
};

// The "Opis" dialog: register, period and volume of an index of acts.
class TFormulareF : public QDialog {
    Q_OBJECT
public:
    explicit TFormulareF(QWidget* parent = nullptr);

    // Shows the dialog modally; true when the clerk pressed "&Listeaza" on a valid
    // period. The controls keep their values from one use to the next.
    bool ListFormular();

    // The dialog's values.
    OpisChoice choice() const;

    QComboBox* OpisTipAct = nullptr;
    TDateEdit* Data0 = nullptr;
    TDateEdit* Data1 = nullptr;
    QLineEdit* Volum = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // "Toate volumele"
    QPushButton* MemoBut = nullptr;
    QPushButton* CancelBut = nullptr;

    // "&Listeaza": refuses a period that ends before it starts.
    void MemoButClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The main window's "Opisuri": asks for the period and builds the index. The
// administration setting CONSILIUL names the council in the header.
void FormulareClick(TFormulareF& dialog, const QString& consiliul, TExportXLSModel& xls = ExportXLSModel());

}  // namespace orvelin
