#pragma once
// StdCursor: the standard cursor shapes, the cursor a control asks for at a point
// (YControl::GetCursorAt), the style's cursor art shows (GuiStyle::GetCursor) and the display
// falls back to (NativeDisplay::SetStandardCursor). The numbers are the stored ones; the
// enumerators and the "stdcursor" keywords come from the one table platform/StdCursors.def.
//
// Rules:
// - StdCursor::Unset (-1) chooses no shape: a control that answers it lets the child under the
//   point choose, and as the GUI's forced shape it lets every control choose its own.
// - A stored number becomes a cursor through StdCursorFromNumber and goes back through
//   StdCursorNumber; only 0 .. StdCursorCount - 1 name a shape.
//
//     return dragging ? StdCursor::Hollow : StdCursor::ArrowLeftRight;

#include <cstdint>

enum class StdCursor : int32_t {
    Unset = -1,
#define STD_CURSOR(Name, Number, Keyword) Name = Number,
#define DRAG_CURSOR(Name, Number) Name = Number,
#include "platform/StdCursors.def"
};

// The number of shapes, and of those the "stdcursor" keywords name (the first ones).
inline constexpr int32_t StdCursorCount = 0
#define STD_CURSOR(Name, Number, Keyword) +1
#define DRAG_CURSOR(Name, Number) +1
#include "platform/StdCursors.def"
    ;
inline constexpr int32_t StdCursorKeywordCount = 0
#define STD_CURSOR(Name, Number, Keyword) +1
#include "platform/StdCursors.def"
    ;

constexpr int32_t StdCursorNumber(StdCursor cursor) noexcept
{
    return static_cast<int32_t>(cursor);
}

constexpr StdCursor StdCursorFromNumber(int32_t number) noexcept
{
    return static_cast<StdCursor>(number);
}

// Whether the cursor is one of the shapes (not Unset, not a number outside the table).
constexpr bool IsStdCursorShape(StdCursor cursor) noexcept
{
    return StdCursorNumber(cursor) >= 0 && StdCursorNumber(cursor) < StdCursorCount;
}
