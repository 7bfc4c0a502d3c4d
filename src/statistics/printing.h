// The bulletins printed on the official two-sided forms: each form is an RTF
// template whose boxes are numbered slots (".0.", ".17.", ".138."); one copy of the
// chosen side's template is filled per bulletin, and the document goes to the word
// processor, from which the clerk prints it on the forms.
#pragma once

#include "statistics/bulletins.h"
#include "statistics/kinds.h"
#include "statistics/row.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace orvelin::statistics {

// The slots of one bulletin and their values, in slot order: (".0.", "12"), ...
// A value of one blank leaves the box empty.
using Slots = std::vector<std::pair<QString, QString>>;
Slots SlotValues(Kind kind, const Row& bulletin);

// The options of a printing run (the dialog "Listare Buletine Statistice").
struct PrintRequest {
    Period period;         // the month the window shows
    qint64 from = 0;       // bulletin numbers NREXT from .. to; 0 and 0 for all
    qint64 to = 0;
    int side = 0;          // 0 the front, 1 the back, 2 both sides (the editable template)
    bool descending = false;
};

struct PrintOutcome {
    enum Status { Made, Empty, Failed };
    Status status = Failed;
    QString document;  // the finished document (TempDir)
    int count = 0;     // bulletins in it
    QString error;     // a template or document that failed
};

// The bulletins of the request, in number order.
std::vector<Row> BulletinsToPrint(Kind kind, const PrintRequest& request);

// Fills the chosen template once per bulletin, a page break between them, into a
// new document of the temporary folder. `step` is called after each bulletin. A
// template that fails leaves no document behind.
PrintOutcome MakeBulletinDocument(Kind kind, const PrintRequest& request, const std::function<void()>& step = {});

}  // namespace orvelin::statistics
