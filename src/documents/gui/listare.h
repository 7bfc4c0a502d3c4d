// Printing of the certificates on the pre-printed state forms and of the birth
// communication: the painter that draws a layout page onto a printer or a PDF
// file, and TListare, the print window of the program, which fills a layout
// from an act, places its fields as the settings say and shows the print
// preview or prints directly.
#pragma once

#include "documents/certificate_layouts.h"

#include <QFont>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace orvelin {

// Draws one page: every item at its place in 1/96 inch from the band's corner,
// which sits at the page's left and top margins; the painter's origin is the
// corner of the paper and dpiX, dpiY the device's resolution.
void PaintPage(QPainter& painter, const LayoutPage& page, double dpiX, double dpiY);

// Paints the pages onto a printer or a PDF writer, A4 portrait, from the corner
// of the paper. False when the device cannot be painted on.
bool PaintPages(QPagedPaintDevice& device, const std::vector<LayoutPage>& pages);

// Writes the job as a PDF file. False when the file cannot be written.
bool WritePdf(const QString& path, const PrintJob& job);

// The act-number filter of the communications window: "indiferent", "par", "impar".
enum class ActParity { Any, Even, Odd };

// The print window of the program (never shown itself): the layouts of the three
// certificates and of the birth communication, and their printing.
class TListare {
public:
    // Prints a certificate ("Original", or "Duplicat" when `duplicate`) from the act,
    // the certificate row selected in the register window and the act's mentions in
    // the window's order. Without a certificate row the clerk is asked to add one,
    // with a balloon over `certificateGrid`, and nothing is printed. The print
    // settings are read from the settings file at each print; with "MENTVERSO" the
    // mentions are then opened as a document for the back of the form.
    // True when the certificate went to the preview or the printer.
    bool PrintBirthCertificate(const QueryRow& act, const std::optional<CertificateRow>& certificate,
                               const std::vector<ActMention>& mentions, bool duplicate,
                               QWidget* certificateGrid = nullptr);
    bool PrintMarriageCertificate(const QueryRow& act, const std::optional<CertificateRow>& certificate,
                                  const std::vector<ActMention>& mentions, bool duplicate,
                                  QWidget* certificateGrid = nullptr);
    bool PrintDeathCertificate(const QueryRow& act, const std::optional<CertificateRow>& certificate,
                               const std::vector<ActMention>& mentions, bool duplicate,
                               QWidget* certificateGrid = nullptr);

    // Prints the birth communication of the act `crt` of the current birth tables
    // (suffix "") or of the earlier years' ones ("Old"): page choice 1 the child's
    // page, 2 the parents' page, 3 both on one sheet, printed on both sides.
    // An act that is not found or that `parity` leaves out is skipped silently
    // (false). `preview` shows the print preview instead of printing.
    bool PrintBirthCommunication(int pageChoice, qint64 crt, const QString& suffix,
                                 ActParity parity = ActParity::Any, bool preview = false);

    // The listing font chosen in the administration window. The layouts are made of
    // plain labels only, so their fonts stay as designed; the font is kept for the
    // day a layout has a text element of its own.
    void ApplyListFont(const QFont& font) { listFont_ = font; }
    const QFont& listFont() const { return listFont_; }

    // When set, direct prints are written to this PDF file instead of the printer.
    QString printFile;
    // Whether a printer is installed (the system's list of printers; tests set it).
    // Without one, whatever the preview setting, the clerk is offered the form as a
    // PDF document to save and open.
    std::function<bool()> printerInstalled;

    // While a Batch lives (the communications of a period), the pages that find no
    // printer are gathered; at its end they are offered as one PDF (dropped when an
    // error ends the batch).
    class Batch {
    public:
        explicit Batch(TListare& listare);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TListare& listare_;
        int errors_;
    };

    // The last job sent to the preview or the printer.
    const PrintJob& lastJob() const { return lastJob_; }

private:
    bool printCertificate(LayoutPage page, const QString& section, const QString& title,
                          const MentionsText& mentions, const ListareSettings& settings);
    bool output(const PrintJob& job, bool preview);
    bool showPreview(const PrintJob& job);
    bool printDirect(const PrintJob& job);
    std::optional<QString> savePdf(const PrintJob& job);
    bool offerPdf(const PrintJob& job);
    void printMentionsVerso(const QString& list);

    PrintJob lastJob_;
    std::optional<PrintJob> batch_;  // pages gathered without a printer
    QFont listFont_;
};

}  // namespace orvelin
