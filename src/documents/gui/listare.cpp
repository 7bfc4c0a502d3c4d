/*
 * Draws certificate and communication layouts onto paper or PDF and decides where each print job
 * goes. A LayoutPage holds items measured in 1/96-inch layout units, offset by page margins in
 * millimetres. PaintPage scales both to the device's resolution, and PaintPages lays out A4
 * portrait pages without margins. Each Print method reads ListareSettings afresh, builds its pages
 * and passes a PrintJob to output; certificates first move their items with PlaceFromIni. Output
 * prints directly, shows a preview, or, with no printer and no print file, offers a PDF or adds
 * the pages to a running Batch.
 */
#include "documents/gui/listare.h"

#include "core/services.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "documents/rtf_replace.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

#include <exception>

namespace orvelin {

namespace {

// Title of this file's messages.
const QString kTitle = QStringLiteral("Listare");

// Copying the font onto the paint device makes its point size measure in that device's resolution,
// so the same size comes out alike on printer and PDF.
QFont qfont(const LayoutFont& f, QPaintDevice* device) {
    QFont font(f.family);
    font.setPointSizeF(f.points);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return QFont(font, device);
}

}  // namespace

// ---------------------------------------------------------------- the painter

void PaintPage(QPainter& painter, const LayoutPage& page, double dpiX, double dpiY) {
    // Layout units are 1/96 inch and margins are millimetres. Example: on a 1200-dpi PDF, sx is
    // 12.5 and a 10 mm left margin gives ox = 10 / 25.4 * 1200 ≈ 472.4. An item at x 100 then
    // starts at 472.4 + 1250 = 1722.4 device units.
    const double sx = dpiX / 96.0, sy = dpiY / 96.0;
    const double ox = page.leftMm / 25.4 * dpiX, oy = page.topMm / 25.4 * dpiY;
    auto rect = [&](const LayoutItem& i) { return QRectF(ox + i.x * sx, oy + i.y * sy, i.width * sx, i.height * sy); };

    QPen pen(Qt::black);
    pen.setWidthF(sx);  // one pixel of the layout
    for (const LayoutItem& item : page.items) {
        // Disabled items are skipped, so a layout can hide a field without removing it.
        if (!item.enabled) continue;
        switch (item.kind) {
        case LayoutItem::Frame:
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect(item));
            break;
        case LayoutItem::Line:
            painter.setPen(pen);
            // A line runs from the item's position to that position plus width and height. A zero
            // height gives a horizontal line, a zero width a vertical one.
            painter.drawLine(QPointF(ox + item.x * sx, oy + item.y * sy),
                             QPointF(ox + (item.x + item.width) * sx, oy + (item.y + item.height) * sy));
            break;
        case LayoutItem::Label: {
            if (item.text.isEmpty()) break;
            QString text = item.text;
            // CR LF pairs become one line break before lone CRs are turned into LF. The other
            // order would make each CR LF two breaks.
            text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
            painter.setPen(Qt::black);
            painter.setFont(qfont(item.font, painter.device()));
            const QRectF box = rect(item);
            // A Fixed label wraps its words inside its box and is clipped to it. Save and restore
            // drop the clip again, so later items are drawn whole.
            if (item.rule == LayoutItem::Fixed) {
                const int align = item.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop;
                painter.save();
                painter.setClipRect(box);
                painter.drawText(box, align | Qt::TextWordWrap, text);
                painter.restore();
            } else {
                // Any other rule draws from the box's top-left into a zero-size rectangle without
                // clipping, so the text is not wrapped and runs as far as its own lines go.
                painter.drawText(QRectF(box.topLeft(), QSizeF(0, 0)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                                 text);
            }
            break;
        }
        }
    }
}

bool PaintPages(QPagedPaintDevice& device, const std::vector<LayoutPage>& pages) {
    // Full page makes a printer's coordinates start at the paper's edge, since PaintPage adds the
    // layout's own margins.
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Portrait);
    // Zero margins for the same reason. Every page is A4 portrait, whatever the device held
    // before.
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    QPainter painter;
    // False when the painter cannot start on the device; nothing is drawn then.
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // A new page is started between pages, never before the first, which begin already opened.
        // With no pages the device is begun and ended without drawing.
        if (i > 0) device.newPage();
        PaintPage(painter, pages[i], device.logicalDpiX(), device.logicalDpiY());
    }
    // The result of end() is returned, so a failure while finishing the output also gives false.
    return painter.end();
}

