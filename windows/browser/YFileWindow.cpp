/*
 * Runs the dialog for opening or saving a file as a layer around a file selector, whose tree and
 * list hold the current folder and file. Handlers turn path and filter input into calls on the
 * selector and copy its state back into the fields. Both ways of accepting, Ok and a file chosen
 * in the list, end in one closing step that asks before a file is replaced. Folder and file name
 * are worked out from the controls at each call and not cached. Restoring goes filter, root,
 * folder, name, because each step builds on the ones before.
 */
#include "windows/browser/YFileWindow.h"

#include "controls/YFileListItem.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/PopupList.h"
#include "controls/lists/PopupListItem.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "core/Paths.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "graphics/text/TextPainter.h"
#include "gui/WindowSystem.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"
#include "windows/browser/DirectoryNode.h"
#include "windows/browser/YDirectoryTree.h"
#include "windows/browser/YFileListBox.h"
#include "windows/browser/YFileSelector.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

constexpr int32_t MinimalClientWidth = 600;
constexpr int32_t ButtonHeight = 24;
constexpr int32_t LocateButtonWidth = 50;
constexpr int32_t VisibleRows = 16;
constexpr int32_t FieldBorder = 4;

// The separator goes before every item but the first, so the items "md" and "txt" give "md;txt"
// and an empty list gives "".
YString JoinedExtensions(const NamedStringList& type)
{
    YString joined;
    for (int32_t i = 0; i < type.items.GetCount(); ++i)
        joined = i == 0 ? type.items[i] : joined + YString(";") + type.items[i];
    return joined;
}

// An optional '-' and decimal digits; reading stops at the first other character.
int64_t LeadingInteger(const YString& text)
{
    const std::u16string units = text.ToU16String();
    size_t at = 0;
    const bool negative = !units.empty() && units[0] == u'-';
    if (negative)
        at = 1;
    int64_t value = 0;
    // The limit on the running value ends the loop before a multiplication could overflow: value
    // is below 2^40 when it is multiplied, so it stays under 10 * 2^40 whatever the number of
    // digits. "12x" gives 12, and a text without leading digits gives 0.
    for (; at < units.size() && units[at] >= u'0' && units[at] <= u'9' && value < (int64_t(1) << 40); ++at)
        value = value * 10 + (units[at] - u'0');
    return negative ? -value : value;
}

bool EndsWithNoCase(const YString& text, const YString& ending)
{
    const int32_t n = ending.Length();
    // The length test comes first, so Mid never gets a negative start. With "test.EXT" and ".ext"
    // the start is 8 - 4 = 4, and ".EXT" matches without regard to case.
    return text.Length() >= n && text.Mid(text.Length() - n).CompareNoCase(ending) == 0;
}

const YKey FilterIndexKey{YString("filterindex")};
const YKey RootPathKey{YString("RootPath")};
const YKey PathKey{YString("Path")};
const YKey FileNameKey{YString("FileName")};

}  // namespace

// The path row is built before the selector's events are connected, as UpdatePathField writes to
// pathField. The bottom rows come after the selector because they set its filter.
YFileWindow::YFileWindow(YControl& parent, const YString& name, FileWindowMode mode, const YString& title,
                         const NamedStringLists* fileTypes, const YString& rootPath, uint16_t selectorFlags)
    : YControl(GuiRootOf(&parent), YString("File_") + name), fileTypes(fileTypes)
{
    InitWindow(&parent, title);
    options = uint8_t((mode == FileWindowMode::Save ? SaveMode : 0) | ConfirmOverwrite);
    SetMinClientSize(LayoutAxis::X, MinimalClientWidth);
    SetFlag(ControlFlag::savesubcontrolstate, false);
    SetFlag(SaveStateOnlyWhenAccepted, true);
    SetHelpText(YString(
        "<name>File selection window</name> lets you select a file to load or save. The file selector in the middle "
        "of the window contains a directory tree that you use to move across the file system. In many cases it is "
        "limited to a sub-tree to keep things organised. Next to the tree you can see the list of files in the "
        "selected directory. Drag the splitter between them to change the width of both lists."));

    BuildPathRow(selectorFlags);

    selector = new YFileSelector(this, YString("fileselector"), rootPath, fileTypes, selectorFlags);
    SetClientControl(selector);
    selector->GetTree()->minVisibleRows = VisibleRows;
    selector->GetFileList()->minVisibleRows = VisibleRows;
    selector->OnFolderSelected.Connect(this, &YFileWindow::UpdatePathField);
    selector->OnFileSelected.Connect(this, &YFileWindow::OnFileClicked);
    selector->OnFileChosen.Connect(this, &YFileWindow::OnFileChosenInSelector);

    BuildBottomRows(mode);
    // The selector's keyboard part is its file list: the keys pick a file and Enter opens it.
    if (mode == FileWindowMode::Open)
        selector->GetFileList()->SetFocus();
}

