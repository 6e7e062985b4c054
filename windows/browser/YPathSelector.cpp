/*
 * Keeps a folder path in a text field that the user can type into or fill from a picker. OnSelect
 * reads the field, lets Choose fetch an absolute folder from the chooseFolder hook or a modal
 * DirectoryWindow, and writes it back relative to rootPath. Typing and picking both end in
 * PostChange, which queues the change event; the other two events run their handlers before
 * returning.
 */
#include "windows/browser/YPathSelector.h"

#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "core/Paths.h"
#include "windows/browser/DirectoryWindow.h"

namespace {

constexpr int32_t SelectButtonMinimalWidth = 50;

}  // namespace

YPathSelector::YPathSelector(YControl* parent, const YString& id, const YString& root)
    : YPanel(parent, id, PanelFrame::None), rootPath(root)
{
    PathField = new YEdit(this, YString("path"), YString(), EditKeyboardButton::None);
    SetClientControl(PathField);
    PathField->OnChangeEvent.Connect(this, &YPathSelector::OnFieldChanged);

    SelectButton = new YButton(this, YString("select"), MakeTextPainter(StdIcon::Search, FitPlacement::Centered));
    SelectButton->SetLayoutRatio(LayoutAxis::X, 0);
    SelectButton->SetMinClientSize(LayoutAxis::X, SelectButtonMinimalWidth);
    SelectButton->ClickEvent.Connect(this, &YPathSelector::OnSelectClicked);
    (new YSideLayout(this, SideRight))->AddControl(SelectButton);
}

YPathSelector::~YPathSelector() = default;

YString YPathSelector::GetPath() const
{
    return PathField->GetText();
}

void YPathSelector::LoadWindowState(YElement& node)
{
    YPanel::LoadWindowState(node);
    ControlEventArgs args;
    StateLoadedEvent.ExecuteImmediately(args);
}

void YPathSelector::PostChange()
{
    // The record carries only the sender. Handlers run later from the dispatcher, so GetPath may
    // by then return newer text than the change that queued them.
    ControlEventArgs args;
    args.sender = this;
    OnChangeEvent.Post(&GetGlobalEventDispatcher(), args);
}

void YPathSelector::OnFieldChanged(ControlEventArgs&)
{
    PostChange();
}

void YPathSelector::OnSelectClicked(ControlEventArgs&)
{
    OnSelect();
}

void YPathSelector::OnTreeCreateFailed(CreateFailedArgs& args)
{
    // Handlers get a copy, so whatever they write into the record does not reach the tree's own
    // args.
    CreateFailedArgs copy = args;
    createFailedEvent.ExecuteImmediately(copy);
}

bool YPathSelector::Choose(const YString& previous, YString& chosen)
{
    if (chooseFolder) {
        // An empty answer returns false, so unlike the window below, a chooser cannot report the
        // drive list's "" as a choice.
        chosen = chooseFolder(*this, GetId(), YString("Select path"),
                              rootPath.IsEmpty() ? previous : JoinPath(rootPath, previous));
        return !chosen.IsEmpty();
    }
    DirectoryWindow window(*this, GetId(), YString("Select path"), rootPath, WithOkCancel::Yes);
    // The count is read once, before the window opens; with no handlers the tree stays unconnected
    // and keeps its error box.
    if (createFailedEvent.GetHandlerCount() > 0)
        window.Tree->createFailedEvent.Connect(this, &YPathSelector::OnTreeCreateFailed);
    OpenDirectoryWindowOn(window, previous);
    if (window.ShowModal() != ModalOk)
        return false;
    chosen = window.GetChosenFolder();
    return true;
}

void YPathSelector::OnSelect()
{
    // Taken before SetText overwrites the field, since the comparison at the end needs the old
    // text.
    const YString previous = PathField->GetText();
    YString chosen;
    if (!Choose(previous, chosen))
        return;
    const YString text = MakeRelativePath(chosen, rootPath);
    PathField->SetText(text);
    // Paths are case-sensitive: another letter case is another folder.
    if (text != previous)
        PostChange();
}