bool WritePdf(const QString& path, const PrintJob& job) {
    QPdfWriter writer(path);
    // At 1200 dpi the layout's 96-dpi units scale by 12.5.
    writer.setResolution(1200);
    writer.setTitle(job.title);
    writer.setCreator(QStringLiteral("Orvelin"));
    // Success also needs the file to exist after painting.
    return PaintPages(writer, job.pages) && QFile::exists(path);
}

// ---------------------------------------------------------------- certificates

namespace {

// Shows the message at the certificate grid and returns true when there is no certificate; callers
// then stop.
bool noCertificate(const std::optional<CertificateRow>& certificate, const QString& message, QWidget* grid) {
    if (certificate) return false;
    ShowProblem(message, grid);
    return true;
}

QDate issueDate(const std::optional<CertificateRow>& certificate, bool duplicate) {
    // A duplicate carries today's date, otherwise the certificate's own date. Called only after
    // noCertificate returned false, so certificate holds a value.
    return duplicate ? QDate::currentDate() : certificate->certifdata;
}

}  // namespace

bool TListare::PrintBirthCertificate(const QueryRow& act, const std::optional<CertificateRow>& certificate,
                                     const std::vector<ActMention>& mentions, bool duplicate,
                                     QWidget* certificateGrid) {
    if (noCertificate(certificate, QStringLiteral("Adaugati mai intai un Certificat!"), certificateGrid)) return false;
    // Settings are read from the ini file at each print, so changed settings apply to the next
    // certificate.
    const ListareSettings s = ListareSettings::FromIni();
    // Only the birth mentions also read the act itself.
    const MentionsText text = BirthMentions(act, mentions, duplicate, s);
    return printCertificate(BirthCertificateLayout(act, text.label, issueDate(certificate, duplicate), s),
                            kBirthSection, QStringLiteral("Certificat de nastere"), text, s);
}

bool TListare::PrintMarriageCertificate(const QueryRow& act, const std::optional<CertificateRow>& certificate,
                                        const std::vector<ActMention>& mentions, bool duplicate,
                                        QWidget* certificateGrid) {
    if (noCertificate(certificate, QStringLiteral("Adaugati mai intai un certificat!"), certificateGrid)) return false;
    const ListareSettings s = ListareSettings::FromIni();
    const MentionsText text = MarriageMentions(mentions, duplicate, s);
    return printCertificate(MarriageCertificateLayout(act, text.label, issueDate(certificate, duplicate), s),
                            kMarriageSection, QStringLiteral("Certificat de casatorie"), text, s);
}

bool TListare::PrintDeathCertificate(const QueryRow& act, const std::optional<CertificateRow>& certificate,
                                     const std::vector<ActMention>& mentions, bool duplicate,
                                     QWidget* certificateGrid) {
    if (noCertificate(certificate, QStringLiteral("Adaugati mai intai un Certificat!"), certificateGrid)) return false;
    const ListareSettings s = ListareSettings::FromIni();
    const MentionsText text = DeathMentions(mentions, duplicate, s);
    return printCertificate(DeathCertificateLayout(act, text.label, issueDate(certificate, duplicate), s),
                            kDeathSection, QStringLiteral("Certificat de deces"), text, s);
}

// Places the page, outputs it, then prints the mentions on the back when the settings ask for it
// and the list is not empty. The back follows only a successful output, and its own failure does
// not change the true result.
bool TListare::printCertificate(LayoutPage page, const QString& section, const QString& title,
                                const MentionsText& mentions, const ListareSettings& settings) {
    try {
        PlaceFromIni(section, page);
    } catch (const std::exception& e) {  // a position that is not a number, or a settings file that cannot be written
        Mesaj(kTitle, QString::fromStdString(e.what()), mbOK, mkError);
        return false;
    }
    // The third field turns duplex off: the back, when wanted, is a separate document.
    if (!output(PrintJob{title, {page}, false}, settings.preview)) return false;
    if (settings.mentVerso && !mentions.list.isEmpty()) printMentionsVerso(mentions.list);
    return true;
}

