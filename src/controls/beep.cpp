/*
 * Holds the routed beep in one function-local static; ControlBeep calls it when one is set,
 * otherwise the system beep.
 */
#include "controls/beep.h"

#include <QApplication>

namespace orvelin {

namespace {
std::function<void()>& beepFn() {
    static std::function<void()> fn;
    return fn;
}
}  // namespace

void ControlBeep() {
    if (beepFn())
        beepFn()();
    else
        QApplication::beep();
}

std::function<void()> setControlBeep(std::function<void()> beep) {
    // Returned so that a caller, such as a test, can put the previous beep back.
    auto previous = std::move(beepFn());
    beepFn() = std::move(beep);
    return previous;
}

}  // namespace orvelin
