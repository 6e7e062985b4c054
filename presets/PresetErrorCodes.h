#pragma once
// The codes (YException::code) of the preset failures that their callers tell apart, above the
// framework's classes of core/YException.h. Callers match the code, never the message.

#include <cstdint>

enum : int32_t {
    ErrorCodePresetTooLarge = 1024,       // "Preset too large.": an exchange preset beyond its size limit
    ErrorCodePresetsWithoutNames = 1025,  // "Cannot merge presets without names."
};
