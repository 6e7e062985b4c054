#pragma once
// The name lists that styled text and the text painter look names up in (ignoring case), each
// answering -1 for a name it does not hold: the style's standard colours, standard icons,
// standard bitmaps and metrics, and the eleven placements of a text painter's "alignment".

#include <cstdint>

class YString;

namespace stmlnames {

int32_t FindStdColor(const YString& name);         // "text", "shape", "red", "green", "blue"
int32_t FindStdIcon(const YString& name);          // 138 names, "left" ... "stepsequencer"
int32_t FindStdBitmap(const YString& name);        // "yes", "no", "notice", "question", "exclamation"
int32_t FindStdFont(const YString& name);          // "normal" ... "large4"
int32_t FindStyleMetric(const YString& name);      // 50 names, "XSpaceInYContent" ... "UnitColorizeTracker"
int32_t FindLayoutPlacement(const YString& name);  // "center,center" ... "right,bottom"

}  // namespace stmlnames
