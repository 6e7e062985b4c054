#pragma once
// Style numbers: every float read from a style file, or computed from a control's value, that
// becomes an integer goes through the checked conversion of core/FloatConversion.h (shared with
// the style images below this folder).

#include "core/FloatConversion.h"