YFileWindow::~YFileWindow() = default;

void YFileWindow::BuildPathRow(uint16_t selectorFlags)
{
    new YSideLayout(this, SideTop);
    pathField = new YEdit(this, YString("path"), YString(), EditKeyboardButton::None);
    AddLabeledControl(*this, YString("Path"), *pathField);
    pathField->SetLayoutBorder(LayoutAxis::Y, FieldBorder);
    pathField->OnEnterEvent.Connect(this, &YFileWindow::OnPathEntered);
    pathField->SetHelpText(
        YString("<name>Path</name> shows the current path. Type a different one and press Enter to go there."));
    // The field is hidden, not left out: ShowCurrentFolder, SetFolder and LoadWindowState use
    // pathField without a null test. Only the locate button is not made in this case.
    if ((selectorFlags & YFileSelector::ListOnly) != 0) {
        pathField->SetVisible(false);
        return;
    }
    auto* locate = new YButton(this, YString(), MakeTextPainter(StdIcon::Search, FitPlacement::Centered));
    locate->SetLayoutRatio(LayoutAxis::X, 0);
    locate->SetMinClientSize(LayoutAxis::X, LocateButtonWidth);
    locate->ClickEvent.Connect(this, &YFileWindow::OnLocate);
    locate->SetHelpText(
        YString("<name><img icon=search> Locate</name> button shows the current folder in your file manager."));
    pathField->GetOwnerLayout()->AddControl(locate);
}

void YFileWindow::BuildBottomRows(FileWindowMode mode)
{
    YLabel* fileNameLabel = nullptr;
    if (mode == FileWindowMode::Save) {
        fileNameLabel =
            new YLabel(this, YString("filenamelabel"),
                       MakeTextPainter(YString("Filename"), TextLayout::SingleLineVCenter), LabelWidth::Natural);
        fileNameLabel->SetLayoutRatio(LayoutAxis::X, 0);
        fileNameField = new YEdit(this, YString("filename"), YString(), EditKeyboardButton::None);
        fileNameField->SetLayoutBorder(YPoint{FieldBorder, FieldBorder});
        fileNameField->SetHelpText(
            YString("<name>Filename</name> contains the name of the file to save to. It changes automatically when "
                    "you select an existing file, or you can type it in manually."));
        fileNameField->SetFocus();
    }
    if (fileTypes != nullptr && fileTypes->GetCount() > 1) {
        filterButton =
            new YButton(this, YString("filter"), MakeTextPainter(YString("Filter"), TextLayout::SingleLineVCenter));
        filterButton->ClickEvent.Connect(this, &YFileWindow::ShowFileTypeMenu);
        filterButton->SetHelpText(
            YString("<name>Filter</name> button changes the current filter, which modifies the set of files shown in "
                    "the file list based on their extension."));
        // ApplyFileType writes the current type's text on the button, so the button must exist by
        // now. It also narrows the selector from all the caller's types to the first one.
        ApplyFileType();
    } else {
        selector->RefreshFiles(YString());
    }
    customPanel = new YPanel(this, YString("custom"), PanelFrame::None);

    auto* buttons = new YSideLayout(this, SideBottom);
    okButton = new YButton(this, YString("ok"), MakeTextPainter(YString("Ok"), StdIcon::Ok, YTextPainter::IconLeft));
    okButton->SetModalButton();
    okButton->SetMinClientSize(LayoutAxis::Y, ButtonHeight);
    okButton->ClickEvent.Connect(this, &YFileWindow::OnOk);
    buttons->AddControl(okButton);
    cancelButton = new YButton(this, YString("cancel"),
                               MakeTextPainter(YString("Cancel"), StdIcon::Cancel, YTextPainter::IconLeft));
    cancelButton->SetMinClientSize(LayoutAxis::Y, ButtonHeight);
    cancelButton->ModalValue = ModalCancel;
    buttons->AddControl(cancelButton);

    (new YSideLayout(this, SideBottom))->AddControl(customPanel);
    if (filterButton != nullptr)
        (new YSideLayout(this, SideBottom))->AddControl(filterButton);
    if (fileNameField != nullptr) {
        auto* row = new YSideLayout(this, SideBottom);
        row->AddControl(fileNameLabel);
        row->AddControl(fileNameField);
    }
}

// ----- file types ------------------------------------------------------------------------------

