/*
 * Builds the index of acts of one register. TFormulareF collects the register, period and volume,
 * and FormulareClick turns an accepted dialog into an OpisChoice for OpisList::Run. Run picks the
 * register's template and reads the matching acts with the statement from Query. It fills the
 * sheet's model row from those rows, replaces the header markers with the pairs from Markers, and
 * saves and opens the workbook through the shared TExportXLSModel. Query, Markers and TemplateFile
 * depend only on their arguments, so they can be checked without windows or a database.
 */
#include "documents/gui/formulare.h"

#include "controls/date_edit.h"
#include "core/services.h"
#include "core/startup.h"
#include "core/ui_seam.h"
#include "core/gui/widgets_helpers.h"
#include "core/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin {

namespace {

// The date format of the header period: 1 March 2024 is written 01.03.2024.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

}  // namespace

// ---------------------------------------------------------------- the list

QString OpisList::TemplateFile(OpisKind kind) {
    // Births are the fallback after the switch, so any value outside the three named registers
    // also gets OpisNas.xlsx.
    switch (kind) {
    case OpisKind::Casatorii: return QStringLiteral("OpisCas.xlsx");
    case OpisKind::Decese: return QStringLiteral("OpisDec.xlsx");
    case OpisKind::Nasteri: break;
    }
    return QStringLiteral("OpisNas.xlsx");
}

OpisQuery OpisList::Query(const OpisChoice& choice, const QDate& today) {
    std::string columns, table, order;
    // Each register returns its two name columns, which the rows are ordered by, and both names
    // joined with || under an alias (NUMEX, or NUME1 and NUME2 for the couple). It also returns
    // the act number, and births and deaths add DINDATA.
    switch (choice.kind) {
    case OpisKind::Nasteri:
        columns = "CNUME, CPRENUME, CNUME || ' ' || CPRENUME AS NUMEX, NR, DINDATA";
        table = "Nastere";
        order = "CNUME, CPRENUME";
        break;
    case OpisKind::Casatorii:
        columns = "MNUME, MPRENUME, MNUME || ' ' || MPRENUME AS NUME1, FNUME || ' ' || FPRENUME AS NUME2, NR";
        table = "Casatorie";
        order = "MNUME, MPRENUME";
        break;
    case OpisKind::Decese:
        columns = "NUME, PRENUME, NUME || ' ' || PRENUME AS NUMEX, NR, DINDATA";
        table = "Decese";
        order = "NUME, PRENUME";
        break;
    }
    OpisQuery q;
    // ?1 and ?2 bind the period's ends, both included. ?3 is added only for a single volume, so
    // params holds two or three values in that order. The same where clause with the same numbered
    // parameters serves both halves of a union.
    std::string where = " WHERE DINDATA >= ?1 AND DINDATA <= ?2";
    q.params = {DateValue(choice.from), DateValue(choice.to)};
    if (!choice.allVolumes) {
        where += " AND VOLUM = ?3";
        q.params.emplace_back(std::int64_t(choice.volume));
    }
    // Example: with today in 2024, a birth period starting 1 November 2023 lies before 1 January
    // 2024, so NastereOld is read too. UNION also drops rows that come out identical from both
    // tables.
    q.sql = "SELECT " + columns + " FROM " + table + where;
    // Births of earlier years live in NastereOld.
    if (choice.kind == OpisKind::Nasteri && choice.from < QDate(today.year(), 1, 1))
        q.sql += " UNION SELECT " + columns + " FROM NastereOld" + where;
    // ORDER BY follows the union, so it sorts the combined rows.
    q.sql += " ORDER BY " + order;
    return q;
}

// Three marker/value pairs. The volume marker gets a single space when all volumes are listed,
// otherwise text such as "VOLUMUL: 3".
std::vector<std::pair<QString, QString>> OpisList::Markers(const OpisChoice& choice, const QString& consiliul) {
    return {
        {QStringLiteral("#CONSILIU"), QStringLiteral("CONSILIUL LOCAL ") + consiliul + QStringLiteral(" - Serviciul de Orvelin")},
        {QStringLiteral("[PERIOADA]"),
         QStringLiteral("in perioada ") + choice.from.toString(kDateFormat) + QStringLiteral(" - ") + choice.to.toString(kDateFormat)},
        {QStringLiteral("[VOLUMUL]"),
         choice.allVolumes ? QStringLiteral(" ") : QStringLiteral("VOLUMUL: ") + QString::number(choice.volume)},
    };
}

bool OpisList::Run(const OpisChoice& choice, const QString& consiliul) {
    const QString file = TemplateFile(choice.kind);
    // OpenTemplate gives false only for a missing file. A damaged template throws XlsError out of
    // Run to its caller.
    if (!xls_.OpenTemplate(dataPath(file))) {
        Mesaj(QStringLiteral("Opisuri"), QStringLiteral("Nu exista fisierul model ") + file + u'!', mbOK, mkError);
        return false;
    }
    // Uses the member today, so a caller may set it before Run to choose whether NastereOld is
    // read.
    const OpisQuery q = Query(choice, today);
    // The rows are read at once, so the tables are not held while the sheet fills.
    xls_.FillFromQuery(db().select(q.sql, q.params));
    // Markers are replaced after the rows are filled, over the whole sheet. FinishSheet then saves
    // the workbook as a free Rap<n>.xlsx and opens it.
    for (const auto& [marker, value] : Markers(choice, consiliul)) xls_.ReplaceMarker(marker, value);
    xls_.FinishSheet();
    return true;
}

