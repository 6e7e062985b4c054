#pragma once
// The main window's shared text layouts and fonts (private to app/ui): the values its building
// code hands to the text painters and the controls.

#include <cstdint>

namespace mainwindow {

// Text layouts: one line vertically centred; one line centred both ways.
constexpr uint8_t SingleLine = 24;
constexpr uint8_t SingleLineCentred = 25;
// Fonts ("stdfont").
constexpr int32_t NormalFont = 0;
constexpr int32_t Large1Font = 4;
constexpr int32_t Large2Font = 5;
constexpr int32_t Large3Font = 6;

}  // namespace mainwindow
