#pragma once
// The main window's shared fonts (private to app/ui): the values its building code hands to the
// text painters and the controls.

#include <cstdint>

namespace mainwindow {

// Fonts ("stdfont").
constexpr int32_t NormalFont = 0;
constexpr int32_t Large1Font = 4;
constexpr int32_t Large2Font = 5;
constexpr int32_t Large3Font = 6;

}  // namespace mainwindow