// The mentions for the back of the form: a document from the template
// Mentiuni.rtf, one paragraph per mention, opened for printing.
void TListare::printMentionsVerso(const QString& list) {
    TRTFReplace rtf;
    // The template lies in the data folder. Without it the clerk is told and nothing more happens.
    rtf.RTFSursa = dataPath(QStringLiteral("Mentiuni.rtf"));
    if (!QFile::exists(rtf.RTFSursa)) {
        Mesaj(kTitle,
              QStringLiteral("Nu gasesc sablonul ") + QDir::toNativeSeparators(rtf.RTFSursa) + QStringLiteral(" !"),
              mbOK, mkError);
        return;
    }
    // An empty name from FreeTempFileName is treated as a failure in the block below.
    rtf.RTFDest = FreeTempFileName(QStringLiteral("Ment"), QStringLiteral(".rtf"));
    try {
        // A failing start is reported with the writer's own failure text, or a general one when
        // that is empty. Any RtfError from these steps ends in the same message.
        if (rtf.RTFDest.isEmpty() || !rtf.BeginDocument(true))
            throw RtfError(rtf.FailureText().isEmpty() ? std::string("Nu pot scrie documentul cu mentiunile pentru verso.")
                                                       : rtf.FailureText().toStdString());
        rtf.AddValue(QStringLiteral("[MENTIUNI]"), list);  // each line end starts a paragraph
        rtf.AppendBody(1);
        rtf.EndDocument();
    } catch (const RtfError& e) {
        Mesaj(kTitle, QString::fromStdString(e.what()), mbOK, mkError);
        return;
    }
    // The document is shown only after it was finished without error.
    rtf.ShowDocument(false);
}

// ---------------------------------------------------------------- the birth communication

bool TListare::PrintBirthCommunication(int pageChoice, qint64 crt, const QString& suffix, ActParity parity,
                                       bool preview) {
    // Only the two sets of birth tables exist.
    const bool old = suffix.compare(QLatin1String("Old"), Qt::CaseInsensitive) == 0;
    // Any suffix other than empty or "Old" (in any letter case) gives false without output.
    if (!old && !suffix.isEmpty()) return false;
    // 1 prints the first page, 2 the second, 3 both with long-side duplex. Other values give
    // false.
    if (pageChoice < 1 || pageChoice > 3) return false;

    // The act's CRT is the one key both statements bind.
    const std::vector<dbase::Value> key = {dbase::Value(std::int64_t(crt))};
    const dbase::Rows acts = db().select(old ? "SELECT * FROM NastereOld WHERE CRT = ?1"
                                             : "SELECT * FROM Nastere WHERE CRT = ?1",
                                         key);
    // No act with that CRT: false, nothing printed.
    if (acts.rows.empty()) return false;
    const QueryRow act(acts, 0);
    // Parity filters on the act's NR and returns false for a skipped act: Even skips odd numbers
    // and Odd skips even ones, so NR 7 is skipped under Even.
    if (parity == ActParity::Even && act.number("NR") % 2 != 0) return false;
    if (parity == ActParity::Odd && act.number("NR") % 2 == 0) return false;

    // The last certificate recorded for the act.
    const dbase::Rows certificates = db().select(old ? "SELECT * FROM CNastereOld WHERE CRT = ?1"
                                                     : "SELECT * FROM CNastere WHERE CRT = ?1",
                                                 key);
    // Without certificate rows, last stays empty and the layout is built without a certificate.
    // Otherwise the row the query returns last is used.
    std::optional<CertificateRow> last;
    if (!certificates.rows.empty())
        last = CertificateRow::FromRow(QueryRow(certificates, certificates.rows.size() - 1));

    std::vector<LayoutPage> pages = BirthCommunicationLayout(act, last, ListareSettings::FromIni());
    // Duplex is requested only when both pages are printed.
    PrintJob job{QStringLiteral("Comunicare de nastere"), {}, pageChoice == 3};
    // Choice 1 keeps pages[0], choice 2 keeps pages[1], and choice 3 keeps both in that order.
    if (pageChoice != 2) job.pages.push_back(pages[0]);
    if (pageChoice != 1) job.pages.push_back(pages[1]);
    return output(job, preview);
}

// ---------------------------------------------------------------- output

