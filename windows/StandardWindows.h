#pragma once
// The standard windows (boxes, dialogs, help and progress windows, the tour, the editors, the
// file browser) reach the layers below through their hooks: the control core's dialog services
// (ControlDialogs), the value controls' text entry (ValueEntryDialogs) and the control types that
// element nodes name. BindStandardWindows binds them all; the application's start-up calls it
// after BindTexturedStyles(), as do the tests. Binding again changes nothing.
void BindStandardWindows();
