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

QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

Paper failed(const QString& title, const QString& text) { return Paper{QString(), title, text}; }

// The template's path in the data folder, or nothing when no spelling of it is there.
std::optional<QString> templateFile(const QString& fileName) {
    const QString path = dataPath(fileName);
    if (!QFileInfo::exists(path)) return std::nullopt;
    return path;
}

// One RTF document: the template's body once per page, a page break between pages.
Paper writeRtf(const QString& title, const QString& templatePath, const QString& dest,
               const std::vector<TemplateValues>& pages, const std::function<void(int, int)>& step = {}) {
    TRTFReplace rtf;
    rtf.RTFSursa = templatePath;
    rtf.RTFDest = dest;
    if (dest.isEmpty() || !rtf.BeginDocument(true))
        return failed(title, QStringLiteral("\rNu am putut incepe documentul %1!").arg(QDir::toNativeSeparators(dest)));
    try {
        for (size_t i = 0; i < pages.size(); ++i) {
            for (const auto& [key, value] : pages[i]) rtf.AddValue(key, value);
            rtf.AppendBody(1);
            if (step) step(int(i) + 1, int(pages.size()));
            if (i + 1 < pages.size()) rtf.AppendPageBreak();
        }
        rtf.EndDocument();
    } catch (const std::exception& e) {
        return failed(title, QString::fromUtf8(e.what()));
    }
    return Paper{rtf.RTFDest, QString(), QString()};
}

// A list over its workbook template, saved and handed to its program.
template <class Fill>
Paper writeList(const QString& title, const QString& workbook, Fill fill) {
    TExportXLSModel& xls = ExportXLSModel();
    try {
        if (!xls.OpenTemplate(workbook)) return failed(title, MissingTemplateText(QFileInfo(workbook).fileName()));
        fill(xls);
        xls.FinishSheet();
    } catch (const std::exception& e) {
        if (xls.XCell.isOpen()) xls.XCell.close();
        return failed(title, QString::fromUtf8(e.what()));
    }
    return Paper{xls.savedPath(), QString(), QString()};
}

QString periodText(const Period& p) { return dmy(p.from) + QStringLiteral(" - ") + dmy(p.to); }

const QString kNoMarriage = QStringLiteral("Nu exista nici o casatorie in perioada aleasa!");

}  // namespace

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

QString MissingTemplateText(const QString& fileName) {
    return QStringLiteral("\rNu exista fisierul model Date\\%1!\rActualizati programul !").arg(fileName);
}

Paper WritePublication(const ActRecord& act, const QDate& today, const OfficeTexts& office) {
    const QString title = QStringLiteral("Listare Publicatie");
    const QString path = dataPath(QStringLiteral("Publicatie.rtf"));
    try {
        ExtractTemplate(QStringLiteral("Publicatie"), QStringLiteral("MODEL"), path);
    } catch (const std::exception& e) {
        return failed(title, QString::fromUtf8(e.what()));
    }
    return writeRtf(title, path, FreeTempFileName(QStringLiteral("Public"), QStringLiteral(".rtf")),
                    {PublicationValues(act, today, office)});
}

Paper WriteAnnex55Period(const Period& period, const OfficeTexts& office,
                         const std::function<void(int, int)>& step) {
    const QString title = QStringLiteral("Listare Anexa 55");
    const auto file = templateFile(QStringLiteral("Anexa55.rtf"));
    if (!file) return failed(title, MissingTemplateText(QStringLiteral("Anexa55.rtf")));
    const std::vector<TemplateValues> pages = Annex55PeriodPages(period, office);
    if (pages.empty()) return failed(title, kNoMarriage);
    // Two pages an act: the step counts acts.
    const auto perAct = [&step](int done, int total) {
        if (step && done % 2 == 0) step(done / 2, total / 2);
    };
    return writeRtf(title, *file, FreeTempFileName(QStringLiteral("Anexa55"), QStringLiteral(".rtf")), pages, perAct);
}

Paper WriteAnnex55Certificate(const ActRecord& act, const Certificate& certificate, const OfficeTexts& office) {
    const QString title = QStringLiteral("Anexa 55");
    const auto file = templateFile(QStringLiteral("Anexa55.rtf"));
    if (!file) return failed(title, MissingTemplateText(QStringLiteral("Anexa55.rtf")));
    TRTFReplace names;
    if (!names.NextFreeDest(QDir(workspace().appDir).filePath(QStringLiteral("Anexa55_"))))
        return failed(title, QStringLiteral("\rNu gasesc un nume liber pentru document!"));
    return writeRtf(title, *file, names.RTFDest,
                    {Annex55Values(act, Spouse::Husband, certificate, false, office),
                     Annex55Values(act, Spouse::Wife, certificate, false, office)});
}

