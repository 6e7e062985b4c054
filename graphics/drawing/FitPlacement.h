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

enum class FitPlacement : uint8_t {
    Centered = 0x00,
    Left = 0x01,
    Right = 0x02,
    FullWidth = 0x04,
    Top = 0x08,
    Bottom = 0x10,
    FullHeight = 0x20,
};

constexpr FitPlacement operator|(FitPlacement a, FitPlacement b)
{
    return static_cast<FitPlacement>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr FitPlacement operator&(FitPlacement a, FitPlacement b)
{
    return static_cast<FitPlacement>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}

// Whether the flag is set (Has(p, FitPlacement::Centered) always holds).
constexpr bool Has(FitPlacement placement, FitPlacement flag)
{
    return (placement & flag) == flag;
}
