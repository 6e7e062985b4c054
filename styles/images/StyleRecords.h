#pragma once
// The style records of push buttons, check boxes (and radio buttons), scroll bars and item bars
// (tab sets, menu bars): rows of state image sets with a few numbers, read from their elements of
// the style definition. Reading throws what the set reader throws.
//
// The children a reader always reads ("image", "on", "off", "grayed", "locator", "item",
// "selecteditem") are added to the definition empty when missing, so their sets get the
// defaults; "imagedark" and "locatordark" are only looked up.

#include "styles/images/StateImages.h"

#include <cstdint>

class ImageStyleContext;
class YElement;

struct ButtonRecord {
    StateImageSet image;
    int32_t contentMoveX = 0;  // added to the content offset while pressed
    int32_t contentMoveY = 0;
};

struct CheckBoxRecord {
    StateImageSet image;  // the background of the whole control
    StateImageSet on;     // the marks of the three check states
    StateImageSet off;
    StateImageSet grayed;
    int32_t contentSpace = 2;  // between the mark and the text
};

struct ScrollBarRecord {
    StateImageSet image;
    StateImageSet locator;
    StateImageSet imageDark;  // over a dark parent
    StateImageSet locatorDark;
    int32_t arrowSizeX = 0;
    int32_t arrowSizeY = 0;
    int32_t minLocatorX = 0;
    int32_t minLocatorY = 0;
    int32_t barSize = 0;
};

struct ItemBarRecord {
    StateImageSet image;  // the bar
    StateImageSet item;
    StateImageSet selectedItem;
};

// Clear the record's four (three) sets: their layers, defined flags, borders, offsets and
// invert flags; the state alphas and the numbers after the sets stay.
void ResetFourSets(CheckBoxRecord& record);
void ResetFourSets(ScrollBarRecord& record);
void ResetThreeSets(ItemBarRecord& record);

void ReadButtonRecord(ButtonRecord& record, YElement& element, ImageStyleContext& style);
void ReadCheckBoxRecord(CheckBoxRecord& record, YElement& element, ImageStyleContext& style);
void ReadScrollBarRecord(ScrollBarRecord& record, YElement& element, ImageStyleContext& style);
void ReadItemBarRecord(ItemBarRecord& record, YElement& element, ImageStyleContext& style);

// Makes target a deep copy of source: every record with its layers, their bitmaps and colorized
// copies (CopyLayerArray; the target's former layers released), the alphas, borders, offsets
// and flag.
void CopyStateImageSet(StateImageSet& target, const StateImageSet& source);
