#pragma once
// CurrentPresetInfo: the current preset of a preset manager as its owner stores it in its
// settings: the preset's reference ("CurrentPresetID", a folder path ending in "~" and the name)
// and its name. Only the reference is written; reading takes "CurrentPresetName" when present
// and otherwise the text after the reference's last "~" (the whole reference without one).

#include "core/YString.h"

struct YElementIO;

struct CurrentPresetInfo {
    YString CurrentPresetName;
    YString CurrentPresetID;

    void Serialize(YElementIO& io);
};
