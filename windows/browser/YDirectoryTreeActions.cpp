// The directory tree's folder actions, shortcut buttons and drive and favourite menus. Every
// file-system failure is shown in a box with the exception's message (a failed create goes to the
// create-failed handlers when there are any); names are checked before the file system is
// touched.

#include <utility>

#include "controls/YLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "gui/WindowSystem.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"
#include "windows/browser/YDirectoryTree.h"
#include "windows/dialogs/EditDialogs.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

// The icon of the "Drives" and "Favourites" buttons sits at the text's left.
constexpr int32_t ButtonIconPosition = 3;
constexpr YColor DrivesButtonColor = 0xFF007F1B;
constexpr YColor FavouritesButtonColor = 0xFF7F0000;
// A shortcut button's index into the shortcut paths lives in its first value cell.
constexpr uint32_t ShortcutIndexTag = 0;

// The shortcut buttons in their order; a label without blanks is also the button's id.
struct Shortcut {
    const char* label;
    int32_t folder;  // a special folder; -1 for the drive list
};
constexpr Shortcut ShortcutButtons[] = {
    {"Root", -1},
    {"Home", SpecialFolderUser},
    {"Desktop", SpecialFolderUserDesktop},
    {"Documents", SpecialFolderUserDocuments},
    {"Downloads", SpecialFolderDownload},
};

YTextPainterPtr Message(const YString& text)
{
    return MakeTextPainter(text, TextLayout::SingleLineVCenter);
}

void ShowError(YControl& parent, const YString& text)
{
    ShowErrorBox(parent, Message(text), YString());
}

void ShowInformation(YControl& parent, const YString& text)
{
    ShowInformationBox(parent, Message(text), YString());
}

YString DirectoryMessage(const char16_t* format, const YString& path)
{
    return FormatText(YString(format), path);
}

YButton* AddButton(YDirectoryTree& tree, YLayout& layout, const YString& id, const YTextPainterPtr& content,
                   void (YDirectoryTree::*clicked)(ControlEventArgs&), bool flat)
{
    auto* button = new YButton(&tree, id, content);
    button->SetShowBackground(!flat);
    button->ClickEvent.Connect(&tree, clicked);
    layout.AddControl(button);
    return button;
}

// ----- the favourites file -----------------------------------------------------------------------

constexpr char16_t FavouritesFileName[] = u"FavouritePaths.xml";

YString FavouritesFile(const YControl& tree)
{
    if (tree.GetGuiModule() == nullptr)
        return YString();
    return tree.GetGuiModule()->GetDataPath_File_User(YString(FavouritesFileName), false);
}

bool IsPathElement(const YElement& element)
{
    return element.IsNamed(YString("Path"));
}

// The favourites as the file holds them: a missing file is an empty root; a file that exists but
// does not load throws its YException, so that nobody writes over what it still holds.
void LoadFavourites(const YString& file, YElement& root)
{
    root.Clear();
    root.name = YString("FavouritePaths");
    if (file.IsEmpty() || !YFile::Exists(file))
        return;
    root.LoadFile(file);
}

// The first "Path" child whose text is the path exactly (paths are case-sensitive here).
YElement* FindFavourite(const YElement& root, const YString& path)
{
    for (YElement* child = root.firstChild; child != nullptr; child = child->nextSibling) {
        if (IsPathElement(*child) && child->value.ToText() == path)
            return child;
    }
    return nullptr;
}

// Whether the path comes back unchanged from the XML file: names that are not UTF-8 (lone
// surrogates of the path codec) and other texts the writer or reader would change are refused
// rather than stored as another folder.
bool CanStoreFavourite(const YString& path)
{
    try {
        YElement root(YString("FavouritePaths"));
        root.AddChild(YString("Path"))->value = YVariant(path);
        YMemoryStream memory;
        root.WriteXML(memory);
        memory.Seek(0, YStream::FromStart);
        YElement back;
        back.Load(memory);
        return back.firstChild != nullptr && back.firstChild->value.ToText() == path;
    } catch (const YException&) {
        return false;  // what cannot be written or read back cannot be stored
    }
}

// LoadFavourites before a change: false, with the error shown, when the file does not load.
bool LoadFavouritesToChange(YControl& parent, const YString& file, YElement& root)
{
    try {
        LoadFavourites(file, root);
        return true;
    } catch (const YException& e) {
        ShowError(parent, e.message);
        return false;
    }
}

void SaveFavourites(YControl& parent, const YElement& root, const YString& file)
{
    try {
        root.SaveXMLFile(file);
    } catch (const YException& e) {
        ShowError(parent, e.message);
    }
}

