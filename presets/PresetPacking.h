#pragma once
// Packed presets: a preset element that keeps only the attributes lists, menus and searches
// need ("name", "info" when not empty, "compressed", "Favourite", "ExchangeIndex" = 0) and
// holds the whole plain element as its value, saved as YBX (XML while "DisableYBX" is on) and
// Zstandard-compressed.
//
//     if (PackPresetTree(tree) > 0)        // normalise a loaded tree; save when it changed
//         SavePresetTree(tree, path, false);
//     YElement plain;
//     UnpackCompressedPreset(*preset, plain);
//
// Errors of serialisation, compression and reading pass on as YException.

#include <cstdint>

class YElement;

// Packs every plain preset of the tree in place, removes empty presets without a name and
// flattens the exchange folder ("ONLINE EXCHANGE" directly under the root keeps only presets:
// the presets of its sub-folders, at any depth, move to its end). Returns the number of
// changes (1 for the flattening, 1 for each preset packed), or 0 when it stopped at a preset
// without a name that holds settings; what changed before that stays changed.
int32_t PackPresetTree(YElement& tree);

// Out becomes the plain preset: a packed preset's stored element, else a deep copy of the
// preset. Shared attributes are not copied.
void UnpackCompressedPreset(const YElement& preset, YElement& out);

// The shared attributes "SharedAttribute0", "SharedAttribute1" ... (up to 99) of the preset,
// each taken from the preset or else from its folder, set on out; the first number that
// neither has ends the copying.
void CopySharedAttributes(const YElement& preset, YElement& out);
