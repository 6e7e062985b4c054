#pragma once
// TextPainterList: the owned-entry list of the controls whose entries each hold a shared text
// painter (the graph editor's axis labels, the selector's sections). It is the framework's
// array of owned pointers to records holding shared handles: deleting an entry releases its
// painter handle (the painter goes with its last holder), wherever the handle lies in the entry.
//
// Clear({.keepObjects = true}) only nulls the pointers, for a caller that keeps the entries;
// Clear({.freeStorage = false}) keeps the storage and its capacity for reuse; the count is 0
// after every Clear.
//
//     struct AxisLabel {
//         YTextPainterPtr painter;
//         double value = 0;
//     };
//     TextPainterList<AxisLabel> labels;
//     labels.Add(new AxisLabel{MakeTextPainter("0 dB", TextLayout::Left)});
//     labels.Clear({});  // deletes the entries and frees the storage

#include "core/YArray.h"

template <class Entry>
using TextPainterList = SharedPtrArray<Entry>;