void AddFavourite(YDirectoryTree& tree, const YString& path)
{
    if (!CanStoreFavourite(path)) {
        ShowInformation(tree, DirectoryMessage(u"Directory '{0}' cannot be stored in the Favourites.", path));
        return;
    }
    const YString file = FavouritesFile(tree);
    YElement root;
    if (!LoadFavouritesToChange(tree, file, root))
        return;
    if (FindFavourite(root, path) != nullptr) {
        ShowInformation(tree, DirectoryMessage(u"Directory '{0}' already is in the Favourites.", path));
        return;
    }
    root.AddChild(YString("Path"))->value = YVariant(path);
    SaveFavourites(tree, root, file);
}

enum class WhenAbsent { Silent, Report };

void RemoveFavourite(YDirectoryTree& tree, const YString& path, WhenAbsent whenAbsent)
{
    const YString file = FavouritesFile(tree);
    YElement root;
    if (!LoadFavouritesToChange(tree, file, root))
        return;
    YElement* found = FindFavourite(root, path);
    if (found == nullptr) {
        if (whenAbsent == WhenAbsent::Report)
            ShowInformation(tree, DirectoryMessage(u"Directory '{0}' is not present in the Favourites.", path));
        return;
    }
    root.RemoveChild(found);
    SaveFavourites(tree, root, file);
}

}  // namespace

// ----- buttons -----------------------------------------------------------------------------------

void YDirectoryTree::AddDirectoryButtons(YLayout* layout, bool flat)
{
    if (layout == nullptr) {
        // The row stands under the tree's frame, which holds the rows and their scroll bar.
        layout = new YSideLayout(this, SideBottom);
        layout->outsideFrame = true;
    }
    AddButton(*this, *layout, YString("create"), MakeTextPainter(YString("Create"), TextLayout::SingleLineVCenter),
              &YDirectoryTree::OnCreateDirectory, flat);
    AddButton(*this, *layout, YString("rename"), MakeTextPainter(YString("Rename"), TextLayout::SingleLineVCenter),
              &YDirectoryTree::OnRenameDirectory, flat);
    AddButton(*this, *layout, YString("delete"), MakeTextPainter(YString("Delete"), TextLayout::SingleLineVCenter),
              &YDirectoryTree::OnDeleteDirectory, flat);
    if (!GetRootPath().IsEmpty())
        return;  // only a tree of the drive list gets shortcuts

    shortcutPaths.Free();
    auto* column = new YSideLayout(this, SideLeft);
    column->outsideFrame = true;
    for (const Shortcut& shortcut : ShortcutButtons) {
        const int32_t index = shortcutPaths.Add(shortcut.folder < 0 ? YString() : GetSpecialFolder(shortcut.folder));
        YButton* button = AddButton(*this, *column, YString::FromLatin1(shortcut.label),
                                    MakeTextPainter(YString::FromLatin1(shortcut.label), TextLayout::SingleLineVCenter),
                                    &YDirectoryTree::OnShortcut, flat);
        button->GetTaggedData().Insert(ShortcutIndexTag, HashSetValue{1, reinterpret_cast<void*>(intptr_t(index)), 0});
    }
    AddButton(*this, *column, YString("Drives"), MakeTextPainter(YString("Drives"), StdIcon::Drive, ButtonIconPosition),
              &YDirectoryTree::OnDrivesButton, flat)
        ->SetColorize(DrivesButtonColor);
    AddButton(*this, *column, YString("Favourites"),
              MakeTextPainter(YString("Favourites"), StdIcon::HeartFull, ButtonIconPosition),
              &YDirectoryTree::OnFavouritesButton, flat)
        ->SetColorize(FavouritesButtonColor);
}

bool YDirectoryTree::CanModify(DirectoryNode* node) const
{
    if (node == nullptr || node == GetRoot())
        return false;
    if (node->GetParent() == GetRoot() && GetRootPath().IsEmpty())
        return false;  // a drive or standard folder of the drive list
    return !YFile::IsDriveRoot(GetDirectoryPath(node));
}

// ----- removing a node ---------------------------------------------------------------------------

namespace {

bool IsSelfOrBelow(const YTreeItem* item, const YTreeItem* ancestor)
{
    for (const YTreeItem* up = item; up != nullptr; up = up->parent) {
        if (up == ancestor)
            return true;
    }
    return false;
}

// The node whose row is shown just above the node: the last open descendant of its previous
// sibling, or its parent for a first child.
DirectoryNode* RowAbove(DirectoryNode* node)
{
    auto* above = static_cast<DirectoryNode*>(node->previousSibling);
    if (above == nullptr)
        return node->GetParent();
    while (above->IsOpen() && above->GetChildCount() > 0)
        above = above->GetChild(above->GetChildCount() - 1);
    return above;
}

}  // namespace

