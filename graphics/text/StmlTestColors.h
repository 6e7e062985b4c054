#pragma once
// The colours that the styled-text tests and the styled-text fuzz target give a RecordingDrawer:
// the five standard colours that styled text names, each a value that tells it apart from the
// others. Header only, no test framework: the fuzz target includes it too.

#include <map>

#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/StyleVocabulary.h"

namespace stmltest {

inline const std::map<StyleColor, YColor> StandardColors = {{StyleColor::Text, 0xFF101010},
                                                            {StyleColor::Shape, 0xC0808080},
                                                            {StyleColor::Red, 0xFFFF0000},
                                                            {StyleColor::Green, 0xFF00FF00},
                                                            {StyleColor::Blue, 0xFF0000FF}};

}  // namespace stmltest
