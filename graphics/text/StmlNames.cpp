/*
 * Turns the names used in styled text and by the text painter into numbers. Each list is a table
 * of string literals handed to a KeywordSwitch, and the functions in stmlnames pass a name on to
 * the matching switch and return its answer. The standard fonts are the exception: their switch is
 * not built here. Nothing is changed after construction, so the lookups need no particular order
 * of calls.
 */
#include "graphics/text/StmlNames.h"

#include "core/KeywordSwitch.h"

namespace {

// A switch receives nothing but the names, so the numbers it answers rest on their order.
// Inserting or moving an entry shifts the numbers of those after it, and code that uses these
// numbers has to change with it.
const char* const StdColorTable[5] = {"text", "shape", "red", "green", "blue"};
const char* const StdBitmapTable[5] = {"yes", "no", "notice", "question", "exclamation"};
// The size is written out, here and in the switch below. With fewer names than 138 the array would
// still compile and end in null pointers, so adding or removing a name means changing both
// numbers.
const char* const StdIconTable[138] = {
    "left",
    "right",
    "up",
    "down",
    "leftthin",
    "rightthin",
    "upthin",
    "downthin",
    "righttriangle",
    "lefttriangle",
    "uptriangle",
    "downtriangle",
    "add",
    "delete",
    "duplicate",
    "report",
    "list",
    "eye",
    "rotate-left",
    "rotate-right",
    "reorder",
    "sort",
    "sortdown",
    "minus",
    "mul",
    "div",
    "close",
    "maximize",
    "unmaximize",
    "minimize",
    "help",
    "collapse",
    "collapseh",
    "fullscreen",
    "showpopup",
    "load",
    "save",
    "saveas",
    "download",
    "upload",
    "export",
    "import",
    "directory",
    "directoryup",
    "drive",
    "ok",
    "cancel",
    "enable",
    "pencil",
    "selector",
    "eraser",
    "hand",
    "aim",
    "arrow",
    "undo",
    "redo",
    "snaphorizontal",
    "snapvertical",
    "grid",
    "fadeout",
    "fadein",
    "lock",
    "unlock",
    "clipboardcopy",
    "clipboardpaste",
    "play",
    "mute",
    "pause",
    "record",
    "start",
    "stop",
    "repeat",
    "rewindleft",
    "rewindright",
    "nextsong",
    "prevsong",
    "input",
    "sidechain",
    "output",
    "invertphase",
    "panic",
    "sound",
    "zoomin",
    "zoomout",
    "zoomdefault",
    "parallel",
    "serial",
    "swap",
    "feedback",
    "bullet1",
    "bullet2",
    "bullet3",
    "checkboxoff",
    "checkboxon",
    "checkboxgrayed",
    "www",
    "mail",
    "message",
    "phone",
    "video",
    "audio",
    "midi",
    "facebook",
    "twitter",
    "youtube",
    "thumbup",
    "thumbdown",
    "starfull",
    "starempty",
    "heartfull",
    "heartempty",
    "presets",
    "randomize",
    "process",
    "settings",
    "menu",
    "reset",
    "meters",
    "metervu",
    "analyse",
    "normalize",
    "search",
    "dragndrop",
    "keyboard",
    "tap",
    "eq",
    "graph",
    "clock",
    "layout",
    "morphing",
    "network",
    "link",
    "bypass",
    "user",
    "signal",
    "pin",
    "bell",
    "stepsequencer",
};
// The entries follow the same rule as the icons: the position counts, and the 50 appears again in
// the switch's type.
const char* const StyleMetricTable[50] = {
    "XSpaceInYContent",
    "YSpaceInYContent",
    "XBorderInYContent",
    "YBorderInYContent",
    "DefLayoutSpace",
    "DefGridLayoutSpace",
    "ScrollerLayoutSpace",
    "LabelSpace",
    "DefaultListBoxItemHeight",
    "ListBoxItemCheckBoxSize",
    "DefaultTreeItemHeight",
    "TreeItemCheckBoxSize",
    "TabSetLeftSize",
    "TabSetRightSize",
    "TabSetOverlapSize",
    "MenuBarLeftSize",
    "MenuBarRightSize",
    "MenuBarOverlapSize",
    "MaxStdIconSizeX",
    "MaxStdIconSizeY",
    "MaxStdBitmapSizeX",
    "MaxStdBitmapSizeY",
    "HSplitterSize",
    "VSplitterSize",
    "WindowBorderSizeX",
    "WindowBorderSizeY",
    "NoColor2ForTextAndShapes",
    "AutoColorInvertLimit",
    "AutoColorInvertPhysical",
    "BarMeterLineSize",
    "BarMeterAlpha",
    "BarMeterBackgroundAlpha",
    "BarMeterColorize",
    "BarMeterMinLightness",
    "SelectorGradient",
    "SelectorAlpha",
    "ValueButtonAlpha",
    "ValueButtonColorize",
    "GraphGridAlpha",
    "GraphGridSmallAlpha",
    "GraphUnitsAlpha",
    "PointGraphAlpha",
    "PointGraphAxisAlpha",
    "UnitAlphaValueButton",
    "UnitAlphaSwitcher",
    "UnitAlphaTracker",
    "UnitAlphaProgressBar",
    "UnitColorizeValueButton",
    "UnitColorizeSwitcher",
    "UnitColorizeTracker",
};
// The position is a set of bits, as YTextPainter::Paint reads them: 1 left, 2 right, 4 top, 8
// bottom, and neither of a pair means centred. So "left,top" is 1 + 4 = 5 and "right,bottom" is 2
// + 8 = 10. Positions 3 and 7 would be left and right at once; their entries keep the names after
// them in place.
const char* const LayoutPlacementTable[11] = {"center,center", "left,center", "right,center", "yyy",
                                              "center,top",    "left,top",    "right,top",    "xxx",
                                              "center,bottom", "left,bottom", "right,bottom"};

// The tables consist of literals and are initialised before any constructor runs, so the switches
// can read them while they are being built.
KeywordSwitch<5> stdColors(StdColorTable);
KeywordSwitch<5> stdBitmaps(StdBitmapTable);
KeywordSwitch<138> stdIcons(StdIconTable);
KeywordSwitch<50> styleMetrics(StyleMetricTable);
KeywordSwitch<11> layoutPlacements(LayoutPlacementTable);

}  // namespace

namespace stmlnames {

int32_t FindStdColor(const YString& name)
{
    return stdColors.Find(name);
}
int32_t FindStdIcon(const YString& name)
{
    return stdIcons.Find(name);
}
int32_t FindStdBitmap(const YString& name)
{
    return stdBitmaps.Find(name);
}
// Goes to the shared StandardFontKeywords, so a change to the font names is made there and not in
// this file's tables.
int32_t FindStdFont(const YString& name)
{
    return StandardFontKeywords.Find(name);
}
int32_t FindStyleMetric(const YString& name)
{
    return styleMetrics.Find(name);
}
// An unknown placement answers -1, in which all bits are set, so a caller has to test for it
// before using the number as an alignment.
int32_t FindLayoutPlacement(const YString& name)
{
    return layoutPlacements.Find(name);
}

}  // namespace stmlnames