void YDirectoryTree::RemoveNode(DirectoryNode* node, bool notify)
{
    if (node == nullptr)
        return;
    if (node == GetRoot()) {
        const bool hadCurrent = current != nullptr;
        current = nullptr;
        pendingItem = nullptr;
        rows.Clear(false);
        root = nullptr;
        if ((treeFlags & OwnsItems) != 0)
            delete node;
        if (hadCurrent) {
            Invalidate();
            if (notify)
                PostEvent(selectionEvent);
        }
        Actualise();
        return;
    }
    if (IsSelfOrBelow(current, node)) {
        DirectoryNode* next = RowAbove(node);
        current = next;
        RevealNode(next);
        Invalidate();
        if (notify)
            PostEvent(selectionEvent);
    }
    if (IsSelfOrBelow(pendingItem, node))
        pendingItem = nullptr;
    DirectoryNode* parent = node->GetParent();
    // The rows still point into the subtree: they go before it does and come back rebuilt.
    rows.Clear(false);
    DirectoryNodeList::RemoveChildAt(*parent, parent->children.IndexOf(node), RemovedChild::Delete,
                                     ChildStorage::Shrink);
    Actualise();
}

// ----- create, rename, delete --------------------------------------------------------------------

void YDirectoryTree::RereadAndSelect(const YString& path)
{
    DirectoryNode* node = GetCurrentNode() != nullptr ? GetCurrentNode() : GetRoot();
    if (node == nullptr)
        return;
    if (IsSelfOrBelow(pendingItem, node) && pendingItem != node)
        pendingItem = nullptr;
    rows.Clear(false);
    node->ForgetChildren();
    node->scanState &= uint8_t(~(DirectoryNode::Probed | DirectoryNode::ProbeFoundNone));
    Actualise();
    SelectAbsolutePath(path, true);
    Actualise();
}

void YDirectoryTree::OnCreateDirectory(ControlEventArgs&)
{
    const YString folder = GetActionPath();
    if (folder.IsEmpty())
        return;  // the drive list holds no folders of its own
    YString name;
    if (!ShowEditDialog(*this, YString("Enter new directory name"), name, WithCancel::Yes, nullptr, PasswordField::No))
        return;
    name.Trim();
    // The name may make nested folders ("a/b") but never leave the folder ("..", absolute).
    if (!IsSafeRelativePath(name)) {
        ShowError(*this, FormatText(YString(u"\"{0}\" is not a valid directory name."), name));
        return;
    }
    const YString path = JoinPath(folder, name);
    try {
        YFile::CreatePath(path);
    } catch (const YException& e) {
        failedPath = path;
        if (createFailedEvent.GetHandlerCount() == 0) {
            ShowError(*this, e.message);
        } else {
            CreateFailedArgs args;
            args.sender = this;
            args.tree = this;
            args.path = &failedPath;
            createFailedEvent.ExecuteImmediately(args);
            if (!YFile::FolderExists(path))
                return;
        }
    }
    RereadAndSelect(path);
}

void YDirectoryTree::OnRenameDirectory(ControlEventArgs&)
{
    DirectoryNode* node = GetCurrentNode();
    if (!CanModify(node))
        return;
    YString name = node->name;
    if (!ShowEditDialog(*this, FormatText(YString(u"Rename directory \"{0}\" to"), node->name), name, WithCancel::Yes,
                        nullptr, PasswordField::No))
        return;
    name.Trim();
    if (!IsValidDirectoryName(name)) {
        ShowError(*this, FormatText(YString(u"\"{0}\" is not a valid directory name."), name));
        return;
    }
    const YString oldPath = GetDirectoryPath(node);
    try {
        YFile::Rename(oldPath, JoinPath(GetFolderPart(oldPath), name), /*skipIfSame=*/true);
        node->name = name;
        node->displayText = name;
    } catch (const YException& e) {
        ShowError(*this, e.message);
    }
    Actualise();
    PostEvent(selectionEvent);
}

void YDirectoryTree::OnDeleteDirectory(ControlEventArgs&)
{
    DirectoryNode* node = GetCurrentNode();
    if (!CanModify(node))
        return;
    YTextPainterPtr question;
    question.Edit().SetStmlText(FormatText(YString(u"Are you sure you want to delete directory<p><p singleline=1>"
                                                   u"<cred>{0}</cred><p><p>and all subdirectories?"),
                                           EscapeXmlText(node->name)));
    if (!ShowQuestionBox(*this, question, BoxDefault::No, YString(), CloseWhenInactive::No))
        return;
    try {
        YFile::DeleteFolderTree(GetDirectoryPath(node));
    } catch (const YException& e) {
        ShowError(*this, e.message);
        return;
    }
    RemoveNode(node, false);
    Actualise();
    PostEvent(selectionEvent);
}

