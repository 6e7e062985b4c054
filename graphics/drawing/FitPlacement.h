#pragma once
// FitPlacement: how fitted content sits in its rectangle, the flags of YDrawer::DrawBitmapFitted
// and DrawAlphaMaskFitted and the icon placement of a text painter (YTextPainter::iconPlacement,
// the MakeTextPainter factories). Without a horizontal flag the content is centred across,
// without a vertical one centred up and down: Centered (no flag) centres it both ways.
// FullWidth wins over Left and Right, Left over Right; FullHeight, Top and Bottom likewise.
//
//     button->SetContent(MakeTextPainter(StdIcon::Cancel, FitPlacement::Centered));
//     drawer.DrawAlphaMaskFitted(rect, mask, whole, FitPlacement::Right | FitPlacement::Bottom, colour, mode);

#include <cstdint>

#include "core/Flags.h"

enum class FitPlacement : uint8_t {
    Centered = 0x00,
    Left = 0x01,
    Right = 0x02,
    FullWidth = 0x04,
    Top = 0x08,
    Bottom = 0x10,
    FullHeight = 0x20,
};

// The bit operators and Has(placement, flag) (Has(p, FitPlacement::Centered) always holds).
template <>
inline constexpr bool BitmaskEnum<FitPlacement> = true;
