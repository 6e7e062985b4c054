/*
 * Ties a directory tree to a file list so that the list shows the files of the tree's current
 * folder. A user's pick in the tree arrives as its selection event and refills the list through
 * RefreshFiles, while code that moves the view itself does so without that event and calls
 * RefreshFiles directly. Dropped files and double-clicked folder rows end in Navigate, and the
 * step and random buttons end in Choose. What owners hear is posted to the global dispatcher or
 * forwarded from the tree and the list. The constructor must have built both parts before other
 * methods run, since they use the two pointers unchecked.
 */
#include "windows/browser/YFileSelector.h"

#include <algorithm>

#include "controls/YFileListItem.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/YSplitter.h"
#include "controls/standard/YButton.h"
#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "text/FrameworkRandom.h"
#include "text/YElement.h"
#include "windows/browser/YDirectoryTree.h"
#include "windows/browser/YFileListBox.h"

namespace {

// Given to the tree and the list alike, so neither asks for fewer rows than the other.
constexpr int32_t MinimalVisibleRows = 4;

// Sums over the named lists, so an extension present in two of them counts twice. Null types give
// 0, which keeps "every file" apart from "exactly one extension".
int32_t TotalExtensionCount(const NamedStringLists* types)
{
    int32_t total = 0;
    for (int32_t i = 0; types != nullptr && i < types->GetCount(); ++i)
        total += (*types)[i]->items.GetCount();
    return total;
}

// The event is posted, not run, so handlers see the selector after the calling method has finished
// its work. The sender is the selector even when the cause was its tree or its list.
void PostFrom(YControl& sender, YEvent<ControlEventArgs>& event)
{
    ControlEventArgs args;
    args.sender = &sender;
    event.Post(&GetGlobalEventDispatcher(), args);
}

}  // namespace

YFileSelector::YFileSelector(YControl* parent, const YString& id, const YString& rootPath,
                             const NamedStringLists* fileTypes, uint16_t flags)
    : YPanel(parent, id, PanelFrame::None), fileTypes(fileTypes), flags(flags), freeRoot(rootPath.IsEmpty())
{
    // Files dropped from the desktop reach AcceptFiles only when the window takes them too.
    SetFlag(ControlFlag::AcceptsFiles, true);
    if (GetWindow() != nullptr)
        GetWindow()->SetFlag(ControlFlag::AcceptsFiles, true);

    // Parent of both parts: the splitter, or the selector itself when ListOnly leaves the splitter
    // out and its pointer null.
    YControl* container = this;
    if ((flags & ListOnly) == 0) {
        splitter = new YSplitter(this, YString("splitter"), SplitterBackground::None);
        splitter->SetGridSize(2, 1);
        SetClientControl(splitter);
        container = splitter;
    }

    tree = new YDirectoryTree(container, YString("DirectoryTree"), rootPath,
                              {.loadSettings = (flags & LoadSettings) != 0});
    if ((flags & Captions) != 0)
        tree->SetCaption(YString("Directory tree"), CaptionKind::Small);
    tree->minVisibleRows = MinimalVisibleRows;
    // Three handlers share the tree's event: one refills the list, one tells the owner about the
    // folder, one reports a change of the whole selector.
    tree->selectionEvent.Connect(this, &YFileSelector::OnTreeSelection);
    tree->selectionEvent.Connect(this, &YFileSelector::ForwardFolderSelected);
    tree->selectionEvent.Connect(this, &YFileSelector::PostChange);
    if ((flags & DirectoryButtons) != 0)
        tree->AddDirectoryButtons(nullptr, false);

    fileList = new YFileListBox(container, YString("FileList"), {.showIcons = ListsIcons()});
    if ((flags & Captions) != 0)
        fileList->SetCaption(YString("Available files"), CaptionKind::Small);
    fileList->minVisibleRows = MinimalVisibleRows;
    fileList->LeftDoubleClickEvent.Connect(this, &YFileSelector::OnFileListDoubleClick);
    if ((flags & RenameDeleteButtons) != 0)
        fileList->AddRenameDeleteButtons(nullptr, false);
    // A click feeds OnFileSelected, while the list's own selection event below feeds only the
    // general change event.
    fileList->LeftClickEvent.Connect(this, &YFileSelector::ForwardFileSelected);
    fileList->selectionEvent.Connect(this, &YFileSelector::PostChange);
    if ((flags & StepButtons) != 0)
        AddStepButtons();

    // The tree is built even for ListOnly and merely hidden, because GetCurrentFolder reads the
    // folder from it.
    if ((flags & ListOnly) != 0) {
        tree->SetVisible(false);
        SetClientControl(fileList);
    } else {
        splitter->SetCellControl(0, 0, tree);
        splitter->SetCellControl(1, 0, fileList);
    }

    // The root is made before the first fill; in the other order a missing root would leave the
    // list disabled and empty until the next refresh.
    CreateRootFolder(rootPath);
    RefreshFiles(YString());
}

