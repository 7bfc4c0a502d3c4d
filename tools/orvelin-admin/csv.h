// CSV output of the admin tool (RFC 4180): comma-separated fields, a field
// quoted when it holds a comma, a quote, CR or LF, quotes inside doubled,
// CRLF at the end of every line. Text stays UTF-8 as it is.
#pragma once

#include "dbase/dbase.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvelin::admin {

// One field, quoted when it needs to be.
std::string csvField(std::string_view text);

// A whole line: the fields joined by commas, ended by CRLF.
std::string csvLine(const std::vector<std::string>& fields);

// A value as a field's text: NULL empty, integers in decimal, reals in the
// shortest form that reads back the same, always with "." and never the
// locale's separator ("100.0", "3.25", "1e+20"), text as it is.
std::string csvValue(const dbase::Value& value);

// The same written at the end of `line`, for rows by the hundred thousand: a
// field as csvField() gives it, a value as csvField(csvValue()) does, and the
// end of a line of `fields` fields as csvLine() ends it.
void appendCsvField(std::string& line, std::string_view text);
void appendCsvValue(std::string& line, const dbase::Value& value);
void endCsvLine(std::string& line, std::size_t lineStart, int fields);

}  // namespace orvelin::admin
