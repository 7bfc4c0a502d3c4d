/*
 * Writes the marriage register's documents to disk. Each function finds or extracts its template,
 * gathers values from the marriage documents functions or rows from the register's queries, and
 * passes them to WriteDocument for RTF pages or WriteList for spreadsheets. A missing template, a
 * template that cannot be extracted or a period without acts comes back as a Paper from NoPaper or
 * FindTemplate, carrying a title and a message. The office texts are read once by
 * MarriageOfficeTexts and then passed to each paper.
 */
#include "registers/marriages/marriage_papers.h"

#include "core/office_settings.h"
#include "core/services.h"
#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/rtf_replace.h"
#include "documents/template_store.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace orvelin::registers::marriages {

namespace {

// An invalid date prints empty.
QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

// Prints a period such as "01.01.2024 - 31.12.2024".
QString periodText(const Period& p) { return dmy(p.from) + QStringLiteral(" - ") + dmy(p.to); }

// Shared by the period papers when no act falls in the period.
const QString kNoMarriage = QStringLiteral("Nu exista nici o casatorie in perioada aleasa!");

}  // namespace

// Reads the office settings on every call; comuna becomes the locality and consiliul the
// administrative unit.
OfficeTexts MarriageOfficeTexts() {
    const OfficeValues v = OfficeSettings::Read();
    OfficeTexts o;
    o.eliberatDe = v.eliberat;
    o.localitate = v.comuna;
    o.judet = v.judet;
    o.uat = v.consiliul;
    o.ofiter = v.ofiter;
    o.codOperator = v.codOperator;
    return o;
}

// The template is extracted to Publicatie.rtf in the data folder before each use; an extraction
// failure returns its exception's text as the message.
Paper WritePublication(const ActRecord& act, const QDate& today, const OfficeTexts& office) {
    const QString title = QStringLiteral("Listare Publicatie");
    const QString path = dataPath(QStringLiteral("Publicatie.rtf"));
    // ExtractTemplate reports failure by throwing, so it is caught here and turned into a message.
    try {
        ExtractTemplate(QStringLiteral("Publicatie"), QStringLiteral("MODEL"), path);
    } catch (const std::exception& e) {
        return NoPaper(title, QString::fromUtf8(e.what()));
    }
    return WriteDocument(title, path, FreeTempFileName(QStringLiteral("Public"), QStringLiteral(".rtf")),
                         {PublicationValues(act, today, office)});
}

// The template is looked for before the acts are read, so a missing template is reported even for
// an empty period.
Paper WriteAnnex55Period(const Period& period, const OfficeTexts& office,
                         const std::function<void(int, int)>& step) {
    const QString title = QStringLiteral("Listare Anexa 55");
    const Paper model = FindTemplate(title, QStringLiteral("Anexa55.rtf"));
    if (!model.ok()) return model;
    const std::vector<TemplateValues> pages = Annex55PeriodPages(period, office);
    if (pages.empty()) return NoPaper(title, kNoMarriage);
    // Two pages an act: the step counts acts.
    const auto perAct = [&step](int done, int total) {
        if (step && done % 2 == 0) step(done / 2, total / 2);
    };
    return WriteDocument(title, model.file, FreeTempFileName(QStringLiteral("Anexa55"), QStringLiteral(".rtf")), pages,
                         perAct);
}

// Not a period page, so the act number carries neither the letter nor the "T"; the husband's page
// comes first.
Paper WriteAnnex55Certificate(const ActRecord& act, const Certificate& certificate, const OfficeTexts& office) {
    const QString title = QStringLiteral("Anexa 55");
    const Paper model = FindTemplate(title, QStringLiteral("Anexa55.rtf"));
    if (!model.ok()) return model;
    // Written beside the program rather than to a temporary file.
    return WriteDocument(title, model.file, DocumentBesideProgram(QStringLiteral("Anexa55_")),
                         {Annex55Values(act, Spouse::Husband, certificate, false, office),
                          Annex55Values(act, Spouse::Wife, certificate, false, office)});
}

