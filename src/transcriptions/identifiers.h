// Identifiers of the transcription requests, rectification files and their
// entries, taken from their counters so that none is ever handed out twice.
#pragma once

#include <QString>

namespace orvelin::transcriptions {

// A new identifier for a row of `table`: the counter `key` of section INDEX, or
// one more than the largest `field` of the table when the counter lags behind it
// (settings restored from an older copy); the counter then holds the value after
// the one returned. Call it inside the transaction that writes the row.
qint64 TakeIdentifier(const QString& key, const QString& table, const QString& field);

}  // namespace orvelin::transcriptions
