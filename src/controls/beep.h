// The beep of a refused key in the number edits. It sounds the system beep unless
// the program routes it elsewhere (to the ui seam, or a counter in tests).
#pragma once

#include <functional>

namespace orvelin {

void ControlBeep();
// Installs where the beep goes; an empty function restores the system beep.
// Returns the previous one.
std::function<void()> setControlBeep(std::function<void()> beep);

}  // namespace orvelin
