// Brings the identifier counters of the shared settings back in line with the tables,
// as the daily maintenance does.
#pragma once

namespace orvelin {

// INDEX/CRT = 1 + the largest CRT of Nastere, NastereOld, Casatorie, Decese and
// Rectificari; IDMENT = 1 + the largest IDMENT of MentN, MentNOld, MentC and MentD;
// TRID = 1 + the largest TRID of Transcrieri; CODARH = 1 + the largest CODARH of
// Arhiva. An empty or missing table counts as 0.
void ResyncCounters();

}  // namespace orvelin
