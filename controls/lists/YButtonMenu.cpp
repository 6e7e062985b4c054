/*
 * Builds a popup window of titled columns whose buttons each close it with their own number. The
 * constructor settles the caption, adds the "Close" button and makes a horizontal stack;
 * AddSection puts a panel with a vertical stack of its own into that and remembers both as the
 * current section, which AddButton then fills. A button's number is kept in its tagged data, and
 * its click is connected to the closing method of the base class.
 */
#include "controls/lists/YButtonMenu.h"

#include <cassert>

#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"

namespace {

constexpr int32_t Horizontal = 0;
constexpr int32_t Vertical = 1;
constexpr uint8_t LeftAligned = 1;

}  // namespace

YButtonMenu::YButtonMenu(YControl* owner, const YString& title) : YPopupWindow(owner, YString())
{
    if (!title.IsEmpty()) {
        SetCaption(title, CaptionKind::Normal);
    } else {
        SetCaptionType(CaptionKind::None);
        if (TestFlag(ControlFlag::WindowOpen))
            InvalidateWindow();
    }
    AddCloseButton(*this, YTextPainterPtr());
    contentLayout = new YStackLayout(this, Horizontal);
}

YControl* YButtonMenu::AddSection(const YTextPainterPtr& title)
{
    // The title's text doubles as the panel's id, so a section can be found by its title.
    auto* section = new YControl(this, title.IsEmpty() ? YString() : title.GetText());
    section->SetControlType(ControlKind::Empty);
    section->SetFlag(ControlFlag::tabstop, false);
    section->SetFlag(ControlFlag::UseParentHelp, true);
    section->SetLayoutRatio(LayoutAxis::X, 0);
    contentLayout->AddControl(section);
    currentSection = section;
    currentSectionLayout = new YStackLayout(section, Vertical);

    // The handle may share its painter with the caller, so it is made unique before the borders
    // are set; otherwise the caller's painter would change too.
    YTextPainterPtr content = title;
    content.MakeUnique();
    content.Edit().SetBorders(YPoint{borderX, borderY});
    auto* label = new YLabel(section, YString("Label"), content, LabelWidth::Stretch);
    label->SetControlType(ControlKind::NoBackground);
    label->SetFlag(ControlFlag::tabstop, false);
    label->SetFlag(ControlFlag::ParentCursor, true);
    label->ContentAlpha = LabelContentAlpha;
    label->SetLayoutRatio(YPoint{100, 0});
    label->SetFont(StyleFont::Large1);
    currentSectionLayout->AddControl(label);

    auto* spacer = new YControl(section, YString());
    spacer->SetControlType(ControlKind::Empty);
    spacer->SetMinClientSize(YPoint{SectionGap, SectionGap});
    spacer->SetLayoutRatio(YPoint{0, 0});
    // A gap: the arrows and Tab go from button to button.
    spacer->SetFlag(ControlFlag::tabstop, false);
    currentSectionLayout->AddControl(spacer);
    return section;
}

YButton* YButtonMenu::AddButton(const YTextPainterPtr& content, int32_t value)
{
    assert(currentSection != nullptr && "AddSection comes before the first AddButton");
    auto* button = new YButton(currentSection, content.IsEmpty() ? YString() : content.GetText(), content);
    YTextPainter& face = button->ContentHandle().Edit();
    face.alignment = LeftAligned;
    face.SetBorders(YPoint{borderX, borderY});
    // The number itself is stored in the pointer field, widened through intptr_t: 7 becomes a
    // pointer with the value 7, which refers to no memory and must not be dereferenced.
    button->GetTaggedData().Insert(0, HashSetValue{1, reinterpret_cast<void*>(intptr_t(value)), 0});
    button->ClickEvent.Connect(static_cast<YPopupWindow*>(this), &YPopupWindow::CloseWithItemValue);
    button->SetLayoutRatio(LayoutAxis::Y, 0);
    button->ButtonFlags |= YButton::IdleOverlay;
    button->SetControlType(ControlKind::NoBackground);
    currentSectionLayout->AddControl(button);
    return button;
}