void YFileWindow::ApplyFileType()
{
    if (fileTypes == nullptr || fileTypes->GetCount() == 0) {
        selector->SetFileTypes(nullptr);
        if (filterButton != nullptr)
            filterButton->SetVisible(false);
        return;
    }
    const NamedStringList& type = *(*fileTypes)[currentType];
    // The selector gets a list with a single entry. Without Clear the type chosen before would
    // stay in it beside the new one.
    activeTypes.Clear();
    activeTypes.Add(type.name, JoinedExtensions(type));
    selector->SetFileTypes(&activeTypes);
    if (filterButton != nullptr) {
        filterButton->SetVisible(true);
        filterButton->SetContent(MakeTextPainter(GetFileTypeText(currentType), TextLayout::SingleLineVCenter));
    }
}

YString YFileWindow::GetFileTypeText(int32_t index) const
{
    if (fileTypes == nullptr || index < 0 || index >= fileTypes->GetCount())
        return YString();
    const NamedStringList& type = *(*fileTypes)[index];
    const YString extensions = JoinedExtensions(type);
    if (extensions.IsEmpty())
        return type.name;
    return FormatText("{0} ({1})", type.name, extensions);
}

YString YFileWindow::GetSingleExtension() const
{
    if (fileTypes == nullptr || currentType < 0 || currentType >= fileTypes->GetCount())
        return YString();
    const YStringArray& extensions = (*fileTypes)[currentType]->items;
    // With none or several extensions there is no single one to add or take off, so names are then
    // neither extended nor shortened.
    return extensions.GetCount() == 1 ? extensions[0] : YString();
}

void YFileWindow::ShowFileTypeMenu(ControlEventArgs&)
{
    if (fileTypes == nullptr || fileTypes->GetCount() < 2 || GetGuiModule() == nullptr)
        return;
    auto* menu = new PopupList(this, YString("Menu"));
    MakeCurrentPopup(*menu);
    menu->choiceEvent.Connect(this, &YFileWindow::OnFileTypeChosen);
    for (int32_t i = 0; i < fileTypes->GetCount(); ++i)
        menu->AddItem(new PopupListItem(GetFileTypeText(i), StdIcon::NoIcon, i, TextWeight::Normal));
    menu->Open();
    menu->ShowModeless();
}

void YFileWindow::OnFileTypeChosen(PopupChoiceArgs& args)
{
    // The range is tested before the cast to int32_t, so a large value cannot wrap into a valid
    // index.
    if (fileTypes == nullptr || args.value < 0 || args.value >= fileTypes->GetCount())
        return;
    currentType = int32_t(args.value);
    ApplyFileType();
}

// ----- folders and names -----------------------------------------------------------------------

YString YFileWindow::GetFolder() const
{
    return selector->GetCurrentFolder();
}

YString YFileWindow::GetFileName()
{
    // For the extension "ext", "test" becomes "test.ext", while "test.ext.bak" becomes
    // "test.ext.bak.ext", since only the end of the name counts. Without a single extension the
    // text is returned as typed.
    if (IsSaveMode()) {
        const YString typed = fileNameField->GetText();
        const YString extension = GetSingleExtension();
        // An empty field names no file, and a name that ends with the extension keeps it once.
        if (typed.IsEmpty() || extension.IsEmpty() || EndsWithNoCase(typed, YString(".") + extension))
            return typed;
        return typed + YString(".") + extension;
    }
    YFileListBox* list = selector->GetFileList();
    YFileListItem* item = list->GetFileItem(list->GetCurrentIndex());
    return item != nullptr && !item->IsFolder() ? item->name : YString();
}

bool YFileWindow::SetFolder(const YString& relativeFolder, bool keep)
{
    // The existence test comes before Navigate, so a missing folder leaves the tree, the list and
    // the path field untouched.
    const YString full = JoinPath(selector->GetTree()->GetRootPath(), relativeFolder);
    if (!YFile::FolderExistsOnReadyDrive(full))
        return false;
    selector->Navigate(relativeFolder, YString());
    ShowCurrentFolder();
    // LoadWindowState reads this flag: with keep it is cleared, and the stored root and path are
    // then not applied over the folder set here.
    pathField->SetFlag(ControlFlag::enablesavestate, !keep);
    return true;
}

void YFileWindow::SetFileName(const YString& name, bool keep)
{
    YFileListBox* list = selector->GetFileList();
    // A name that is not in the list leaves the selection alone but still goes into the name
    // field, as a file to save need not exist yet.
    const int32_t index = list->FindByName(name);
    if (index >= 0)
        list->SelectItem(index, false);
    selector->SetFlag(ControlFlag::enablesavestate, !keep);
    if (IsSaveMode())
        PutFileName(name);
}

