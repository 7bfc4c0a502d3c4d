// The mentions printed on a certificate form, shared by the three registers:
// the form's mark (duplicate, transcription), the list of the act's mentions,
// and where the setting puts them (on the front label or on the page behind).
#pragma once

#include "registers/common/stores.h"

#include <QString>

#include <vector>

namespace orvelin::registers {

struct CertificateMentions {
    QString front;  // the text of the form's mention label
    QString verso;  // the list for the "Mentiuni" document on the back; empty for none
};

// The mark as the form shows it: leading blanks and punctuation dropped, a last
// ";" turned into "-".
QString CleanCertificateMark(QString mark);

// One line per mention ("text - dd.MM.yyyy" with `withDate`), each ended by a
// carriage return; a transcription is left out, the mark carries it. `none`
// stands for an act without mentions.
QString CertificateMentionLines(const std::vector<Mention>& mentions, bool withDate, const QString& none = QString());

// `onBack` ("La Certificate, listeaza Mentiunile pe verso"): the mark stays on
// the front and the list goes behind. Otherwise both share the front label, each
// only when it says something (four characters or more).
CertificateMentions PlaceCertificateMentions(QString mark, QString list, bool onBack);

}  // namespace orvelin::registers