// ----- shortcuts and menus -----------------------------------------------------------------------

void YDirectoryTree::OnShortcut(ControlEventArgs& args)
{
    const auto* button = static_cast<const YControl*>(args.sender);
    const HashSetSlot* cell = button != nullptr ? button->GetTaggedData().Find(ShortcutIndexTag) : nullptr;
    if (cell == nullptr || cell->kind != 1)
        return;
    const auto index = int32_t(reinterpret_cast<intptr_t>(cell->pointer));
    if (index < 0 || index >= shortcutPaths.GetCount())
        return;
    SetRootPath(shortcutPaths[index], {.notify = true, .showPath = true});
}

PopupList* YDirectoryTree::OpenMenu(void (YDirectoryTree::*chosen)(PopupChoiceArgs&))
{
    auto* menu = new PopupList(this, YString("Menu"));
    MakeCurrentPopup(*menu);
    menu->choiceEvent.Connect(this, chosen);
    return menu;
}

namespace {

void ShowAtMouse(PopupList& menu)
{
    menu.Open();
    menu.ShowModeless();
}

}  // namespace

void YDirectoryTree::OnDrivesButton(ControlEventArgs&)
{
    menuList.Free();
    YFile::GetDriveList(menuList);
    if (menuList.IsEmpty() || GetGuiModule() == nullptr)
        return;
    PopupList* menu = OpenMenu(&YDirectoryTree::OnDriveChosen);
    for (int32_t i = 0; i < menuList.GetCount(); ++i)
        menu->AddItem(new PopupListItem(menuList[i], StdIcon::Drive, i, TextWeight::Normal));
    ShowAtMouse(*menu);
}

void YDirectoryTree::OnDriveChosen(PopupChoiceArgs& args)
{
    if (args.value < 0 || args.value >= menuList.GetCount())
        return;
    SetRootPath(menuList[int32_t(args.value)], {.notify = true, .showPath = true});
}

void YDirectoryTree::OnFavouritesButton(ControlEventArgs&)
{
    if (GetGuiModule() == nullptr)
        return;
    YElement root;
    try {
        LoadFavourites(FavouritesFile(*this), root);
    } catch (const YException&) {
        // Opening the menu never fails visibly: a damaged file lists nothing, and "Add" reports it.
        root.Clear();
    }
    menuList.Free();
    for (const YElement* child = root.firstChild; child != nullptr; child = child->nextSibling) {
        if (IsPathElement(*child))
            menuList.Add(child->value.ToText());
    }
    menuList.Sort();
    PopupList* menu = OpenMenu(&YDirectoryTree::OnFavouriteChosen);
    for (int32_t i = 0; i < menuList.GetCount(); ++i)
        menu->AddItem(new PopupListItem(menuList[i], StdIcon::Directory, i, TextWeight::Normal));
    if (!menuList.IsEmpty())
        menu->AddSeparator();
    menu->AddItem(new PopupListItem(YString("Add selected directory to favourites"), StdIcon::Add, AddFavouriteId,
                                    TextWeight::Normal));
    menu->AddItem(new PopupListItem(YString("Remove selected directory from favourites"), StdIcon::Delete,
                                    RemoveFavouriteId, TextWeight::Normal));
    ShowAtMouse(*menu);
}

void YDirectoryTree::OnFavouriteChosen(PopupChoiceArgs& args)
{
    const YString path = GetActionPath();
    if (args.value == AddFavouriteId || args.value == RemoveFavouriteId) {
        if (path.IsEmpty())
            return;  // the drive list is no folder to keep
        // The file is read again for either command: it is what the menu showed, unless another
        // window changed it since.
        if (args.value == AddFavouriteId)
            AddFavourite(*this, path);
        else
            RemoveFavourite(*this, path, WhenAbsent::Report);
        return;
    }
    if (args.value < 0 || args.value >= menuList.GetCount())
        return;
    const YString favourite = menuList[int32_t(args.value)];
    if (YFile::FolderExists(favourite)) {
        SetRootPath(YString(), {.notify = true, .showPath = true});
        SelectAbsolutePath(favourite, true);
        return;
    }
    const YString question =
        DirectoryMessage(u"Directory '{0}' doesn't exist. Do you want to remove it from the favourites?", favourite);
    if (ShowQuestionBox(*this, Message(question), BoxDefault::Yes, YString(), CloseWhenInactive::No))
        RemoveFavourite(*this, favourite, WhenAbsent::Silent);
}