// Needs save mode, since fileNameField is null in open mode; both callers test for it.
void YFileWindow::PutFileName(const YString& name)
{
    YString shown = name;
    const YString extension = GetSingleExtension();
    // With "ext" as the single extension, "b.ext" is shown as "b", and GetFileName adds the
    // extension again. A different extension, as in "b.txt", stays visible.
    if (!extension.IsEmpty() && GetFileExtension(shown).CompareNoCase(extension) == 0)
        shown = RemoveFileExtension(shown);
    fileNameField->SetText(shown);
    fileNameField->SetSelection(0, YEdit::Unlimited);
}

void YFileWindow::FillFileName()
{
    if (!IsSaveMode())
        return;
    YFileListBox* list = selector->GetFileList();
    YFileListItem* item = list->GetFileItem(list->GetCurrentIndex());
    PutFileName(item != nullptr && !item->IsFolder() ? item->name : YString());
}

void YFileWindow::ShowCurrentFolder()
{
    DirectoryNode* node = selector->GetTree()->GetCurrentNode();
    pathField->SetText(node != nullptr ? GetRelativeDirectoryPath(node) : YString());
}

// ----- the handlers ----------------------------------------------------------------------------

void YFileWindow::UpdatePathField(ControlEventArgs&)
{
    ShowCurrentFolder();
}

void YFileWindow::OnPathEntered(ControlEventArgs&)
{
    const YString root = selector->GetTree()->GetRootPath();
    YString text = pathField->GetText();
    text.Trim();
    if (!IsRelativePath(text)) {
        // An absolute text is taken inside the root only; with the drive list as root every
        // absolute folder is.
        text = NormalizePath(text);
        // For a root ending in "Proj", a path ending in "Proj/Sub" becomes "Sub". The root itself
        // becomes "", which SetFolder takes as the root.
        if (!root.IsEmpty())
            text = MakeRelativePath(text, root);
        // A path outside the root shows up here either as still absolute or with ".." steps, and
        // both are refused.
        if (!root.IsEmpty() && !text.IsEmpty() && (!IsRelativePath(text) || !IsSafeRelativePath(text)))
            return;
    } else if (root.IsEmpty() || (!text.IsEmpty() && !IsSafeRelativePath(text))) {
        // With the drive list as root, a relative text has nothing to be resolved against. A text
        // with ".." is refused even when it would end inside the root, as "Sub/.." does.
        return;
    }
    SetFolder(text, false);
}

void YFileWindow::OnLocate(ControlEventArgs&)
{
    YFile::ShowFolder(GetFolder());
}

void YFileWindow::OnFileClicked(ControlEventArgs&)
{
    YFileListBox* list = selector->GetFileList();
    YFileListItem* item = list->GetFileItem(list->GetCurrentIndex());
    // FillFileName would clear the field for a folder, so this test keeps a typed name when a
    // folder is clicked.
    if (item != nullptr && !item->IsFolder())
        FillFileName();
}

void YFileWindow::OnFileChosenInSelector(ControlEventArgs&)
{
    YFileListBox* list = selector->GetFileList();
    YFileListItem* item = list->GetFileItem(list->GetCurrentIndex());
    if (item == nullptr)
        return;
    if (item->IsFolder()) {
        DirectoryNode* node = selector->GetTree()->GetCurrentNode();
        // The item's name is only the last step of the path, so it is joined to the tree's folder:
        // "Deep" listed in "Sub" leads to "Sub/Deep".
        SetFolder(JoinPath(node != nullptr ? GetRelativeDirectoryPath(node) : YString(), item->name), false);
        return;
    }
    FillFileName();
    ControlEventArgs own;
    own.sender = this;
    // The events are posted before Finish asks its question, so they go out even when the answer
    // keeps the window open.
    OnChangeEvent.Post(&GetGlobalEventDispatcher(), own);
    OnFileChosen.Post(&GetGlobalEventDispatcher(), own);
    if ((options & StayOnDoubleClick) == 0)
        Finish(ModalOk);
}

