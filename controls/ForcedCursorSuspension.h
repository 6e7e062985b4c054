#pragma once
// ForcedCursorSuspension: a scope in which the GUI's forced cursor shape (YWindows::GetCursorType,
// the busy cursor of a long operation among others) is lifted, so that a window the user works
// in meanwhile (a message box, an edit dialog, a value's text entry) shows its own cursors.
//
//     {
//         ForcedCursorSuspension suspension;   // forced shape saved, then Unset and a refresh
//         dialog->ShowModal();
//     }                                        // the saved shape again, and a refresh
//
// Scopes nest: each puts back what it found. Without a GUI object nothing happens. GUI thread
// only.

#include <cstdint>

#include "platform/StdCursor.h"

class ForcedCursorSuspension {
public:
    ForcedCursorSuspension();
    ~ForcedCursorSuspension();
    ForcedCursorSuspension(const ForcedCursorSuspension&) = delete;
    ForcedCursorSuspension& operator=(const ForcedCursorSuspension&) = delete;

    StdCursor GetSavedShape() const { return saved; }

private:
    StdCursor saved = StdCursor::Unset;
};
