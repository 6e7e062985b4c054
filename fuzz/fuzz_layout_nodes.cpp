// Arbitrary bytes as an element tree (any element-file form) read by a window's LoadProperties,
// with the control core's creators and plain test creators for every other type name, so the
// nodes build layouts and controls in any nesting, with any attribute values. The tree is then
// measured (RecalcLayout) and its areas computed at 0 x 0, 1 x 1 and 1920 x 1080, at two style
// scales.
//
// Nothing may crash or overflow; a refused tree (the element reader's or a layout's YException)
// is fine. After each layout pass no control may have a negative size.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "fuzz/FuzzElements.h"
#include "text/YElement.h"

namespace {

void CheckSizes(YControl& control)
{
    if (control.Size.x < 0 || control.Size.y < 0) {
        std::fprintf(stderr, "fuzz_layout_nodes: negative size %d x %d\n", control.Size.x, control.Size.y);
        std::abort();
    }
    for (int32_t i = 0; i < control.Children.GetCount(); ++i)
        CheckSizes(*control.Children[i]);
}

void LayOutAt(YControl& window, int32_t width, int32_t height)
{
    window.RecalcLayout();
    window.Size = YPoint{width, height};
    controltree::UpdateTree(window);
    CheckSizes(window);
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
        } catch (const YException&) {
            // A refused target, side or plastic service: the tree stays as built so far.
        }
    }
    return 0;
}