void YFileWindow::OnOk(ControlEventArgs&)
{
    const YString name = GetFileName();
    const YString full = JoinPath(GetFolder(), name);
    // An empty name leaves the folder path itself, so FolderExists refuses it in both modes. In
    // save mode a file that does not exist is accepted, but a name that belongs to a folder is
    // not.
    if ((!IsSaveMode() && !YFile::Exists(full)) || YFile::FolderExists(full)) {
        ShowInformationBox(*this, MakeTextPainter(YString("You have to select a file."), TextLayout::SingleLineVCenter),
                           YString());
        return;
    }
    // A typed name with a separator or a ".." step would save somewhere else than shown.
    if (IsSaveMode() && !IsValidDirectoryName(name)) {
        ShowErrorBox(
            *this,
            MakeTextPainter(FormatText("\"{0}\" is not a valid file name.", name), TextLayout::SingleLineVCenter),
            YString());
        return;
    }
    // Runs after both tests, so change listeners only hear of a usable name, though Finish may
    // still keep the window open.
    ExecuteOnChange();
    Finish(ModalOk);
}

void YFileWindow::Finish(int32_t result)
{
    // Both bits must be set: open mode never asks, and a result other than ModalOk closes without
    // a question.
    if (result == ModalOk && (options & (SaveMode | ConfirmOverwrite)) == (SaveMode | ConfirmOverwrite)) {
        const YString full = JoinPath(GetFolder(), GetFileName());
        if (YFile::Exists(full)) {
            // The question is markup, so the path is escaped: a file name with "&" or "<" would
            // otherwise be read as part of the markup.
            YTextPainterPtr question;
            if (selector->GetFileList()->IsMultiSelect())
                question.Edit().SetStmlText(YString("Are you sure you want to rewrite selected files?"));
            else
                question.Edit().SetStmlText(FormatText(
                    YString(u"Are you sure you want to rewrite the file?<p><p singleline=1><cred>{0}</cred>"),
                    EscapeXmlText(full)));
            if (!ShowQuestionBox(*this, question, BoxDefault::No, YString(), CloseWhenInactive::No))
                return;
        }
    }
    EndModal(result);
}

// ----- the stored state ------------------------------------------------------------------------

bool YFileWindow::SaveWindowState(YElement& node)
{
    YControl::SaveWindowState(node);
    selector->SaveWindowState(*node.GetOrAddSubItem(YString("Selector")));
    customPanel->SaveWindowState(*node.GetOrAddSubItem(YString("Custom")));
    if (fileTypes != nullptr && fileTypes->GetCount() > 1)
        node.SetAttribute(FilterIndexKey, YVariant(currentType));
    // A root fixed by the caller is not stored, so the next window with the same name follows the
    // root it is given.
    if (selector->HasFreeRoot())
        node.SetAttribute(RootPathKey, YVariant(selector->GetTree()->GetRootPath()));
    DirectoryNode* current = selector->GetTree()->GetCurrentNode();
    node.SetAttribute(PathKey, YVariant(current != nullptr ? GetRelativeDirectoryPath(current) : YString()));
    // The name is stored as GetFileName gives it: "song" becomes "song.ext", and PutFileName takes
    // the extension off again on loading.
    node.SetAttribute(FileNameKey, YVariant(GetFileName()));
    return true;
}

void YFileWindow::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    if (selector->TestFlag(ControlFlag::enablesavestate))
        selector->LoadWindowState(*node.GetOrAddSubItem(YString("Selector")));
    customPanel->LoadWindowState(*node.GetOrAddSubItem(YString("Custom")));
    if (fileTypes != nullptr && fileTypes->GetCount() > 1) {
        if (AttributeNode* index = node.FindAttribute(FilterIndexKey)) {
            const int64_t value = LeadingInteger(index->value.ToText());
            // A text that is not a number counts as 0. An index beyond the types given now, such
            // as 5 with two types, is ignored and currentType stays as it was.
            if (value >= 0 && value < fileTypes->GetCount()) {
                currentType = int32_t(value);
                ApplyFileType();
            }
        }
    }
    if (IsSaveMode()) {
        YFileListBox* list = selector->GetFileList();
        const int32_t index = list->FindByName(GetFileName());
        if (index >= 0)
            list->SelectItem(index, false);
    }
    if (pathField->TestFlag(ControlFlag::enablesavestate)) {
        // The root goes first because the stored path is relative to it.
        if (AttributeNode* root = node.FindAttribute(RootPathKey); root != nullptr && selector->HasFreeRoot())
            selector->SetRootPath(root->value.ToText(), true);
        if (AttributeNode* path = node.FindAttribute(PathKey))
            SetFolder(path->value.ToText(), false);
    }
    // Comes last because FindByName searches the files of the folder and type restored above.
    // Passing true clears the selector's flag, so a second load into this window would skip the
    // selector's state and the name.
    if (selector->TestFlag(ControlFlag::enablesavestate)) {
        if (AttributeNode* name = node.FindAttribute(FileNameKey))
            SetFileName(name->value.ToText(), true);
    }
}