YFileSelector::~YFileSelector() = default;

// The buttons are children of the file list and sit in a layout along its top side. Previous and
// Next share one handler, which tells them apart by the sender.
void YFileSelector::AddStepButtons()
{
    auto* top = new YSideLayout(fileList, SideTop);
    new YAbsoluteLayout(fileList, 0, 5, 0, 0);
    struct Step {
        const char* id;
        StdIcon icon;
        void (YFileSelector::*clicked)(ControlEventArgs&);
    };
    const Step steps[] = {{"Previous", StdIcon::LeftTriangle, &YFileSelector::OnStepButton},
                          {"Random", StdIcon::Randomize, &YFileSelector::OnRandomButton},
                          {"Next", StdIcon::RightTriangle, &YFileSelector::OnStepButton}};
    for (const Step& step : steps) {
        auto* button =
            new YButton(fileList, YString::FromLatin1(step.id), MakeTextPainter(step.icon, FitPlacement::Centered));
        button->ClickEvent.Connect(this, step.clicked);
        top->AddControl(button);
        // Catches the first button made, so "Previous" has to stay the first entry of the table.
        if (previousButton == nullptr)
            previousButton = button;
    }
}

void YFileSelector::CreateRootFolder(const YString& rootPath)
{
    // An empty root names no folder, so there is nothing to make.
    if (rootPath.IsEmpty())
        return;
    try {
        YFile::CreatePath(rootPath);
    } catch (const YException&) {
        // The selector works on whatever exists of the root.
    } catch (...) {
        ReportSystemException(YString("YFileSelector::YFileSelector create root path ") + rootPath);
    }
}

// With FileIcons and NoIconsForOneExtension set, types holding just "wav" total 1 and give no
// icons, "wav;flac" totals 2 and gives them, and null types give them too. The constructor asks
// once, after the fileTypes member is set.
bool YFileSelector::ListsIcons() const
{
    if ((flags & FileIcons) == 0)
        return false;
    return (flags & NoIconsForOneExtension) == 0 || fileTypes == nullptr || TotalExtensionCount(fileTypes) != 1;
}

// ----- YControl operations -------------------------------------------------------------------

void YFileSelector::UpdateVisualState()
{
    YPanel::UpdateVisualState();
    tree->SetColorize(GetColorizeSetting());
    fileList->SetColorize(GetColorizeSetting());
}

void YFileSelector::BuildHelpText(YElement& element)
{
    YPanel::BuildHelpText(element);
    element.SetAttribute(YKey(YString("controlname")), YVariant(YString("File selector")));
    element.SetAttribute(
        YKey(YString("control")),
        YVariant(YString("File selector contains a directory tree that you use to move across the file system. In "
                         "many cases the range is limited to a sub-tree to maintain better organisation. Next to the "
                         "tree you can see the list of files present in the selected directory. There is a splitter "
                         "between both of them that you can use to change the width of both of the lists.")));
}

