#pragma once
// Deleting a window that may still be running: a dialog whose accepted handler (on its own
// stack) destroys the control that owns the dialog must not be deleted under its feet. The
// window's native window is closed at once, so the user sees it go; the object itself is
// deleted by a queued call on the global event dispatcher, which the GUI's event processing
// (YWindows::ProcessEvents) runs after the current message has been handled.
//
//     CloseAndDeleteLater(*dialog);   // gone from the screen now, from memory at the next tick
//
// A window already waiting is not closed or queued twice; one deleted meanwhile by someone else
// (its parent, the GUI root at the end of the module) is forgotten, never deleted again.
// GUI thread only.

class YControl;

void CloseAndDeleteLater(YControl& window);
// Whether the window waits for its deletion.
bool IsWaitingForDeletion(const YControl& window);
