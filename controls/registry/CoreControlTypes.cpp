/*
 * Supplies the creators of the layout names and of the control, display and editor names, and
 * turns element trees into controls. CreateChildControls looks up each child node and runs its
 * creator; a layout creator calls it again for its own children, so the tree is built by
 * recursion. AddToCurrentLayout places a control into the parent's newest layout.
 */
#include "controls/registry/CoreControlTypes.h"

#include "controls/YControl.h"
#include "controls/YDisplay.h"
#include "controls/YLayout.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "core/YModule.h"
#include "text/YElement.h"

namespace {

// Builds the layout on the parent, reads its settings, then the node's children into it.
template <YLayout* (*Make)(YControl& parent)>
class LayoutCreator final : public ControlCreator {
public:
    using ControlCreator::ControlCreator;
    // The settings are read before the children are built, so children enter a layout that is
    // already configured. The caller's add flag is ignored: children of a layout node are always
    // created with add set.
    void Create(YControl& parent, YElement& node, bool) override
    {
        YLayout* layout = Make(parent);
        layout->LoadSettings(node);
        CreateChildControls(parent, node, true);
    }
};

YLayout* MakeGrid(YControl& parent)
{
    return new YGridLayout(&parent, 2);
}
// The side is a template argument because LayoutCreator needs a plain function taking only the
// parent.
template <int32_t Side>
YLayout* MakeSide(YControl& parent)
{
    return new YSideLayout(&parent, Side);
}
template <int32_t Orientation>
YLayout* MakeStack(YControl& parent)
{
    return new YStackLayout(&parent, Orientation);
}
YLayout* MakeCorner(YControl& parent)
{
    return new YCornerLayout(&parent);
}
YLayout* MakeOverlay(YControl& parent)
{
    return new YOverlayLayout(&parent);
}
YLayout* MakeAbsolute(YControl& parent)
{
    return new YAbsoluteLayout(&parent, 0, 0, 0, 0);
}

template <class Creator>
constexpr ControlTypeFactory Factory = &MakeControlTypeCreator<Creator>;

// The names must match the fixed table exactly, or Provide refuses the whole batch.
const ControlTypeProvision CoreProvisions[] = {
    {"grid", Factory<LayoutCreator<&MakeGrid>>},
    {"top", Factory<LayoutCreator<&MakeSide<SideTop>>>},
    {"left", Factory<LayoutCreator<&MakeSide<SideLeft>>>},
    {"right", Factory<LayoutCreator<&MakeSide<SideRight>>>},
    {"bottom", Factory<LayoutCreator<&MakeSide<SideBottom>>>},
    {"corner", Factory<LayoutCreator<&MakeCorner>>},
    {"vertical", Factory<LayoutCreator<&MakeStack<StackVertical>>>},
    {"horizontal", Factory<LayoutCreator<&MakeStack<StackHorizontal>>>},
    {"overlay", Factory<LayoutCreator<&MakeOverlay>>},
    {"occupyborder", Factory<LayoutCreator<&MakeAbsolute>>},
    {"control", Factory<ControlCreatorFor<YControl, ControlKind::Control>>},
    {"display", Factory<ControlCreatorFor<YDisplay, ControlKind::Display>>},
    {"editor", Factory<ControlCreatorFor<YControl, ControlKind::Editor>>},
};

}  // namespace

std::span<const ControlTypeProvision> GetCoreControlTypeProvisions()
{
    return CoreProvisions;
}

void BindCoreControlTypes()
{
    // Provide would refuse the same names a second time. The flag is set only after success, so a
    // call that threw can be repeated.
    static bool bound = false;
    if (bound)
        return;
    GetControlTypeProvisions().Provide(GetCoreControlTypeProvisions(),
                                       static_cast<ControlTypeRegistry*>(GetLibraryState().controlTypeRegistry));
    bound = true;
}

void AddToCurrentLayout(YControl& parent, YControl& control, YElement& node)
{
    // Nothing to place when the control is the parent's client control or the parent has no
    // layout.
    if (parent.GetClientControl() == &control || parent.GetLayouts().GetCount() == 0)
        return;
    // The last layout in the list counts as the current one.
    YLayout* layout = parent.GetLayouts()[parent.GetLayouts().GetCount() - 1];
    layout->AddControl(&control);
    layout->LoadChildSettings(&control, node);
}

void CreateChildControls(YControl& parent, YElement& node, bool add)
{
    ControlTypeRegistry& registry = GetControlTypeRegistry();
    // A node without a creator is skipped with its whole subtree, since only creators descend. The
    // next sibling is read after Create, so a creator must not unlink or delete its node.
    for (YElement* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        if (ControlCreator* creator = registry.FindControlType(*child))
            creator->Create(parent, *child, add);
    }
}
