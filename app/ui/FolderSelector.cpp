/*
 * Builds a row from a path field and a button, and turns a click into a call of the folder
 * chooser. A newly chosen folder goes into the field first and so into the bound text; only then
 * is the change event posted, so its receivers find the new path in place.
 */
#include "app/ui/FolderSelector.h"

#include <utility>

#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "graphics/text/TextPainter.h"
#include "graphics/text/TextPainterPtr.h"

namespace {

// The standard icon "search".
constexpr int32_t SearchIcon = 121;
constexpr int32_t SelectButtonWidth = 50;

}  // namespace

FolderSelector::FolderSelector(YControl* parent, const YString& id, YString& boundText, FolderChooser folderChooser)
    : YPanel(parent, id, PanelFrame::None), chooser(std::move(folderChooser))
{
    Field = new YEdit(this, YString(u"path"), YString(), EditKeyboardButton::None);
    Field->Text = &boundText;
    Field->SetReadOnly(true);
    SetClientControl(Field);

    SelectButton = new YButton(this, YString(u"select"), MakeTextPainter(SearchIcon, 0));
    SelectButton->LayoutRatio.x = 0;
    SelectButton->MinClientSize.x = SelectButtonWidth;
    (new YSideLayout(this, SideRight))->AddControl(SelectButton);
    SelectButton->ClickEvent.Connect(this, &FolderSelector::OnSelect);
}

FolderSelector::~FolderSelector() = default;

void FolderSelector::OnSelect(ControlEventArgs&)
{
    // A selector made without a chooser ignores clicks; calling an empty std::function would
    // throw.
    if (!chooser)
        return;
    const YString previous = Field->GetText();
    const YString chosen = chooser(*this, Id, YString(u"Select path"), previous);
    if (chosen.IsEmpty() || chosen == previous)
        return;
    Field->SetText(chosen);
    ControlEventArgs args;
    // Receivers see the selector as the sender, not the button.
    args.sender = this;
    OnChangeEvent.Post(&GetGlobalEventDispatcher(), args);
}

void SetBrowseCaption(FolderSelector& selector)
{
    // Replaces the icon-only content set by the constructor.
    selector.SelectButton->SetContent(MakeTextPainter(YString(u"Browse"), SearchIcon, YTextPainter::IconLeft));
}
