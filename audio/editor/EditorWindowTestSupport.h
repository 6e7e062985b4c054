#pragma once
// The signal-generator editor as the display suites show it: the client control of a test
// window in the style, with its controls' values read.
//
//     window = MakeEditorWindow(Root(), *style, YPoint{800, 500}, editor);
//     window->ShowWindow();

#include <memory>

#include "audio/editor/SignalGeneratorEditor.h"
#include "controls/WindowTestSupport.h"

// A window of the size (also its least size) at 20, 20 holding a new editor, not yet shown; the
// editor belongs to the window.
inline std::unique_ptr<YControl> MakeEditorWindow(YControl* root, YStyles& style, YPoint size,
                                                  SignalGeneratorEditor*& editor)
{
    auto window = MakeTestWindow(root, style, YString("signalgen"), YPoint{20, 20}, size, size);
    editor = new SignalGeneratorEditor(window.get(), YString("editor"));
    window->SetClientControl(editor);
    editor->Actualise();
    return window;
}