Paper WriteAnnex55Summary(const Period& period, const QDate& today, const OfficeTexts& office) {
    const QString title = QStringLiteral("Centralizator Anexa 55");
    const std::vector<SummaryRow> rows = Annex55SummaryRows(period);
    if (rows.empty()) return failed(title, kNoMarriage);
    return writeList(title, dataPath(QStringLiteral("ListComC.xlsx")), [&](TExportXLSModel& xls) {
        xls.ReplaceMarker(QStringLiteral("[JUDET]"), office.judet);
        xls.ReplaceMarker(QStringLiteral("[PRIMARIA]"), office.uat);
        xls.ReplaceMarker(QStringLiteral("[ZI]"), today.toString(QStringLiteral("dd")));
        xls.ReplaceMarker(QStringLiteral("[LUNA]"), today.toString(QStringLiteral("MM")));
        xls.ReplaceMarker(QStringLiteral("[ANUL]"), today.toString(QStringLiteral("yyyy")));
        xls.ReplaceMarker(QStringLiteral("[PERIOADA]"), periodText(period));
        xls.ReplaceMarker(QStringLiteral("[OFITER]"), office.ofiter);
        // Row 13 is the model: rows 13 .. 12 + 2n take its layout, husband then wife.
        constexpr int kModelRow = 13;
        for (size_t i = 1; i < rows.size(); ++i) xls.CopyRow(kModelRow);
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = kModelRow + int(i);
            xls.XCell.setNumber(row, 1, rows[i].nrCrt);
            xls.XCell.setText(row, 2, rows[i].name);
            xls.XCell.setText(row, 3, rows[i].act);
            xls.XCell.setText(row, 4, rows[i].date);
        }
    });
}

Paper WriteMarriagesWithCodes(const Period& period) {
    const QString title = QStringLiteral("Casatorii");
    const QString file = FreeTempFileName(QStringLiteral("Tmp"), QStringLiteral(".xlsx"));
    try {
        ExtractTemplate(QStringLiteral("ListCas"), QStringLiteral("MODEL"), file);
    } catch (const std::exception& e) {
        return failed(title, QString::fromUtf8(e.what()));
    }
    return writeList(title, file, [&](TExportXLSModel& xls) {
        xls.ReplaceMarker(QStringLiteral("#PERIOADA"), QStringLiteral("in perioada ") + periodText(period));
        xls.FillFromQuery(MarriagesWithCodes(period));
    });
}

Paper RaportCasatoriiMixte(const Period& period, const OfficeTexts& office) {
    return writeList(QStringLiteral("Casatorii mixte"), dataPath(QStringLiteral("CenCasMx.xlsx")),
                     [&](TExportXLSModel& xls) {
                         xls.ReplaceMarker(QStringLiteral("#CONSILIU"), QStringLiteral("CONSILIUL LOCAL ") + office.uat +
                                                                            QStringLiteral(" - Serviciul de Orvelin"));
                         xls.ReplaceMarker(QStringLiteral("#PERIOADA"), QStringLiteral("din perioada ") + periodText(period));
                         xls.FillFromQuery(MixedMarriages(period));
                     });
}

Paper WriteMarriageExtracts(const ExtractRequest& request, std::optional<qint64> crt, const QDate& today,
                            const OfficeTexts& office) {
    const QString title = QStringLiteral("Listare Extrase");
    const auto& d = MarriageRegister();
    std::vector<std::pair<qint64, ActRecord>> acts;
    if (!request.onlySelected) {
        acts = ActsOfPeriod(request.period);
    } else if (crt) {
        if (auto act = ActStore(d, d.current).find(*crt)) acts.emplace_back(*crt, *act);
    }
    if (acts.empty()) return failed(title, QStringLiteral("Nu gasesc nici Act in conditiile specificate!"));
    // The marriage extract's template is ExtrasC.rtf, whatever the case of its name.
    const auto file = templateFile(QStringLiteral("ExtrasC.rtf"));
    if (!file) return failed(title, MissingTemplateText(QStringLiteral("ExtrasC.rtf")));
    const MentionStore mentions(d.current, d.mentionPieces);
    std::vector<TemplateValues> pages;
    for (const auto& [actCrt, act] : acts) {
        const QString number = acts.size() == 1 ? request.number : QString::number(act.number("NRINREG"));
        pages.push_back(MarriageExtractValues(act, mentions.list(actCrt), number, request.catre, today, office));
    }
    return writeRtf(title, *file, FreeTempFileName(QStringLiteral("ExtCas"), QStringLiteral(".rtf")), pages);
}

}  // namespace orvelin::registers::marriages
