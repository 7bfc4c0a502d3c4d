// Fills RTF document templates: copies a template line by line into a new RTF
// file, replacing each placeholder ("[NUME]", ".12.") by the value the caller gave
// for it, repeats the body once per record and hands the result to the word
// processor or the printer. The RTF is handled as text; it is never parsed. Values
// are written so that any word processor reads them alike, whatever code page the
// template declares (a template last saved by LibreOffice declares its own).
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
    TRTFReplace() = default;
    TRTFReplace(const TRTFReplace&) = delete;
    TRTFReplace& operator=(const TRTFReplace&) = delete;
    // A document left unfinished is abandoned (see below).
    ~TRTFReplace();

    QString RTFSursa;  // the template; the cleaned copy while a document is built
    QString RTFDest;   // the document being written

    // Sets RTFDest to the first of base0.rtf ... base99.rtf that does not exist or
    // whose old file could be deleted. A file the word processor holds open (its
    // lock file lies beside it) is never taken. False when none is free; RTFDest is
    // then unchanged.
    bool NextFreeDest(const QString& base);

    // Starts a new document: optionally cleans the template of its placeholder
    // markers, then writes the template's header (everything before the first
    // "\pard"). The document is written under a temporary name beside RTFDest and
    // takes RTFDest's name only when EndDocument finishes it. False, with nothing
    // left behind, for a missing, unreadable or empty template, a template without
    // "\pard" or a document that cannot be created.
    bool BeginDocument(bool prepare);
    // Why the last BeginDocument failed, in the office's words (the file and the
    // cause); "" when it did not, or when there is nothing more to say than that.
    const QString& FailureText() const { return failure_; }

    // Adds one placeholder and its value. A placeholder written in capitals and
    // longer than four characters ("[PRIMARIA]") prints the value in capitals; the
    // numbered boxes of the bulletin forms (".100.") print it as given. A key added
    // several times in a row makes a list: the template line holding it is written
    // once per value, and several occurrences in one line take successive values.
    // The value prints as typed:
    // backslashes and braces are escaped, a line end starts a new paragraph, and
    // every letter outside ASCII is written as a Unicode escape with its
    // Windows-1250 byte as the fallback. Throws RtfError when the value (or key) has
    // a character Windows-1250 lacks.
    void AddValue(const QString& key, const QString& value);

    // Appends the template's body `copies` times (separated by "\page") with the
    // current values, then forgets the values. Throws RtfError when the document
    // or the template cannot be used.
    void AppendBody(int copies);
    // Appends " \par \page " (between the records of a many-page document).
    void AppendPageBreak();
    // Closes the document's outer group, gives the document RTFDest's name and
    // removes the cleaned template copy.
    void EndDocument();

    // Every RtfError thrown by the operations above abandons the document: the
    // unfinished file and the cleaned template copy are removed, an older RTFDest
    // is left as it was, and the next operation needs a new BeginDocument.

    // Hands the finished document to the program the desktop opens RTF files with.
    // Nothing happens when RTFDest is empty, has no folder or does not exist.
    // useWord asked for word-processor automation, which this platform does not
    // have; the document is then opened the ordinary way. When no program takes
    // it, the clerk is told which file could not be opened.
    void ShowDocument(bool useWord = false);
    bool OpenDocument();
    // Prints the document through the seam (which chooses the program); no wait.
    // When nothing takes it, the clerk is told which file could not be printed.
    bool PrintDocument();

private:
    bool NormalizeTemplate();
    void ClearValues();
    QByteArray ReplaceLine(QByteArray line);
    void appendLines(const std::vector<QByteArray>& lines);
    void abandon();
    [[noreturn]] void fail(const QString& message);

    std::vector<QByteArray> keys_;      // Windows-1250 bytes
    std::vector<QByteArray> values_;    // as RTF text (RtfText)
    std::vector<QByteArray> raised_;    // the same in capitals
    int repeatIndex_ = -1;
    QString preparedTemplate_;
    QString originalTemplate_;
    QString partial_;                   // the unfinished document, "" when none
    QString failure_;                   // see FailureText
};

// Hands a finished document or workbook to its program through the seam (which
// chooses the program); when nothing takes it, the clerk gets a message naming the
// file. False then.
bool OpenFinishedFile(const QString& path);
bool PrintFinishedFile(const QString& path);

// A value as RTF text: "\", "{" and "}" escaped, a line end (CR LF, CR or LF) as
// " \par ", ASCII as it is and every other character as "{\uc1\uN\'xx}", xx being
// its Windows-1250 byte. Throws RtfError naming `key` for a character the code
// page lacks.
QByteArray RtfText(const QString& value, const QString& key);

// The value as a placeholder in capitals asks for it: every letter raised, the
// Romanian ones with diacritics too ("Primăria" -> "PRIMĂRIA").
QString RaiseLetters(const QString& value);

}  // namespace orvelin
