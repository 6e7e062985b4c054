// Arbitrary bytes as an element tree (any element-file form) read by a window's LoadProperties,
// with the control core's creators and plain test creators for every other type name, so the
// nodes build layouts and controls in any nesting, with any attribute values. The tree is then
// measured (RecalcLayout) and its areas computed at 0 x 0, 1 x 1 and 1920 x 1080, at two style
// scales.
//
// The list controls of the tree (list boxes and splitters) are then actualised, painted, given a
// fixed script of presses, moves, releases, keys and wheel turns, and their window state is
// written, read back and written again, which must give the same element.
// The check boxes and the sliders get the same script and state round trip, and then a right
// click with and without Ctrl and a reset to their state's default. Switchers and selectors get
// the script and the state round trip too; a selector's selection then indexes its items (0
// without items).
//
// Nothing may crash or overflow; a refused tree (the element reader's or a layout's YException)
// is fine. After each layout pass no control may have a negative size.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "controls/ControlInternals.h"
#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "controls/lists/YListBox.h"
#include "controls/lists/YSplitter.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YSelector.h"
#include "controls/standard/YSwitcher.h"
#include "controls/standard/YTracker.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "fuzz/FuzzElements.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

void CheckSizes(YControl& control)
{
    if (control.GetSize().x < 0 || control.GetSize().y < 0) {
        std::fprintf(stderr, "fuzz_layout_nodes: negative size %d x %d\n", control.GetSize().x, control.GetSize().y);
        std::abort();
    }
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i)
        CheckSizes(*control.GetChildren()[i]);
}

void LayOutAt(YControl& window, int32_t width, int32_t height)
{
    window.RecalcLayout();
    window.SetSize(YPoint{width, height});
    controltree::UpdateTree(window);
    CheckSizes(window);
}

std::string StateText(YControl& control)
{
    YElement state(YString("state"));
    control.SaveWindowState(state);
    return fuzzelements::XmlText(state);
}

// Presses, moves with and without buttons, releases, arrows, page keys, Home, End, Enter,
// Escape, Ctrl+A and wheel turns over the control.
void SendScript(YControl& control)
{
    // A control may be as large as the coordinate range: the points saturate at its ends.
    auto add = [](int32_t a, int32_t b) { return controlinternals::ClampToInt32(int64_t(a) + b); };
    const YPoint size = control.GetSize();
    const YPoint points[] = {
        {1, 1}, {size.x / 2, size.y / 2}, {add(size.x, -2), add(size.y, -2)}, {-5, add(size.y, 5)}};
    auto send = [&control, add](int32_t type, YPoint at, uint8_t keys, int32_t key, int32_t wheel) {
        ControlMessage message;
        message.target = &control;
        message.type = type;
        message.x = add(at.x, control.GetWindowOrigin().x);
        message.y = add(at.y, control.GetWindowOrigin().y);
        message.keyState = keys;
        message.key = key;
        message.wheelDelta = wheel;
        control.OnMessage(message);
    };
    for (const YPoint& at : points) {
        send(MessageLeftDown, at, keystate::LeftButton, 0, 0);
        control.SetFlag(ControlFlag::LeftPressed, true);
        send(MessagePointerMove, YPoint{add(at.x, 7), add(at.y, 9)}, keystate::LeftButton, 0, 0);
        send(MessageLeftUp, at, 0, 0, 0);
        control.SetFlag(ControlFlag::LeftPressed, false);
        send(MessagePointerMove, at, 0, 0, 0);
        send(MessageLeftDown, at, keystate::LeftButton | keystate::Shift, 0, 0);
        send(MessageLeftUp, at, keystate::Ctrl, 0, 0);
        send(MessageWheel, at, 0, 0, -120);
        send(MessageWheel, at, keystate::Shift, 0, 240);
    }
    for (int32_t key : {vk::Down, vk::Up, vk::Right, vk::Left, vk::PageDown, vk::PageUp, vk::End, vk::Home, vk::Enter,
                        vk::Escape, vk::Space, vk::Delete}) {
        send(MessageKeyDown, YPoint{0, 0}, 0, key, 0);
        send(MessageKeyUp, YPoint{0, 0}, 0, key, 0);
    }
    send(MessageKeyDown, YPoint{0, 0}, keystate::Ctrl, vk::A, 0);
}

