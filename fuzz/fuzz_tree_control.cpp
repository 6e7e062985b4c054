// Arbitrary bytes as an element tree whose root describes a "treecontrol" node (its "item"
// children the hierarchy) and whose child "state" is a saved window state of the tree. The tree
// is built, laid out at 0 x 0, 1 x 1 and 640 x 480, painted, given a fixed script of presses,
// double clicks, wheel turns and keys, and its state loaded, saved, loaded and saved again.
//
// Checks: nothing crashes, overflows or leaks; the current item is a visible row or none; the
// second save of a loaded state gives the same element as the first.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "controls/RoutingTestHelpers.h"
#include "controls/TestStyle.h"
#include "controls/lists/YTreeControl.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "fuzz/FuzzElements.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/VirtualKeys.h"
#include "text/XmlWriter.h"
#include "text/YElement.h"

namespace {

void Check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_tree_control: %s\n", what);
    std::abort();
}

std::string XmlText(const YElement& element)
{
    YMemoryStream stream;
    WriteXmlDocument(element, stream, XmlLayout::Compact);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
}

void LayOutAndPaint(YControl& window, YTreeControl& tree, int32_t width, int32_t height)
{
    window.SetSize(YPoint{width, height});
    tree.SetSize(YPoint{width, height});
    window.UpdateVisualState();
    tree.UpdateVisualState();
    YBitmap target(width > 0 ? width : 1, height > 0 ? height : 1);
    YDrawerToYBitmap drawer(&target);
    tree.Paint(drawer);
    Check(tree.current == nullptr || tree.RowOf(tree.current) >= 0, "the current item is not a row");
}

void Script(YControl& window, YTreeControl& tree)
{
    struct Step {
        int32_t type;
        int32_t x, y, key, wheel;
    } const steps[] = {
        {MessageLeftDown, 4, 4, 0, 0},           {MessageLeftUp, 4, 4, 0, 0},
        {MessageLeftDown, 20, 30, 0, 0},         {MessageLeftDoubleClick, 20, 30, 0, 0},
        {MessageLeftDown, 40, 60, 0, 0},         {MessageWheel, 10, 10, 0, -120},
        {MessageWheel, 10, 10, 0, 360},          {MessageKeyDown, 0, 0, vk::Down, 0},
        {MessageKeyDown, 0, 0, vk::Space, 0},    {MessageKeyDown, 0, 0, vk::Enter, 0},
        {MessageKeyDown, 0, 0, vk::PageDown, 0}, {MessageKeyDown, 0, 0, vk::End, 0},
        {MessageKeyDown, 0, 0, vk::Enter, 0},    {MessageKeyDown, 0, 0, vk::PageUp, 0},
        {MessageKeyDown, 0, 0, vk::Up, 0},       {MessageKeyDown, 0, 0, vk::Home, 0},
        {MessageKeyUp, 0, 0, vk::Home, 0},
    };
    for (const Step& step : steps) {
        ControlMessage message = MakeControlMessage(&window, step.type, step.x, step.y, 0x01, step.key);
        message.wheelDelta = step.wheel;
        tree.OnMessage(message);
        Check(tree.current == nullptr || tree.RowOf(tree.current) >= 0, "the current item is not a row");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YElement root;
    if (!fuzzelements::LoadElement(root, data, size))
        return 0;
    TestStyle style;
    auto window = std::make_unique<YControl>(nullptr, YString("window"));
    window->SetWindowStyle(&style);
    try {
        auto* tree = new YElementTreeControl(window.get(), YString("tree"));
        tree->LoadProperties(root);
        for (YPoint size : {YPoint{0, 0}, YPoint{1, 1}, YPoint{640, 480}})
            LayOutAndPaint(*window, *tree, size.x, size.y);
        Script(*window, *tree);
        YElement* given = root.FindSubItem(YString("state"));
        YElement empty(YString("state"));
        tree->LoadWindowState(given != nullptr ? *given : empty);
        LayOutAndPaint(*window, *tree, 640, 480);
        YElement first(YString("state"));
        tree->SaveWindowState(first);
        tree->LoadWindowState(first);
        YElement second(YString("state"));
        tree->SaveWindowState(second);
        Check(XmlText(first) == XmlText(second), "save, load, save changed the state");
    } catch (const YException&) {
        // A node the painter's properties refuse: the tree stays as built so far.
    }
    return 0;
}
