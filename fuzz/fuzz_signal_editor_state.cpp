// Arbitrary bytes as an element tree, given to the signal-generator editor as its saved window
// state (LoadWindowState: the generator's settings under "value"). Both pages are then painted
// at 1 x 1, 200 x 120 and 800 x 500; the state is saved into a fresh element, loaded into a
// second editor and saved again.
//
// Checks: nothing crashes, overflows or leaks; the two saved texts are equal (what one save
// writes, a load reads back unchanged); the wave is finite.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/editor/SignalGeneratorEditor.h"
#include "controls/TestStyle.h"
#include "core/YException.h"
#include "fuzz/FuzzElements.h"
#include "fuzz/FuzzWindows.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/BindCompressionStreams.h"
#include "text/YElement.h"

namespace {

void Check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_signal_editor_state: %s\n", what);
    std::abort();
}

// Each shown control of the tree painted into a bitmap of its own size.
void PaintTree(YControl& control)
{
    if (!control.IsVisible())
        return;
    const YPoint size = control.GetSize();
    if (size.x > 0 && size.y > 0 && size.x <= 800 && size.y <= 500) {
        YBitmap target(size.x, size.y);
        YDrawerToYBitmap drawer(&target);
        if (control.PaintBackground(drawer))
            control.Paint(drawer);
    }
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i)
        PaintTree(*control.GetChildren()[i]);
}

void PaintPages(YControl& window, SignalGeneratorEditor& editor)
{
    const int32_t mode = editor.generator->Mode;
    for (const int32_t shown : {YSignalGenerator::ModeNormal, YSignalGenerator::ModeHarmonics}) {
        editor.generator->Mode = shown;
        editor.SyncModeControls();
        for (const YPoint size : {YPoint{1, 1}, YPoint{200, 120}, YPoint{800, 500}}) {
            window.SetSize(size);
            window.RecalcLayout();
            window.SetSize(size);
            window.ComputeAreas();
            PaintTree(window);
        }
    }
    editor.generator->Mode = mode;
    editor.SyncModeControls();
}

std::string SavedText(SignalGeneratorEditor& editor)
{
    YElement state(YString("state"));
    editor.SaveWindowState(state);
    return fuzzelements::XmlText(state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YElement root;
    if (!fuzzelements::LoadElement(root, data, size))
        return 0;
    BindCompressionStreams();  // the harmonic tables are stored compressed
    TestStyle style;
    fuzzwindows::HeadlessGui gui(style);
    auto window = std::make_unique<YControl>(gui.owner.get(), YString("window"));
    auto* editor = new SignalGeneratorEditor(window.get(), YString("editor"));
    window->SetClientControl(editor);
    try {
        editor->LoadWindowState(root);
    } catch (const YException&) {
        // A setting the reader refuses (a custom sample that is no FLAC stream, say): what was
        // read stays, as after a damaged state file.
        return 0;
    }
    PaintPages(*window, *editor);
    const std::string first = SavedText(*editor);

    auto second = std::make_unique<YControl>(gui.owner.get(), YString("second"));
    auto* again = new SignalGeneratorEditor(second.get(), YString("editor"));
    YElement saved;
    Check(fuzzelements::LoadElement(saved, reinterpret_cast<const uint8_t*>(first.data()), first.size()),
          "saved state does not read");
    again->LoadWindowState(saved);
    const std::string readBack = SavedText(*again);
    if (readBack != first)
        std::fprintf(stderr, "saved:\n%s\nread back and saved:\n%s\n", first.c_str(), readBack.c_str());
    Check(readBack == first, "a saved state reads back differently");
    for (int32_t i = -1; i < WaveLength + 2; ++i)
        Check(std::isfinite(again->generator->Wave[i]), "wave not finite");
    return 0;
}