// Moves the view first and judges afterwards, so a refused file may still have changed the folder.
// An empty drop or a disabled selector is turned away before anything moves.
bool YFileSelector::AcceptFiles(const YStringArray& files)
{
    if (files.IsEmpty() || !IsEffectivelyEnabled())
        return false;
    try {
        SelectPath(files[0]);
    } catch (const YException&) {
        return false;
    } catch (...) {
        ReportSystemException(YString("YFileSelector::AcceptFiles"));
        return false;
    }
    // A dropped file that the list does not show (of another type, or gone) is not chosen: the
    // selection left in the list would be another file's.
    if (!YFile::FolderExists(files[0])) {
        // SelectPath reports no failure, so the current row is compared with the dropped name to
        // learn whether the file was really found.
        const YFileListItem* item = fileList->GetFileItem(fileList->GetCurrentIndex());
        if (item == nullptr || item->IsFolder() || item->name != GetFileNamePart(files[0]))
            return false;
    }
    // SelectPath selects without events, so the change and the choice are announced here.
    PostFrom(*this, OnChangeEvent);
    PostFrom(*this, OnFileChosen);
    return true;
}

// Loads the same node twice, each time with saving switched off for one of the two parts. Each
// part's flag is put back to the value it had, not simply switched on.
void YFileSelector::LoadWindowState(YElement& node)
{
    // The list's selection names a file of the restored folder: the tree comes back first.
    const bool listSaves = fileList->TestFlag(ControlFlag::enablesavestate);
    fileList->SetFlag(ControlFlag::enablesavestate, false);
    YPanel::LoadWindowState(node);
    fileList->SetFlag(ControlFlag::enablesavestate, listSaves);
    // Fills the list from the folder the tree has just restored, so the second pass finds the
    // saved file among its rows.
    RefreshFiles(YString());
    const bool treeSaves = tree->TestFlag(ControlFlag::enablesavestate);
    tree->SetFlag(ControlFlag::enablesavestate, false);
    YPanel::LoadWindowState(node);
    tree->SetFlag(ControlFlag::enablesavestate, treeSaves);
}

// ----- folders and files ---------------------------------------------------------------------

YString YFileSelector::GetCurrentFolder() const
{
    return tree->GetPath(tree->GetCurrentNode());
}

YString YFileSelector::GetCurrentRelativeFolder() const
{
    DirectoryNode* node = tree->GetCurrentNode();
    return node != nullptr ? GetRelativeDirectoryPath(node) : YString();
}

// The one place that fills the list. A name that is empty or not found leaves whatever selection
// the list made for itself while filling.
void YFileSelector::RefreshFiles(const YString& name)
{
    const YString folder = GetCurrentFolder();
    if (!YFile::FolderExistsOnReadyDrive(folder)) {
        fileList->SetEnabled(false);
        fileList->SetFolder(YString(), nullptr);
        return;
    }
    // Undoes the disabling by an earlier call that met a missing folder.
    fileList->SetEnabled(true);
    fileList->SetFolder(folder, fileTypes);
    if (name.IsEmpty())
        return;
    const int32_t index = fileList->FindByName(name);
    if (index >= 0)
        fileList->SelectItem(index, false);
}

void YFileSelector::SetRootPath(const YString& path, bool showPath)
{
    if (tree->GetRootPath() != path)
        tree->SetRootPath(path, {.notify = false, .showPath = showPath});
    // The tree was told not to notify, so the list is filled here. This also runs when the root is
    // unchanged, which makes the call reread the files.
    RefreshFiles(YString());
}

void YFileSelector::Navigate(const YString& relativeFolder, const YString& name)
{
    // In the folder already shown only the selection moves; the list is not read again from disk.
    if (GetCurrentRelativeFolder() == relativeFolder) {
        const int32_t index = fileList->FindByName(name);
        if (index >= 0)
            fileList->SelectItem(index, false);
        return;
    }
    // The node of the folder, or the deepest one on its way, opened to and made current.
    tree->SelectPath(relativeFolder, false);
    // The false passed to the tree suppresses its selection event, so OnTreeSelection will not do
    // this refill.
    RefreshFiles(name);
}

void YFileSelector::SelectPath(const YString& path)
{
    YString folder = path;
    YString name;
    // Whatever is not an existing folder is split as a file path. With the root "/home/u/Music",
    // "/home/u/Music/Live/take.wav" becomes the folder "Live" and the name "take.wav".
    if (!YFile::FolderExists(path)) {
        folder = GetFolderPart(path);
        name = GetFileNamePart(path);
    }
    Navigate(MakeRelativePath(folder, tree->GetRootPath()), name);
}

