// Brings the identifier counters of the shared settings back in line with the tables,
// as the daily maintenance does.
#pragma once

#include <QStringList>

namespace orvelin {

// INDEX/CRT = 1 + the largest CRT of Nastere, NastereOld, Casatorie, Decese and
// Rectificari; IDMENT = 1 + the largest IDMENT of MentN, MentNOld, MentC and MentD;
// TRID = 1 + the largest TRID of Transcrieri; CODARH = 1 + the largest CODARH of
// Arhiva; RECTIFCRT = 1 + the largest CRT of Rectificari; NRR = 1 + the largest
// NRR of RectifDet; IDEXT = 1 + the largest IDEXT of the bulletin tables StatNasV,
// StatNasM, StatCas and StatDec. An empty or missing table counts as 0; the tables are found
// whatever the letter case of their file names.
//
// A counter is only ever raised, never lowered: one already ahead of the tables
// (acts being added on another workstation) stays where it is. A table that exists
// but cannot be read is left out and named in the result; its counter then keeps
// its value unless the other tables raise it, so no identifier already in use is
// handed out again. Each counter is compared and written under the settings file's
// lock, so an identifier allocated meanwhile is not taken back.
QStringList ResyncCounters();

}  // namespace orvelin