// Rows are read before the sheet is opened, so an empty period writes no file.
Paper WriteAnnex55Summary(const Period& period, const QDate& today, const OfficeTexts& office) {
    const QString title = QStringLiteral("Centralizator Anexa 55");
    // Two rows per act, numbered across the whole list.
    const std::vector<SummaryRow> rows = Annex55SummaryRows(period);
    if (rows.empty()) return NoPaper(title, kNoMarriage);
    return WriteList(title, dataPath(QStringLiteral("ListComC.xlsx")), [&](TExportXLSModel& xls) {
        xls.ReplaceMarker(QStringLiteral("[JUDET]"), office.judet);
        xls.ReplaceMarker(QStringLiteral("[PRIMARIA]"), office.uat);
        xls.ReplaceMarker(QStringLiteral("[ZI]"), today.toString(QStringLiteral("dd")));
        xls.ReplaceMarker(QStringLiteral("[LUNA]"), today.toString(QStringLiteral("MM")));
        xls.ReplaceMarker(QStringLiteral("[ANUL]"), today.toString(QStringLiteral("yyyy")));
        xls.ReplaceMarker(QStringLiteral("[PERIOADA]"), periodText(period));
        xls.ReplaceMarker(QStringLiteral("[OFITER]"), office.ofiter);
        // Row 13 is the model: rows 13 .. 12 + 2n take its layout, husband then wife.
        constexpr int kModelRow = 13;
        // The model row plus rows.size() - 1 copies gives one row per entry: 2 acts make 4 rows
        // and 3 copies.
        for (size_t i = 1; i < rows.size(); ++i) xls.CopyRow(kModelRow);
        // Each entry fills columns 1 to 4: order number, name, act number and act date.
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = kModelRow + int(i);
            xls.XCell.setNumber(row, 1, rows[i].nrCrt);
            xls.XCell.setText(row, 2, rows[i].name);
            xls.XCell.setText(row, 3, rows[i].act);
            xls.XCell.setText(row, 4, rows[i].date);
        }
    });
}

// The template is extracted to a new temporary workbook, which is then filled in place.
Paper WriteMarriagesWithCodes(const Period& period) {
    const QString title = QStringLiteral("Casatorii");
    // A fresh temporary name each call.
    const QString file = FreeTempFileName(QStringLiteral("Tmp"), QStringLiteral(".xlsx"));
    try {
        ExtractTemplate(QStringLiteral("ListCas"), QStringLiteral("MODEL"), file);
    } catch (const std::exception& e) {
        return NoPaper(title, QString::fromUtf8(e.what()));
    }
    return WriteList(title, file, [&](TExportXLSModel& xls) {
        xls.ReplaceMarker(QStringLiteral("#PERIOADA"), QStringLiteral("in perioada ") + periodText(period));
        xls.FillFromQuery(MarriagesWithCodes(period));
    });
}

// Unlike the summary there is no empty check, so a period without matching acts still writes the
// sheet with its header.
Paper RaportCasatoriiMixte(const Period& period, const OfficeTexts& office) {
    return WriteList(QStringLiteral("Casatorii mixte"), dataPath(QStringLiteral("CenCasMx.xlsx")),
                     [&](TExportXLSModel& xls) {
                         xls.ReplaceMarker(QStringLiteral("#CONSILIU"), QStringLiteral("CONSILIUL LOCAL ") + office.uat +
                                                                            QStringLiteral(" - Serviciul de Orvelin"));
                         xls.ReplaceMarker(QStringLiteral("#PERIOADA"), QStringLiteral("din perioada ") + periodText(period));
                         xls.FillFromQuery(MixedMarriages(period));
                     });
}

// One extract page per act, with that act's mentions.
Paper WriteMarriageExtracts(const ExtractRequest& request, std::optional<qint64> crt, const QDate& today,
                            const OfficeTexts& office, const std::function<void(int, int)>& step) {
    const QString title = QStringLiteral("Listare Extrase");
    const auto& d = MarriageRegister();
    std::vector<std::pair<qint64, ActRecord>> acts;
    // The whole period, ordered by number, letter and CRT; otherwise only the selected act, if one
    // is given and still stored.
    if (!request.onlySelected) {
        acts = ActsOfPeriod(request.period);
    } else if (crt) {
        // An act not found leaves the list empty and gives the message below.
        if (auto act = ActStore(d, d.current).find(*crt)) acts.emplace_back(*crt, *act);
    }
    // Covers no selection, a missing act and an empty period alike.
    if (acts.empty()) return NoPaper(title, QStringLiteral("Nu gasesc nici Act in conditiile specificate!"));
    // The marriage extract's template is ExtrasC.rtf, whatever the case of its name.
    const Paper model = FindTemplate(title, QStringLiteral("ExtrasC.rtf"));
    if (!model.ok()) return model;
    // One mention store serves every act, listed by each act's CRT.
    const MentionStore mentions(d.current, d.mentionPieces);
    std::vector<TemplateValues> pages;
    for (const auto& [actCrt, act] : acts) {
        // With exactly one act, even from a period, the dialog's number is used; with several,
        // each page shows its act's NRINREG.
        const QString number = acts.size() == 1 ? request.number : QString::number(act.number("NRINREG"));
        pages.push_back(MarriageExtractValues(act, mentions.list(actCrt), number, request.catre, today, office));
    }
    // One page per act, so `step` is passed on unchanged.
    return WriteDocument(title, model.file, FreeTempFileName(QStringLiteral("ExtCas"), QStringLiteral(".rtf")), pages,
                         step);
}

}  // namespace orvelin::registers::marriages
