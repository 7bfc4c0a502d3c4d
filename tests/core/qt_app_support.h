// The one QApplication of a test program with windows, made on first need (offscreen).
#pragma once

void EnsureQtApplication();
