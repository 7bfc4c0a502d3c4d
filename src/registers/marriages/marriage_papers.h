// The marriage register's papers written to disk: the extracts, the publication,
// the annex 55 forms and their summary, the list with personal codes and the
// mixed marriages. Each writes its document from the data folder's template (found
// whatever the letter case of its name) and returns the file; it never shows a
// window, so the register window only hands the file to its program or shows the
// message that stopped it.
#pragma once

#include "registers/marriages/marriage_register.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace orvelin::registers::marriages {

// The office's texts as the administration keeps them.
OfficeTexts MarriageOfficeTexts();

// "Listare Publicatie": the publication of one act, ages counted on `today`. A
// missing "Publicatie.rtf" is written first from the template the program carries.
Paper WritePublication(const ActRecord& act, const QDate& today, const OfficeTexts& office);

// "Anexa 55 pe o perioada" > "Individuala": two pages for every act of the period
// (husband, wife), each act with its latest certificate. `step` is called once per act.
Paper WriteAnnex55Period(const Period& period, const OfficeTexts& office,
                         const std::function<void(int done, int total)>& step = {});

// The "Anexa 55" button: the two pages of one act with the selected certificate,
// written beside the program as Anexa55_<n>.rtf.
Paper WriteAnnex55Certificate(const ActRecord& act, const Certificate& certificate, const OfficeTexts& office);

// "Anexa 55 pe o perioada" > "Centralizator": the summary sheet, two rows per act.
Paper WriteAnnex55Summary(const Period& period, const QDate& today, const OfficeTexts& office);

// "Lista Casatorii cu CNP-uri".
Paper WriteMarriagesWithCodes(const Period& period);

// "Casatorii Mixte".
Paper RaportCasatoriiMixte(const Period& period, const OfficeTexts& office);

// The extract dialog's choice.
struct ExtractRequest {
    QString number;  // "Extras nr.", used when exactly one act is listed
    QString catre;   // "Catre"
    bool onlySelected = true;
    Period period;   // "Pentru Actele din perioada"
};

// "Listare Extrase": the selected act (`crt`, none when the list is empty) or the
// acts of the period, by number, one page each. `step` is called once per act.
Paper WriteMarriageExtracts(const ExtractRequest& request, std::optional<qint64> crt, const QDate& today,
                            const OfficeTexts& office, const std::function<void(int done, int total)>& step = {});

}  // namespace orvelin::registers::marriages