namespace {

// Applies the job's name and duplex with one copy on full-page A4 portrait. Used for direct
// printing and, before every repaint, by the preview.
void setUpPrinter(QPrinter& printer, const PrintJob& job) {
    printer.setDocName(job.title);
    printer.setCopyCount(1);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDuplex(job.duplex ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
}

}  // namespace

bool TListare::output(const PrintJob& job, bool preview) {
    // Every job is kept in lastJob_ before any output, even one that ends up declined.
    lastJob_ = job;
    // The printerInstalled hook, when set, replaces the system's printer list in this decision.
    const bool printer = printerInstalled ? printerInstalled() : !QPrinterInfo::availablePrinters().isEmpty();
    // A print file counts as a destination, so with printFile set a job goes to printDirect even
    // without printers.
    if (printFile.isEmpty() && !printer) {
        if (!batch_) return offerPdf(job);
        // Inside a Batch the pages are appended. The first job's title is kept, duplex is on if
        // any job asks for it, and true is returned though nothing is written yet.
        if (batch_->pages.empty()) batch_->title = job.title;
        batch_->duplex = batch_->duplex || job.duplex;
        batch_->pages.insert(batch_->pages.end(), job.pages.begin(), job.pages.end());
        return true;
    }
    return preview ? showPreview(job) : printDirect(job);
}

// Starts collecting with an empty job and records how many exceptions are in flight, so the
// destructor can tell a normal end of scope from unwinding.
TListare::Batch::Batch(TListare& listare) : listare_(listare), errors_(std::uncaught_exceptions()) {
    listare_.batch_ = PrintJob{};
}

TListare::Batch::~Batch() {
    if (!listare_.batch_) return;
    const PrintJob job = std::move(*listare_.batch_);
    listare_.batch_.reset();
    // The collected job is moved out and batch_ reset before the offer, so later jobs go through
    // output normally. The PDF is offered only when pages were collected and no further exception
    // is unwinding. For example, if a layout throws inside the batch, no dialog appears during the
    // unwind.
    if (!job.pages.empty() && std::uncaught_exceptions() == errors_) listare_.offerPdf(job);
}

// No printer: the pages the preview would show are offered as a PDF document,
// which the clerk saves and opens (and prints on another workstation).
bool TListare::offerPdf(const PrintJob& job) {
    const QString question =
        QStringLiteral("Nu este instalata nici o imprimanta.\rPuteti salva formularul ca document PDF, ca sa il "
                       "deschideti sau sa il listati de pe alt calculator.\rSalvati formularul ca PDF?");
    // Declining gives false, and so does a cancelled or failed save. After saving, true is
    // returned whether or not the file is opened.
    if (Mesaj(kTitle, question, mbDa | mbNu, mkConfirmation) != mrYes) return false;
    const auto path = savePdf(job);
    if (!path) return false;
    if (Mesaj(QStringLiteral("Salvare PDF"),
              QStringLiteral("Formularul a fost salvat in ") + QDir::toNativeSeparators(*path) +
                  QStringLiteral(".\rIl deschidem acum?"),
              mbDa | mbNu, mkConfirmation) == mrYes)
        OpenFinishedFile(*path);
    return true;
}

bool TListare::printDirect(const PrintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    // With printFile set, the pages go to that PDF file instead of a printer.
    if (!printFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFile);
    }
    setUpPrinter(printer, job);
    // A device that cannot start or finish the pages is reported and gives false.
    if (!PaintPages(printer, job.pages)) {
        Mesaj(kTitle, QStringLiteral("Imprimanta nu poate lista documentul."), mbOK, mkError);
        return false;
    }
    return true;
}

bool TListare::showPreview(const PrintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, job);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(job.title);
    // The dialog asks for the pages through paintRequested whenever it redraws, and the printer it
    // passes is set up again first. The job is captured by reference, which holds because the
    // dialog runs to its end inside this call.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&job](QPrinter* p) {
        setUpPrinter(*p, job);
        PaintPages(*p, job.pages);
    });
    // The save action goes on the first toolbar findChild returns. Without a toolbar the preview
    // has no such action.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* save = bar->addAction(QIcon::fromTheme(QStringLiteral("document-save-as")),
                                       QStringLiteral("Salveaza ca PDF"));
        save->setObjectName(QStringLiteral("SalveazaPdf"));
        QObject::connect(save, &QAction::triggered, &dialog, [this, &job] { savePdf(job); });
    }
    dialog.setWindowState(Qt::WindowMaximized);
    ui().execDialog(&dialog);
    // True whatever the clerk did in the preview, printed or not.
    return true;
}

std::optional<QString> TListare::savePdf(const PrintJob& job) {
    // Starts in the home folder with PDF files listed. A cancelled dialog gives nullopt.
    const auto path = ui().saveFileName(QStringLiteral("Salvare PDF"), QDir::homePath(),
                                        QStringLiteral("Documente PDF (*.pdf)"), QStringLiteral("pdf"));
    if (!path) return std::nullopt;
    if (!WritePdf(*path, job)) {
        // A write failure is reported with the path and errno, and then nullopt is returned.
        Mesaj(QStringLiteral("Salvare PDF"), FileFailure(FileAction::Write, *path, errno), mbOK, mkError);
        return std::nullopt;
    }
    return path;
}

}  // namespace orvelin
