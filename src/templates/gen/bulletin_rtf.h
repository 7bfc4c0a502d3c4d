// The statistical bulletin forms: RTF templates built from a form description.
#pragma once

#include <string>

namespace templategen {

// The RTF template of one side of a form (1 front, 2 back) or of both (12).
// Throws std::runtime_error, naming SOURCE and the line, for a faulty description.
std::string bulletinRtf(const std::string& description, const std::string& source, int side);

}  // namespace templategen
