#pragma once
// The creators of the control core's type names: the ten layouts ("grid", "top", "left",
// "right", "bottom", "corner", "vertical", "horizontal", "overlay", "occupyborder") and the
// controls "control", "display" and "editor". Other subsystems provide the other names.
//
//     BindCoreControlTypes();                  // at start-up, before the registry is built
//     window->LoadProperties(node);            // builds the node's children through them
//
// A layout creator builds its layout on the parent (the parent's current layout from then on),
// reads its settings, and builds the node's children into it; a layout node nested in another
// therefore takes the siblings after it too. A control creator builds the control as a child of
// the parent with an empty id, lets it read its properties and, when asked to, adds it to the
// parent's current layout unless it became the parent's client control.
//
// Errors: what a constructor, LoadProperties or a layout's LoadChildSettings throws propagates;
// what was built stays in the parent's tree. Child nodes whose names have no creator are skipped.

#include <span>

#include "controls/YControl.h"
#include "controls/registry/ControlTypeRegistry.h"

class YElement;

// The provisions of the core's names, in table order.
std::span<const ControlTypeProvision> GetCoreControlTypeProvisions();
// Provides the core's creators to the process's registry. Once per process: later calls do
// nothing.
void BindCoreControlTypes();

// For every child node in document order that the process's registry has a creator for, that
// creator with the parent, the child node and add; the other child nodes are skipped.
void CreateChildControls(YControl& parent, YElement& node, bool add);

// The creators' last step: the control goes into the parent's current layout (its last one) and
// reads that layout's per-control settings from the node; nothing for the parent's client
// control or a parent without layouts.
void AddToCurrentLayout(YControl& parent, YControl& control, YElement& node);

// The creator of a control class constructed from (parent, id): the control is built under the
// parent with an empty id and the control type, reads its properties, and with add goes into
// the parent's current layout.
template <class Control, ControlKind Type>
class ControlCreatorFor final : public ControlCreator {
public:
    using ControlCreator::ControlCreator;
    void Create(YControl& parent, YElement& node, bool add) override
    {
        auto* control = new Control(&parent, YString());
        control->SetControlType(Type);
        control->LoadProperties(node);
        if (add)
            AddToCurrentLayout(parent, *control, node);
    }
};

// The creator of a control that a function builds under the parent: the control reads its
// properties and, with add, goes into the parent's current layout.
template <YControl* (*Make)(YControl& parent)>
class MadeControlCreator final : public ControlCreator {
public:
    using ControlCreator::ControlCreator;
    void Create(YControl& parent, YElement& node, bool add) override
    {
        YControl* control = Make(parent);
        control->LoadProperties(node);
        if (add)
            AddToCurrentLayout(parent, *control, node);
    }
};
