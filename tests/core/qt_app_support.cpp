/*
 * Makes the one QApplication on first call, offscreen unless a platform is already set.
 */
#include "qt_app_support.h"

#include <QApplication>

void EnsureQtApplication() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because QApplication keeps argc and argv for its whole lifetime.
    static int argc = 1;
    static char name[] = "orvelin_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
