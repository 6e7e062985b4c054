#pragma once
// WCAG 2's contrast measure for the tests that judge what a person sees (header only, tests
// only): the relative luminance of an opaque colour and the contrast ratio of two colours, from
// 1:1 (the same luminance) to 21:1 (black on white). The alpha byte is ignored.
//
//     EXPECT_GE(testsupport::ContrastRatio(text, fill), 4.5);

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/base/DrawingTypes.h"

namespace testsupport {

inline double LinearChannel(uint32_t c8)
{
    const double c = c8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double RelativeLuminance(YColor c)
{
    return 0.2126 * LinearChannel((c >> 16) & 0xFF) + 0.7152 * LinearChannel((c >> 8) & 0xFF) +
           0.0722 * LinearChannel(c & 0xFF);
}

inline double ContrastRatio(YColor a, YColor b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace testsupport