void YFileSelector::SetFileTypes(const NamedStringLists* types)
{
    // The name is taken before the refill replaces the rows; a folder row leaves it empty, so
    // nothing is looked up again.
    YString selected;
    if (YFileListItem* item = fileList->GetFileItem(fileList->GetCurrentIndex()); item != nullptr && !item->IsFolder())
        selected = item->name;
    fileTypes = types;
    RefreshFiles(selected);
}

void YFileSelector::GetSelectedFiles(YStringArray& out)
{
    const YString folder = GetCurrentFolder();
    // The caller's array may already hold paths, so growth, not emptiness, tells whether the
    // multi-selection gave anything.
    const int32_t before = out.GetCount();
    for (int32_t i = 0; fileList->IsMultiSelect() && i < fileList->GetCount(); ++i) {
        YFileListItem* item = fileList->GetFileItem(i);
        if (item->IsSelected())
            out.Add(JoinPath(folder, item->name));
    }
    if (out.GetCount() != before)
        return;
    YFileListItem* item = fileList->GetFileItem(fileList->GetCurrentIndex());
    if (item != nullptr && !item->IsFolder() && !item->name.IsEmpty())
        out.Add(JoinPath(folder, item->name));
}

void YFileSelector::Choose(int32_t index, bool notifyList)
{
    fileList->SetSelected(YValueBinding<int32_t>(index), notifyList);
    PostFrom(*this, OnChangeEvent);
    PostFrom(*this, OnFileChosen);
}

void YFileSelector::StepFile(int32_t step)
{
    const int32_t count = fileList->GetCount();
    // Also keeps the clamp below valid: with no rows its upper bound would be -1, under the lower
    // bound 0.
    if (count <= 1)
        return;
    // Nothing selected counts as the place before the first item.
    const int32_t current = fileList->GetCurrentIndex();
    const int32_t from = current >= 0 && current < count ? current : -1;
    // With 2 rows, Next on row 1 gives 2, clamped to 1, and that file is chosen again. With
    // nothing selected, Next gives -1 + 1 = 0, and Previous gives -2, clamped to 0.
    const int32_t index = std::clamp(from + step, 0, count - 1);
    Choose(index, false);
}

void YFileSelector::SelectRandom()
{
    const int32_t count = fileList->GetCount();
    if (count <= 1)
        return;
    // The remainder is taken unsigned, so a large draw cannot turn into a negative index. With 5
    // rows a draw of 12 gives row 2, and a draw of 3 is used as it is.
    uint32_t r = FrameworkRandom::DrawUInt32();
    if (r >= uint32_t(count))
        r %= uint32_t(count);
    Choose(int32_t(r), true);
}

// ----- event handlers ------------------------------------------------------------------------

void YFileSelector::OnTreeSelection(ControlEventArgs&)
{
    RefreshFiles(YString());
}

void YFileSelector::ForwardFolderSelected(ControlEventArgs& args)
{
    // The arguments go on unchanged, so the sender stays the one the tree's event carried, unlike
    // in PostFrom.
    OnFolderSelected.PostOrExecute(args);
}

void YFileSelector::PostChange(ControlEventArgs&)
{
    PostFrom(*this, OnChangeEvent);
}

void YFileSelector::ForwardFileSelected(ControlEventArgs& args)
{
    OnFileSelected.PostOrExecute(args);
}

void YFileSelector::OnFileListDoubleClick(ControlEventArgs&)
{
    // Acts on the current row, not on a position in the event, so a double click with no current
    // row does nothing.
    YFileListItem* item = fileList->GetFileItem(fileList->GetCurrentIndex());
    if (item == nullptr)
        return;
    if (!item->IsFolder()) {
        PostFrom(*this, OnFileChosen);
        return;
    }
    // The row's name is joined to the folder relative to the root: "Sub" inside "Live" leads to
    // "Live/Sub".
    Navigate(JoinPath(GetCurrentRelativeFolder(), item->name), YString());
}

void YFileSelector::OnStepButton(ControlEventArgs& args)
{
    // Any sender other than the Previous button steps forward.
    StepFile(args.sender == previousButton ? -1 : 1);
}

void YFileSelector::OnRandomButton(ControlEventArgs&)
{
    SelectRandom();
}
