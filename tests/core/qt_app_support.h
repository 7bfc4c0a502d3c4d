// The one QApplication of the core test program, made on first need (offscreen).
#pragma once

void EnsureQtApplication();
