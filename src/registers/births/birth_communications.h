// The births' communications to the population records service: the list of the
// births of a period (both table sets), the range and order in which the print
// dialog sends them to the printer, and the summary sheet that goes with a batch.
#pragma once

#include "registers/births/birth_register.h"

#include "dbase/sql.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvelin {
class TExportXLSModel;
struct OfficeValues;
}  // namespace orvelin

namespace orvelin::registers::births {

// One birth of the list, with the columns the window and the summary sheet show.
struct CommunicationRow {
    int nrcrt = 0;      // NRCRT: the position in the list, from 1
    qint64 crt = 0;
    QString numeP;      // NUME_P: surname and first names
    QString sex;        // SEX: "M" or "F"
    qint64 nrnr = 0;    // NRNR: the act number
    QString litera;     // LITERA: the number's letter
    QString nr;         // NR: number and letter
    QDate dindata;
    QString obs;        // OBS: the act's CMENTIUNE
    QString ctara;
    QString dupa15;     // DUPA15: "X" for an act drawn up more than 30 days after the birth, else "-"
    QString recun;      // RECUN: "X" when the remarks speak of a recognition, else "-"
    bool old = false;   // read from the earlier years' tables

    // The suffix of the table set the act lives in: "" or "Old".
    QString suffix() const { return old ? QStringLiteral("Old") : QString(); }
};

struct CommunicationList {
    Period period;
    std::vector<CommunicationRow> rows;
};

// The births whose act date lies in the period, ordered by date, letter and
// number; the earlier years' tables are read too when the period starts before
// 1 January of `currentYear`. Each row remembers the set it was read from, so its
// communication is printed from there even when its date was changed since.
CommunicationList BirthCommunications(const Period& period, int currentYear);

// DUPA15: the act date lies more than 30 days after the birth; an unknown birth
// date never counts.
bool RegisteredAfter30Days(const QDate& actDate, const QDate& born);
// RECUN: the remarks hold "RECUN" in any letter case.
bool RecognitionDeclared(const QString& remarks);

// ---------------------------------------------------------------- printing

inline const QString kWrongPrintRange = QStringLiteral("Ati ales gresit intervalul pagini de listat!");

// "Listeaza Comunicarile": the list positions (Nr. crt., from 1) of the rows to
// print, in the order they are printed: first..last, or last..first when
// `descending`. Nothing when the range does not fit a list of `count` rows
// (empty ends, an end before the start, an end beyond the list).
std::optional<std::vector<int>> PrintSequence(int count, int first, int last, bool descending);

// ---------------------------------------------------------------- summary sheet

// The summary sheet's template in the data folder.
inline const QString kSummaryTemplateFile = QStringLiteral("ListCom.xlsx");

// The markers of the summary sheet and their values, `today` giving the date.
std::vector<std::pair<QString, QString>> SummaryMarkers(const CommunicationList& list, const OfficeValues& office,
                                                        const QDate& today);
// The list part of the summary sheet, one row per birth: NRCRT, NUME_P, SEX, NR,
// DINDATA, DUPA15, RECUN, CTARA, OBS.
dbase::Rows SummaryRows(const CommunicationList& list);

// "Centralizator Comunicari": fills the summary sheet from its template and hands
// it to the spreadsheet program; a missing template is named.
Paper WriteCommunicationsSummary(const CommunicationList& list, const OfficeValues& office, const QDate& today);

}  // namespace orvelin::registers::births
