// Fills RTF document templates: copies a template line by line into a new RTF
// file, replacing each placeholder ("[NUME]", ".12.") by the value the caller gave
// for it, repeats the body once per record and hands the result to the word
// processor or the printer. The RTF is handled as text in the Windows-1250 code
// page; it is never parsed.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <vector>

namespace orvelin {

// A value the document cannot hold, or a document file that cannot be written.
class RtfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRTFReplace {
public:
    QString RTFSursa;  // the template; the cleaned copy while a document is built
    QString RTFDest;   // the document being written

    // Sets RTFDest to the first of base0.rtf ... base99.rtf that does not exist or
    // whose old file could be deleted. A file the word processor holds open (its
    // lock file lies beside it) is never taken. False when none is free; RTFDest is
    // then unchanged.
    bool NextFreeDest(const QString& base);

    // Starts a new document: optionally cleans the template of its placeholder
    // markers, then writes the template's header (everything before the first
    // "\pard") into a new RTFDest. False, with nothing left behind, for a missing,
    // unreadable or empty template, a template without "\pard" or a document that
    // cannot be created.
    bool BeginDocument(bool prepare);

    // Adds one placeholder and its value. A key added several times in a row makes
    // a list: the template line holding it is written once per value. Throws
    // RtfError when the value (or key) has a character Windows-1250 lacks.
    void AddValue(const QString& key, const QString& value);

    // Appends the template's body `copies` times (separated by "\page") with the
    // current values, then forgets the values. Throws RtfError when the document
    // or the template cannot be used.
    void AppendBody(int copies);
    // Appends " \par \page " (between the records of a many-page document).
    void AppendPageBreak();
    // Closes the document's outer group and removes the cleaned template copy.
    void EndDocument();

    // Hands the finished document to the program the desktop opens RTF files with.
    // Nothing happens when RTFDest is empty, has no folder or does not exist.
    // useWord asked for word-processor automation, which this platform does not
    // have; the document is then opened the ordinary way.
    void ShowDocument(bool useWord = false);
    bool OpenDocument();
    // Prints the document (see PrintRtfFile); no wait.
    bool PrintDocument();

private:
    bool NormalizeTemplate();
    void ClearValues();
    QByteArray ReplaceLine(QByteArray line);
    void appendLines(const std::vector<QByteArray>& lines);

    std::vector<QByteArray> keys_;    // Windows-1250 bytes
    std::vector<QByteArray> values_;  // escaped Windows-1250 bytes
    int repeatIndex_ = -1;
    QString preparedTemplate_;
    QString originalTemplate_;
};

// Prints an RTF file: with the office suite's headless printing when `office`
// names its program (soffice --headless -p <file>, started with an argument list
// and not waited for), otherwise by opening the file in its program so the clerk
// prints it from there. False when nothing could be started.
bool PrintRtfFile(const QString& path, const QString& office);

// The office suite's program ("soffice" on the PATH), or "" when not installed.
QString OfficeProgram();

}  // namespace orvelin
