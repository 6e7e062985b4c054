// Arbitrary bytes as an element tree, given to the editors of colours and directions: as the
// layout node of a colour editor, a colour select button and a vector editor (LoadProperties,
// which also builds the node's children through the type registry), then as their saved window
// state (LoadWindowState; the colour editor once without and once with its content-state flag).
// Each control then paints into a 64 x 64 bitmap and saves its state.
//
// Checks: nothing crashes, overflows or leaks (no number read from the tree reaches an undefined
// conversion); the vector is finite and of length 0 or 1; the colour editor's channels stay in
// 0..255 and its saved colour reads back as the colour of its channels.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "controls/TestStyle.h"
#include "core/YException.h"
#include "fuzz/FuzzElements.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "text/Colours.h"
#include "text/YElement.h"
#include "windows/StandardWindows.h"
#include "windows/editors/YColorEditor.h"
#include "windows/editors/YColorSelectButton.h"
#include "windows/editors/YVectorEditor.h"

namespace {

void Check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_editor_state: %s\n", what);
    std::abort();
}

void PaintAndSave(YControl& control)
{
    control.SetSize(YPoint{64, 64});
    control.UpdateVisualState();
    YBitmap target(64, 64);
    YDrawerToYBitmap drawer(&target);
    control.Paint(drawer);
    YElement state(YString("state"));
    control.SaveWindowState(state);
}

void CheckVector(const YVectorEditor& editor)
{
    const YPointD v = editor.GetVector();
    Check(std::isfinite(v.x) && std::isfinite(v.y), "vector not finite");
    const double length = std::hypot(v.x, v.y);
    Check(length == 0.0 || std::fabs(length - 1.0) < 1e-9, "vector neither zero nor of unit length");
}

void CheckColorEditor(YColorEditor& editor)
{
    for (int32_t i = 0; i < YColorEditor::ChannelCount; ++i) {
        const int32_t value = editor.Channel(ColorChannel(i)).GetValue();
        Check(value >= 0 && value <= 255, "channel outside 0..255");
    }
    YElement state(YString("state"));
    editor.SaveWindowState(state);
    Check(HexToColor(state.GetAttributeText("color")) == editor.GetChannelColor(), "saved colour differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YElement root;
    if (!fuzzelements::LoadElement(root, data, size))
        return 0;
    BindStandardWindows();
    TestStyle style;
    auto window = std::make_unique<YControl>(nullptr, YString("window"));
    window->SetWindowStyle(&style);

    auto* editor = new YColorEditor(window.get(), YString("color"), YValueBinding<uint32_t>(0xFF336699u));
    auto* button = new YColorSelectButton(window.get(), YString("button"), YValueBinding<uint32_t>(0xFFFFFFFFu),
                                          ColorButtonKind::Editor);
    auto* vector = new YVectorEditor(window.get(), YString("vector"), YValueBinding<YPointD>(YPointD{0, 0}));
    for (YControl* control :
         {static_cast<YControl*>(editor), static_cast<YControl*>(button), static_cast<YControl*>(vector)}) {
        try {
            control->LoadProperties(root);
        } catch (const YException&) {
            // A child node the registry refuses: what was built stays, as in a real layout.
        }
    }
    CheckVector(*vector);
    CheckColorEditor(*editor);

    editor->LoadWindowState(root);
    editor->SetFlag(ControlFlag::savesubcontrolstate, true);
    editor->LoadWindowState(root);
    button->LoadWindowState(root);
    vector->LoadWindowState(root);
    CheckVector(*vector);
    CheckColorEditor(*editor);

    PaintAndSave(*editor);
    PaintAndSave(*button);
    PaintAndSave(*vector);
    return 0;
}
