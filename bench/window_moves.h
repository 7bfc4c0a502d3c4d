// The clerk's move in a register window, measured the same way for the three
// registers: the grid stands on an act of the screen (the screen around it shown,
// its page read), then the arrow key moves to the next act, and the window shows
// that act's record, certificates, mentions and scan. What the move reads and how
// long it takes; the screens themselves are the scrolling's figures.
#pragma once

#include "bench_support.h"

#include "registers/common/gui/act_list_model.h"
#include "registers/common/gui/register_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableView>

#include <cstdint>
#include <functional>

namespace orvelin::bench {

// Stands the window's grid on a row spread over its list (`x` the generator's
// state), the screen around it shown; returns false for a list too short to move in.
inline bool StandOnSomeRow(registers::RegisterWindow& w, std::uint64_t& x) {
    const int rows = w.model()->rowCount();
    if (rows < 2) return false;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const QModelIndex at = w.model()->index(int(x % std::uint64_t(rows - 1)), 0);
    w.SMDBGrid1->setCurrentIndex(at);
    w.SMDBGrid1->scrollTo(at);
    QCoreApplication::processEvents();
    return true;
}

// The arrow key down in the grid, and the window showing the act it reaches.
inline void ArrowDown(registers::RegisterWindow& w) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(w.SMDBGrid1, &down);
    QCoreApplication::processEvents();
}

}  // namespace orvelin::bench
