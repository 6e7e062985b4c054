#pragma once
// CaptionKind: the caption a control shows above its content, as "captiontype" stores it (the
// numbers are the indices of CaptionTypeNames: "none", "small", "normal", "large"). The style
// reads a frame's caption variant and height by it; a window made without one gets Large.

#include <cstdint>

enum class CaptionKind : int32_t {
    None = 0,
    Small = 1,
    Normal = 2,
    Large = 3,
};
