#include "controls/standard/StandardControlTypes.h"

#include "controls/registry/CoreControlTypes.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YComboEdit.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YProgressBar.h"
#include "controls/standard/YRepeaterButton.h"
#include "controls/standard/YScrollBar.h"
#include "controls/standard/YSelector.h"
#include "controls/standard/YSwitcher.h"
#include "controls/standard/YTracker.h"
#include "controls/standard/YVTracker.h"
#include "controls/standard/YValueButton.h"
#include "controls/standard/YZoomer.h"
#include "core/YModule.h"

namespace {

// The registry's empty text content: one line, vertically centred.
YTextPainterPtr EmptyTextContent()
{
    return MakeTextPainter(YString(), TextLayout::SingleLineVCenter);
}

template <PanelFrame Frame>
YControl* MakePanel(YControl& parent)
{
    return new YPanel(&parent, YString(), Frame);
}
YControl* MakeStatic(YControl& parent)
{
    return new YLabel(&parent, YString(), EmptyTextContent(), LabelWidth::Natural);
}
YControl* MakeLabel(YControl& parent)
{
    return new YMultilineLabel(&parent, YString(), EmptyTextContent());
}
YControl* MakeMultiline(YControl& parent)
{
    return MakeMultilineStatic(&parent, YString());
}

// A content in the painter's default state, made private and centred by the button.
YControl* MakeButton(YControl& parent)
{
    return new YButton(&parent, YString(), YTextPainterPtr());
}

YControl* MakeRepeaterButton(YControl& parent)
{
    return new YRepeaterButton(&parent, YString(), EmptyTextContent());
}

YControl* MakeProgressBar(YControl& parent)
{
    return new YProgressBar(&parent, YString(), 0, 100);
}

YControl* MakeScrollBar(YControl& parent)
{
    return new YScrollBar(&parent, YString(), ScrollOrientation::Vertical, 0, 100, 0, 10);
}

YControl* MakeEdit(YControl& parent)
{
    return new YEdit(&parent, YString(), YString(), EditKeyboardButton::Shown);
}

// A multi-line edit that grows in height and asks for five rows.
YControl* MakeMultilineEdit(YControl& parent)
{
    auto* edit = new YEdit(&parent, YString(), YString(), EditKeyboardButton::Shown);
    edit->EditFlags |= YEdit::MultiLine;
    edit->SetLayoutRatio(LayoutAxis::Y, 100);
    edit->Rows = 5;
    return edit;
}

// A box over its own storage, starting at 0: the node's "check" and "default" set it.
YControl* MakeCheckBox(YControl& parent)
{
    return new YCheckBox(&parent, YString(), EmptyTextContent(), YBinding<int8_t>());
}

// A single-line edit with the keyboard and "Menu" buttons and an empty list.
YControl* MakeComboEdit(YControl& parent)
{
    return new YComboEdit(&parent, YString(), YString());
}

// Range 0..1 without children: LoadProperties makes the scroll bar and the four buttons.
YControl* MakeZoomer(YControl& parent)
{
    return new YZoomer(&parent);
}

// No descriptor: the node's "value" and "maxvalue" children make them.
YControl* MakeTracker(YControl& parent)
{
    return new YTracker(&parent, YString(), nullptr, DescriptorOwnership::Borrowed, nullptr,
                        DescriptorOwnership::Borrowed);
}

// With arrows and no value: the node's "value" child makes the owned descriptor.
YControl* MakeSwitcher(YControl& parent)
{
    return new YSwitcher(&parent, YString(), nullptr, DescriptorOwnership::Borrowed, SwitcherArrows::Shown);
}

// Without a descriptor: the node's "item" children are its items.
YControl* MakeSelector(YControl& parent)
{
    return new YSelector(&parent, YString(), nullptr, DescriptorOwnership::Borrowed, SelectorFill::Empty);
}

// A knob without label or value: the node's "label" and "value" give them, and the drag keeps
// one unit a step.
YControl* MakeKnob(YControl& parent)
{
    return new YKnob(&parent, YString(), YString(), nullptr, DescriptorOwnership::Borrowed);
}

// The knob painted as the endlessly turning kind, its texts in the first large font.
YControl* MakeRotator(YControl& parent)
{
    auto* rotator = new YKnob(&parent, YString(), YString(), nullptr, DescriptorOwnership::Borrowed);
    rotator->SetControlType(ControlKind::Rotator);
    rotator->SetFont(StyleFont::Large1);
    return rotator;
}

YControl* MakeValueButton(YControl& parent)
{
    return new YValueButton(&parent, YString(), nullptr, DescriptorOwnership::Borrowed);
}

YControl* MakeVTracker(YControl& parent)
{
    return new YVTracker(&parent, YString());
}

template <YControl* (*Make)(YControl& parent)>
constexpr ControlTypeFactory Factory = &MakeControlTypeCreator<MadeControlCreator<Make>>;

const ControlTypeProvision StandardProvisions[] = {
    {"panel", Factory<&MakePanel<PanelFrame::Shown>>},
    {"container", Factory<&MakePanel<PanelFrame::None>>},
    {"static", Factory<&MakeStatic>},
    {"label", Factory<&MakeLabel>},
    {"multilinestatic", Factory<&MakeMultiline>},
    {"button", Factory<&MakeButton>},
    {"repeaterbutton", Factory<&MakeRepeaterButton>},
    {"progressbar", Factory<&MakeProgressBar>},
    {"scrollbar", Factory<&MakeScrollBar>},
    {"zoomer", Factory<&MakeZoomer>},
    {"edit", Factory<&MakeEdit>},
    {"multilineedit", Factory<&MakeMultilineEdit>},
    {"checkbox", Factory<&MakeCheckBox>},
    {"comboedit", Factory<&MakeComboEdit>},
    {"tracker", Factory<&MakeTracker>},
    {"switcher", Factory<&MakeSwitcher>},
    {"selector", Factory<&MakeSelector>},
    {"knob", Factory<&MakeKnob>},
    {"rotator", Factory<&MakeRotator>},
    {"valuebutton", Factory<&MakeValueButton>},
    {"vtracker", Factory<&MakeVTracker>},
};

}  // namespace

std::span<const ControlTypeProvision> GetStandardControlTypeProvisions()
{
    return StandardProvisions;
}

void BindStandardControlTypes()
{
    static bool bound = false;
    if (bound)
        return;
    GetControlTypeProvisions().Provide(GetStandardControlTypeProvisions(),
                                       static_cast<ControlTypeRegistry*>(GetLibraryState().controlTypeRegistry));
    bound = true;
}