// ---------------------------------------------------------------- the dialog

TFormulareF::TFormulareF(QWidget* parent) : QDialog(parent) {
    setObjectName("TFormulareF");
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* header = MakeDialogHeader(this, QStringLiteral("Opis"), 1.4);

    OpisTipAct = new QComboBox(this);
    OpisTipAct->setObjectName("OpisTipAct");
    OpisTipAct->addItems({QStringLiteral("Acte de nastere"), QStringLiteral("Acte de casatorie"), QStringLiteral("Acte de deces")});
    OpisTipAct->setCurrentIndex(0);

    // Makes a named date edit owned by the dialog, preset to the given day.
    auto dateEdit = [this](const char* name, const QDate& date) {
        auto* e = new TDateEdit(this);
        e->setObjectName(name);
        e->setDate(date);
        return e;
    };
    // The period starts as 1 January of the current year through today. These are only first
    // values, since the controls keep what the clerk enters from one use to the next.
    const QDate today = QDate::currentDate();
    Data0 = dateEdit("Data0", QDate(today.year(), 1, 1));
    Data1 = dateEdit("Data1", today);

    // The volume starts at 1, and at most 10 characters are accepted.
    Volum = new QLineEdit(QStringLiteral("1"), this);
    Volum->setObjectName("Volum");
    SetNumericStyle(Volum);
    Volum->setMaxLength(10);
    CheckBox1 = new QCheckBox(QStringLiteral("Toate volumele"), this);
    CheckBox1->setObjectName("CheckBox1");

    MemoBut = MakeButton(this, "MemoBut", "&Listeaza");
    CancelBut = MakeButton(this, "CancelBut", "&Renunt");

    auto* period = new QHBoxLayout;
    period->addWidget(Data0);
    period->addWidget(
        BindLabel(new QLabel(QStringLiteral("p&ana la"), this), Data1, QStringLiteral("Perioada, pana la")));
    period->addWidget(Data1);
    auto* volume = new QHBoxLayout;
    volume->addWidget(Volum);
    volume->addWidget(CheckBox1);
    auto* grid = new QGridLayout;
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("&Tipul actului"), this), OpisTipAct), 0, 0);
    grid->addWidget(OpisTipAct, 0, 1);
    grid->addWidget(
        BindLabel(new QLabel(QStringLiteral("&Perioada"), this), Data0, QStringLiteral("Perioada, de la")), 1, 0);
    grid->addLayout(period, 1, 1);
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("&Volumul"), this), Volum), 2, 0);
    grid->addLayout(volume, 2, 1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(header);
    root->addLayout(grid);
    root->addLayout(ButtonRow({MemoBut, CancelBut}));

    setTabOrder(OpisTipAct, Data0);
    setTabOrder(Data0, Data1);
    setTabOrder(Data1, Volum);
    setTabOrder(Volum, CheckBox1);
    setTabOrder(CheckBox1, MemoBut);
    setTabOrder(MemoBut, CancelBut);

    connect(MemoBut, &QPushButton::clicked, this, &TFormulareF::MemoButClick);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
    // Only the five input controls are filtered, so Enter on a focused button is not handled here.
    for (QWidget* w : std::initializer_list<QWidget*>{OpisTipAct, Data0, Data1, Volum, CheckBox1}) w->installEventFilter(this);
}

bool TFormulareF::ListFormular() {
    // Focus returns to the register list at every showing. The result is true only when MemoBut
    // accepted the dialog.
    OpisTipAct->setFocus();
    return ui().execDialog(this) == QDialog::Accepted;
}

OpisChoice TFormulareF::choice() const {
    OpisChoice c;
    // currentIndex is -1 on an empty list, and max maps that to 0, births. The list's order
    // matches the enum values.
    c.kind = static_cast<OpisKind>(std::max(0, OpisTipAct->currentIndex()));
    c.from = Data0->date();
    c.to = Data1->date();
    // Empty text, or text that is not a whole number, gives 0 from toLongLong. The query then asks
    // for volume 0 unless all volumes are chosen.
    c.volume = Volum->text().trimmed().toLongLong();
    c.allVolumes = CheckBox1->isChecked();
    return c;
}

void TFormulareF::MemoButClick() {
    // Stops when either date field fails its own Verifica check. Equal dates pass, giving a
    // one-day period.
    if (!Data0->Verifica() || !Data1->Verifica()) return;
    if (Data1->date() < Data0->date()) {
        ShowProblem(QStringLiteral("Interval incorect!"), Data1);
        return;
    }
    accept();
}

bool TFormulareF::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on the volume field lists as if MemoBut were pressed. On the other filtered
        // controls it moves focus to the next child. Returning true consumes the key, so it goes
        // no further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Volum) MemoBut->click();
            else focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the command

void FormulareClick(TFormulareF& dialog, const QString& consiliul, TExportXLSModel& xls) {
    // Nothing is built when the dialog is cancelled. Run's result is not used, since Run itself
    // reports a missing template.
    if (!dialog.ListFormular()) return;
    OpisList list(xls);
    list.Run(dialog.choice(), consiliul);
}

}  // namespace orvelin