void ExerciseListControls(YControl& control)
{
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i)
        ExerciseListControls(*control.GetChildren()[i]);
    auto* list = dynamic_cast<YListBox*>(&control);
    if (list == nullptr && dynamic_cast<YSplitter*>(&control) == nullptr)
        return;
    control.Actualise();
    YBitmap target(64, 48);
    YDrawerToYBitmap drawer(&target);
    control.Paint(drawer);
    SendScript(control);
    control.Paint(drawer);
    const std::string first = StateText(control);
    YElement state(YString("state"));
    control.SaveWindowState(state);
    control.LoadWindowState(state);
    if (StateText(control) != first) {
        std::fprintf(stderr, "fuzz_layout_nodes: the state of \"%s\" does not read back\n",
                     control.GetId().ToUTF8StdString().c_str());
        std::abort();
    }
}

void ExerciseCheckBoxes(YControl& control)
{
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i)
        ExerciseCheckBoxes(*control.GetChildren()[i]);
    auto* box = dynamic_cast<YCheckBox*>(&control);
    if (box == nullptr && dynamic_cast<YTracker*>(&control) == nullptr)
        return;
    YBitmap target(64, 48);
    YDrawerToYBitmap drawer(&target);
    control.Paint(drawer);
    SendScript(control);
    const std::string first = StateText(control);
    YElement state(YString("state"));
    control.SaveWindowState(state);
    control.LoadWindowState(state);
    if (StateText(control) != first) {
        std::fprintf(stderr, "fuzz_layout_nodes: the check state does not read back\n");
        std::abort();
    }
    for (uint8_t keys : {uint8_t(0), keystate::Ctrl}) {
        ControlMessage message;
        message.target = &control;
        message.type = MessageRightUp;
        message.keyState = keys;
        control.OnMessage(message);
    }
    control.NotifyStateLoaded();
    control.Paint(drawer);
}

// Aborts with the reason when the condition fails.
void Require(bool condition, const char* reason)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_layout_nodes: %s\n", reason);
    std::abort();
}

// The state the control writes, after being read back from itself.
std::string StateAfterReadBack(YControl& control)
{
    YElement state(YString("state"));
    control.SaveWindowState(state);
    control.LoadWindowState(state);
    return StateText(control);
}

void ExerciseChoosers(YControl& control)
{
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i)
        ExerciseChoosers(*control.GetChildren()[i]);
    auto* selector = dynamic_cast<YSelector*>(&control);
    if (selector == nullptr && dynamic_cast<YSwitcher*>(&control) == nullptr)
        return;
    YBitmap target(64, 48);
    YDrawerToYBitmap drawer(&target);
    control.UpdateVisualState();
    for (int32_t pass = 0; pass < 2; ++pass) {
        control.Paint(drawer);
        SendScript(control);
    }
    const std::string first = StateText(control);
    Require(StateAfterReadBack(control) == first, "a chooser's state does not read back");
    if (selector != nullptr) {
        const int32_t last = std::max(0, selector->GetItemCount() - 1);
        Require(selector->GetSelection() >= 0 && selector->GetSelection() <= last, "a selection outside the items");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static controltree::TestRegistry registry;
    YElement root;
    if (!fuzzelements::LoadElement(root, data, size))
        return 0;
    for (double scale : {1.0, 1.5}) {
        TestStyle style;
        style.scale = scale;
        auto window = std::make_unique<YControl>(nullptr, YString("window"));
        window->SetWindowStyle(&style);
        try {
            window->LoadProperties(root);
            LayOutAt(*window, 0, 0);
            LayOutAt(*window, 1, 1);
            LayOutAt(*window, 1920, 1080);
            ExerciseListControls(*window);
            ExerciseCheckBoxes(*window);
            ExerciseChoosers(*window);
        } catch (const YException&) {
            // A refused target, side or plastic service: the tree stays as built so far.
        }
    }
    return 0;
}
