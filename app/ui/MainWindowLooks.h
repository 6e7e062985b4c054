#pragma once
// The main window's shared text layouts (private to app/ui): the values its building code hands
// to the text painters and the controls.

#include <cstdint>

namespace mainwindow {

// Text layouts: one line vertically centred; one line centred both ways.
constexpr uint8_t SingleLine = 24;
constexpr uint8_t SingleLineCentred = 25;

}  // namespace mainwindow
