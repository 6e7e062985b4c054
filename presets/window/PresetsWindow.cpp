/*
 * Builds the window over a manager's preset tree and keeps the folder tree, list, buttons and
 * information text in step with it. Folder, search and view changes lead to Actualise, which
 * refills the rows for the selected folder, recounts the captions, checks the stored order and
 * sets the enabling. Nodes and rows point into the manager's tree without owning it, so after a
 * change of treeGeneration they must be dropped before use. Moving a preset changes the tree under
 * the file lock and saves it, and a failure reads the file again. The manager's functions at the
 * end open and delete the window.
 */
#include "presets/window/PresetsWindow.h"

#include <memory>
#include <vector>

#include "controls/YControlAttachment.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/YSplitter.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "gui/GuiSettings.h"
#include "presets/PresetDialogs.h"
#include "presets/PresetFileLock.h"
#include "presets/PresetTree.h"
#include "presets/PresetWalk.h"
#include "presets/YPresetManager.h"
#include "presets/window/PresetList.h"
#include "text/ElementSearch.h"
#include "text/SearchFilter.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

// At this many folders the window opens in auto-open mode.
constexpr int32_t AutoOpenFolderCount = 20;
constexpr YColor SearchColour = 0xFF7F0000u;
const YString OnlineExchangeFolderName("ONLINE EXCHANGE");
const YKey InfoKey("info");

YTextPainterPtr Text(const char* text)
{
    return MakeTextPainter(YString::FromLatin1(text), TextLayout::SingleLineVCenter);
}

YTextPainterPtr TextWithIcon(const char* text, StdIcon icon)
{
    return MakeTextPainter(YString::FromLatin1(text), icon, YTextPainter::IconLeft);
}

// A caption item (a switch when bound) with its help, attached to the control.
YControlAttachment* AddItem(YControl& control, const char* id, const YTextPainterPtr& content, const char* help,
                            bool* switched = nullptr)
{
    // A switch works on the caller's bool itself, so that bool must live as long as the item; the
    // callers here pass members of the window.
    auto* item = new YControlAttachment(YString::FromLatin1(id), content,
                                        switched != nullptr ? ItemSwitch::Switchable : ItemSwitch::Plain,
                                        switched != nullptr ? BoolBinding::To(*switched) : BoolBinding());
    item->helpText = YString::FromLatin1(help);
    control.AddAttachment(item);
    return item;
}

// A row button of the control: no tab stop unless asked.
YButton* AddRowButton(YControl& control, YLayout& row, const char* id, const YTextPainterPtr& content, const char* help,
                      bool tabStop = false)
{
    auto* button = new YButton(&control, YString::FromLatin1(id), content);
    button->SetFlag(ControlFlag::tabstop, tabStop);
    button->SetHelpText(YString::FromLatin1(help));
    row.AddControl(button);
    return button;
}

// Whether the first preset of the tree, depth first, has a "name".
bool FirstPresetIsNamed(const YElement& tree)
{
    TreeIterator walk;
    walk.Begin(tree);
    while (walk.Next()) {
        // The first preset decides for the whole set, and the attribute's presence is enough: an
        // empty name still counts as named. A tree without presets counts as unnamed.
        if (walk.current != &tree && IsPresetElement(*walk.current))
            return walk.current->FindAttribute(PresetNameKey) != nullptr;
    }
    return false;
}

// Takes null because some buttons exist only in certain windows: renaming needs a named set, and
// the sort button needs the secret features as well.
void SetEnabledIf(YControl* control, bool enabled)
{
    if (control != nullptr)
        control->SetEnabled(enabled);
}

}  // namespace

// ----- construction ----------------------------------------------------------------------------------

PresetsWindow::PresetsWindow(YPresetManager& presetManager, YControl* opener)
    : YControl(GuiRootOf(opener), YString("Presets_") + presetManager.typeName), manager(&presetManager)
{
    standardDialogs = std::make_unique<StandardPresetDialogs>(this);
    dialogs = standardDialogs.get();
    const bool openerIsRoot = opener == nullptr || opener->TestFlag(ControlFlag::IsRoot);
    InitWindow(openerIsRoot ? nullptr : opener, manager->caption);
    SetFlag(ControlFlag::savesubcontrolstate, true);
    // Comes before the nodes are built, since they point into the tree this reads.
    manager->LoadPresets();
    SetHelpText(YString("<name>Presets</name> window lets you load, save, rename and delete presets and organize "
                        "them into folders."));
    AddItem(*this, "Backup", Text("Backup"),
            "<name>Backup</name> button saves the presets of all Yostrel software into a single file, so you can keep "
            "it as a backup or transfer it to a different computer and restore the presets there using "
            "<reference>Restore from backup</reference>.")
        ->pressEvent.Connect(this, &PresetsWindow::OnBackup);
    AddItem(*this, "Restore", Text("Restore from backup"),
            "<name>Restore from backup</name> button restores the presets of all Yostrel software from a file "
            "created by the <reference>Backup</reference> button. The backed-up presets are merged into your current "
            "ones, replacing presets with the same names.")
        ->pressEvent.Connect(this, &PresetsWindow::OnRestore);

    rootNode = new PresetFolderNode;
    // Owns the nodes until the tree control takes them over, so they are freed if building a
    // control throws in between. The member rootNode is only a plain pointer to them.
    std::unique_ptr<PresetFolderNode> held(rootNode);
    rootNode->BuildChildren(manager->tree);
    // Noted now so that the first Actualise finds the nodes current and does not build them a
    // second time.
    builtGeneration = manager->treeGeneration;
    // Settled before the controls are made, because BuildList and the search part choose their
    // controls by it.
    named = FirstPresetIsNamed(manager->tree);
    // With 19 folders auto-open stays off, with 20 it is on. BuildTree and the first fill read the
    // result, so it must be known before them.
    autoOpen = manager->tree.CountDescendants(FolderElementName) >= AutoOpenFolderCount;

    splitter = new YSplitter(this, YString("splitter"), SplitterBackground::None);
    // The tree's and the list's states are reached through the splitter.
    splitter->SetFlag(ControlFlag::enablesavestate, true);
    splitter->SetFlag(ControlFlag::savesubcontrolstate, true);
    SetClientControl(splitter);
    splitter->SetGridSize(2, 1);

    const bool secret = SecretFeatures.load();
    BuildTree(secret);
    // Ownership passes to the tree control here, which BuildTree has just made. The list follows
    // afterwards, and until it exists Actualise stops at its first check.
    folderTree->SetRoot(held.release());
    if (autoOpen)
        folderTree->SetChildrenOpen(rootNode, false);
    BuildList(secret);
    splitter->SetCellControl(0, 0, folderTree);
    splitter->SetCellControl(1, 0, presetList);

    std::vector<YElement*> all;
    CollectPresets(manager->tree, all, SkipRandomizer::No);
    const int32_t current = FindPresetIndex(manager->tree, all, manager->currentPreset->CurrentPresetID);
    if (current >= 0) {
        // Kept beyond this call because LoadWindowState may restore another selection later and
        // must then put the current preset back.
        presetToSelect = all[size_t(current)];
        // Tree and list both exist by now, so this runs a full refresh. The search and information
        // fields are still null, which SearchText and UpdateInformationField allow for.
        SelectPreset(*presetToSelect);
    }

    AddCloseButton(*this, YTextPainterPtr())->SetFlag(ControlFlag::tabstop, true);
    if (named)
        BuildSearchAndInformation();
    presetLoaded = false;
}

PresetsWindow::~PresetsWindow() = default;

void PresetsWindow::BuildTree(bool secret)
{
    folderTree = new YPresetFolderTree(splitter, YString("tree"), this);
    YPresetFolderTree& tree = *folderTree;
    tree.SetCaption(YString("Folders"), CaptionKind::Small);
    tree.selectionEvent.Connect(this, &PresetsWindow::OnFolderSelected);
    tree.SetLayoutRatio(LayoutAxis::X, 1);
    tree.SetAutoOpen(autoOpen);
    tree.SetFlag(ControlFlag::enablesavestate, true);
    tree.SetHelpText(YString(
        "<name>Folders</name> tree lets you organize your presets into any number of folders. Use the buttons below "
        "it to create, rename or delete sub-folders, and drag a preset from the list onto a folder to move it there. "
        "Note that these are not actual files and folders on disk, but records in the preset database."));

    AddItem(tree, "AutoOpen", Text("Auto-open"),
            "<name>Auto-open</name> switch makes the tree automatically expand a folder whenever you select it, so "
            "that all its sub-folders are visible. This makes it easier to browse through large structures "
            "containing many folders. The list then also shows all presets in the selected folder including all its "
            "sub-folders (except when you select the root folder).",
            &autoOpen)
        ->pressEvent.Connect(this, &PresetsWindow::OnAutoOpenChange);
    AddItem(tree, "OpenAll", Text("Open all"),
            "<name>Open all</name> button expands the whole tree, so you can see all of the folders. This may be "
            "handy when editing large preset structures.")
        ->pressEvent.Connect(this, &PresetsWindow::OnOpenAll);
    AddItem(tree, "CloseAll", Text("Close all"),
            "<name>Close all</name> button collapses the whole tree except for the root folder. This may be handy "
            "when editing large preset structures.")
        ->pressEvent.Connect(this, &PresetsWindow::OnCloseAll);

    auto* first = new YSideLayout(&tree, SideBottom);
    // The button rows stand under the tree's frame, which holds the rows and their scroll bar.
    first->outsideFrame = true;
    AddRowButton(tree, *first, "export", Text("Export"),
                 "<name><img icon=export> Export</name> button exports the selected folder including all its presets "
                 "and sub-folders into a file, which you can transfer to another computer or keep as a backup.")
        ->ClickEvent.Connect(this, &PresetsWindow::OnExport);
    // Import is kept in a member, unlike Export, because UpdateEnabling turns it off in the online
    // exchange folder.
    importButton =
        AddRowButton(tree, *first, "import", Text("Import"),
                     "<name><img icon=import> Import</name> button imports a preset file, such as one created by "
                     "<reference>Export</reference>, into the selected folder. You will be asked whether to add the "
                     "imported presets next to the existing ones or to replace the contents of the folder.");
    importButton->ClickEvent.Connect(this, &PresetsWindow::OnImport);
    if (secret) {
        AddRowButton(tree, *first, "importall", Text("Import all"),
                     "<name><img icon=import> Import all</name> button imports all preset files from a directory you "
                     "choose and adds them to the selected folder.")
            ->ClickEvent.Connect(this, &PresetsWindow::OnImportAll);
        AddRowButton(tree, *first, "authors", Text("Authors"),
                     "<name><img icon=analyse> Authors</name> button displays how many presets in the selected folder "
                     "each author has created and copies the report to the clipboard.")
            ->ClickEvent.Connect(this, &PresetsWindow::OnAuthors);
    }
    auto* second = new YSideLayout(&tree, SideBottom);
    second->outsideFrame = true;
    addFolderButton = AddRowButton(tree, *second, "add", Text("Add"),
                                   "<name>Add</name> button creates a new sub-folder in the selected folder.");
    addFolderButton->ClickEvent.Connect(this, &PresetsWindow::OnAddFolder);
    renameFolderButton = AddRowButton(tree, *second, "rename", Text("Rename"),
                                      "<name>Rename</name> button lets you rename the selected folder.");
    renameFolderButton->ClickEvent.Connect(this, &PresetsWindow::OnRenameFolder);
    deleteFolderButton =
        AddRowButton(tree, *second, "delete", Text("Delete"),
                     "<name>Delete</name> button deletes the selected folder including all presets and sub-folders in "
                     "it.");
    deleteFolderButton->ClickEvent.Connect(this, &PresetsWindow::OnDeleteFolder);
}

void PresetsWindow::BuildList(bool secret)
{
    presetList = new YPresetListBox(splitter, YString("listbox"), this);
    YPresetListBox& list = *presetList;
    list.SetCaption(YString("Presets"), CaptionKind::Small);
    list.SetMinClientSize(YPoint{150, 300});
    list.selectionEvent.Connect(this, &PresetsWindow::OnPresetSelected);
    list.LeftDoubleClickEvent.Connect(this, &PresetsWindow::LoadSelectedPreset);
    list.activateEvent.Connect(this, &PresetsWindow::LoadSelectedPreset);
    list.moveFinishedEvent.Connect(this, &PresetsWindow::OnPresetMoved);
    list.SetFlag(ControlFlag::enablesavestate, true);
    list.SetHelpText(YString(
        "<name>Presets</name> list contains all presets available in the selected folder. "
        "<control>Double-click</control> a preset or use the <reference>Load</reference> button to load it. Use the "
        "buttons at the bottom of the list to make other changes, drag a preset within the list to reorder it or "
        "onto a folder to move it there. Please note that these are not actual files on disk, but records in the "
        "preset database."));

    AddListItems(list);
    AddListButtons(list, secret);
    list.SetFocus();
}

// The list's caption items: the favourite mark and the view switches (in a named set), then
// random, previous and next.
void PresetsWindow::AddListItems(YPresetListBox& list)
{
    // Favourites and the sorted view are offered only in a named set; the random, previous and
    // next items below are made for every set.
    if (named) {
        AddItem(list, "Favourite", MakeTextPainter(StdIcon::HeartFull, FitPlacement::Centered),
                "<name><img icon=heartfull> Favourite</name> button marks the selected preset as a favourite, or "
                "removes the mark if it is already set.")
            ->pressEvent.Connect(this, &PresetsWindow::OnFavourite);
        YControlAttachment* show = AddItem(list, "ShowFavourite", TextWithIcon("Show", StdIcon::HeartFull),
                                           "<name><img icon=heartfull> Show</name> switch shows only the favourite "
                                           "presets and hides the others.",
                                           &favouritesOnly);
        show->flags |= YControlAttachment::GapRight;
        show->pressEvent.Connect(this, &PresetsWindow::OnViewSwitch);
        // Changes the view alone, unlike the sort button that AddListButtons may add, whose help
        // text calls its change permanent.
        YControlAttachment* sort = AddItem(list, "Sort", Text("Sort"),
                                           "<name>Sort</name> switch shows the presets sorted alphabetically. The "
                                           "order stored in the preset database is not changed.",
                                           &sortByName);
        sort->flags |= YControlAttachment::GapRight;
        sort->pressEvent.Connect(this, &PresetsWindow::OnViewSwitch);
    }
    randomItem = AddItem(list, "RandomPreset", MakeTextPainter(StdIcon::Randomize, FitPlacement::Centered),
                         "<name><img icon=randomize> Random</name> button selects and loads a random preset from the "
                         "list. This way you can quickly browse the presets in the folder in a completely random "
                         "order.");
    randomItem->pressEvent.Connect(this, &PresetsWindow::OnRandomPreset);
    previousItem = AddItem(list, "Previous", MakeTextPainter(StdIcon::LeftTriangle, FitPlacement::Centered),
                           "<name><img icon=lefttriangle> Previous</name> button selects and loads the previous "
                           "preset from the current folder.");
    previousItem->pressEvent.Connect(this, &PresetsWindow::OnPreviousPreset);
    nextItem = AddItem(list, "Next", MakeTextPainter(StdIcon::RightTriangle, FitPlacement::Centered),
                       "<name><img icon=righttriangle> Next</name> button selects and loads the next preset from the "
                       "current folder.");
    nextItem->pressEvent.Connect(this, &PresetsWindow::OnNextPreset);
}

// The two rows of buttons under the list, outside its frame: the online exchange's, then the
// presets' own.
void PresetsWindow::AddListButtons(YPresetListBox& list, bool secret)
{
    auto* first = new YSideLayout(&list, SideBottom);
    // The button rows stand under the list's frame, which holds the rows and their scroll bar.
    first->outsideFrame = true;
    submitButton = AddRowButton(list, *first, "OnlinePresetExchange", Text("Submit preset"),
                                "<name><img icon=network> Submit preset</name> button uploads the selected preset to "
                                "the online preset exchange and downloads all the presets currently in its database. "
                                "Please submit only presets you have created yourself and that are useful to others. "
                                "Each preset can be submitted only once.");
    submitButton->ClickEvent.Connect(this, &PresetsWindow::OnSubmitPreset);
    AddRowButton(list, *first, "OnlinePresetExchange", Text("Download presets"),
                 "<name><img icon=network> Download presets</name> button downloads all the presets currently in the "
                 "online preset exchange database. Please consider participating by submitting your presets as well.")
        ->ClickEvent.Connect(this, &PresetsWindow::OnDownloadPresets);

    auto* second = new YSideLayout(&list, SideBottom);
    second->outsideFrame = true;
    loadButton = AddRowButton(list, *second, "load", Text("Load"),
                              "<name>Load</name> button loads the selected preset. You can do the same by "
                              "double-clicking the preset or pressing <control>Enter</control>.");
    loadButton->ClickEvent.Connect(this, &PresetsWindow::LoadSelectedPreset);
    // Not kept in a member: adding stores the current settings and needs no selected preset, so
    // UpdateEnabling leaves it alone even when the list is empty.
    AddRowButton(list, *second, "add", Text("Add"),
                 "<name>Add</name> button saves the current settings as a new preset in the selected folder.")
        ->ClickEvent.Connect(this, &PresetsWindow::OnAddPreset);
    if (secret) {
        AddRowButton(list, *second, "add", TextWithIcon("Random", StdIcon::Add),
                     "<name><img icon=add> Random</name> button saves the current settings as a new preset with a "
                     "random name.",
                     true)
            ->ClickEvent.Connect(this, &PresetsWindow::OnAddRandomPreset);
        if (named)
            AddRowButton(list, *second, "randomrename", TextWithIcon("Random", StdIcon::Pencil),
                         "<name><img icon=pencil> Random</name> button renames the selected preset to a random name.",
                         true)
                ->ClickEvent.Connect(this, &PresetsWindow::OnRandomRename);
    }
    if (named) {
        renamePresetButton =
            AddRowButton(list, *second, "rename", Text("Rename"),
                         "<name>Rename</name> button lets you rename the selected preset and edit its information.");
        renamePresetButton->ClickEvent.Connect(this, &PresetsWindow::OnRenamePreset);
    }
    replaceButton =
        AddRowButton(list, *second, "replace", Text("Replace"),
                     "<name>Replace</name> button overwrites the selected preset with the current settings, "
                     "keeping its name and information.");
    replaceButton->ClickEvent.Connect(this, &PresetsWindow::OnReplacePreset);
    deletePresetButton = AddRowButton(list, *second, "delete", Text("Delete"),
                                      "<name>Delete</name> button deletes the selected preset.");
    deletePresetButton->ClickEvent.Connect(this, &PresetsWindow::OnDeletePreset);
    if (secret && named) {
        sortButton = AddRowButton(list, *second, "sort", Text("Sort"),
                                  "<name>Sort</name> button sorts the presets in the selected folder by name. Please "
                                  "note that this change is permanent.");
        sortButton->ClickEvent.Connect(this, &PresetsWindow::OnSortPresets);
    }
}

// Runs only for a named set and after the constructor's first selection, so methods that use these
// two fields have to check them for null.
void PresetsWindow::BuildSearchAndInformation()
{
    auto* searchRow = new YSideLayout(this, SideBottom);
    searchField = new YEdit(this, YString("Search"), YString(), EditKeyboardButton::Shown);
    searchField->SetLayoutBorder(LayoutAxis::Y, 8);
    searchField->SetColorize(SearchColour);
    searchField->TextColorIndex = StyleColor::Red;
    searchField->SetHelpText(YString("<name>Search</name> filters the list to presets containing the keywords you type "
                                     "in their name or information."));
    searchField->OnChangeEvent.Connect(this, &PresetsWindow::OnSearchChanged);
    AddLabeledControl(*this, YString("Search"), *searchField);
    auto* clear = AddRowButton(*this, *searchRow, "Clear", Text("Clear"),
                               "<name>Clear</name> button deletes all text in the search field.", true);
    clear->SetLayoutRatio(LayoutAxis::X, 0);
    clear->ClickEvent.Connect(this, &PresetsWindow::OnClearSearch);

    auto* informationRow = new YSideLayout(this, SideBottom);
    informationField = new YEdit(this, YString("info"), YString(), EditKeyboardButton::Shown);
    YEdit& info = *informationField;
    info.EditFlags |= YEdit::MultiLine;
    info.VisibleLines = 5;
    info.SetReadOnly(true);
    info.SetCaption(YString("Preset information"), CaptionKind::Small);
    info.SetFlag(ControlFlag::collapsable, true);
    CollapsedBinding collapsed;
    collapsed.own = true;
    collapsed.value = &collapsed.own;
    collapsed.set = true;
    info.SetCollapsedSource(collapsed);
    info.SetLayoutRatio(LayoutAxis::Y, 100);
    info.SetMinClientSize(LayoutAxis::Y, 80);
    info.SetHelpText(YString("<name>Preset information</name> field shows optional information about the selected "
                             "preset. You can edit it using the <reference>Edit</reference> button or when creating "
                             "or renaming the preset."));
    AddItem(info, "Edit", Text("Edit"), "")->pressEvent.Connect(this, &PresetsWindow::OnEditInformation);
    informationRow->AddControl(&info);
}

// ----- refresh -----------------------------------------------------------------------------------------

void PresetsWindow::UpdateVisualState()
{
    YControl::UpdateVisualState();
    Actualise();
}

// Replaces all nodes by new ones from the manager's tree. It does not touch the rows, which may
// point into an old tree: Actualise clears them before the call, and RebuildFolderTree calls
// Actualise after it.
void PresetsWindow::BuildNodes()
{
    // Points to a node that DeleteRoot is about to free, so it is cleared first.
    listFolder = nullptr;
    folderTree->DeleteRoot();
    rootNode = new PresetFolderNode;
    folderTree->SetRoot(rootNode);
    // Records which state of the manager's tree the nodes belong to; without it Actualise would
    // rebuild them at each refresh.
    builtGeneration = manager->treeGeneration;
    rootNode->BuildChildren(manager->tree);
    if (autoOpen)
        folderTree->SetChildrenOpen(rootNode, false);
}

void PresetsWindow::RebuildFolderTree()
{
    // Moves the selection off a sub-folder while the old nodes still exist, because BuildNodes
    // then deletes them.
    if (folderTree->GetSelectedNode() != rootNode)
        folderTree->SelectNode(rootNode);
    BuildNodes();
    folderTree->Actualise();
    Actualise();
}

// Falls back to the root so that there is a folder to work on even when nothing is selected. Null
// comes back only if there is no root node either.
PresetFolderNode* PresetsWindow::GetShownFolder()
{
    PresetFolderNode* selected = folderTree != nullptr ? folderTree->GetSelectedNode() : nullptr;
    return selected != nullptr ? selected : rootNode;
}

// Null means that there is no list yet or no row at the current index, so callers check it. The
// element belongs to the manager's tree, so the pointer must not be kept across a reload.
YElement* PresetsWindow::GetSelectedPreset()
{
    PresetListItem* item = presetList != nullptr ? presetList->GetPresetItem(presetList->GetCurrentIndex()) : nullptr;
    return item != nullptr ? item->preset : nullptr;
}

YString PresetsWindow::SearchText() const
{
    if (searchField == nullptr)
        return YString();
    YString text = searchField->GetText();
    // 'dark bass' becomes 'dark&bass', which asks for both words in any order. An empty result
    // means that there is no search.
    text.Replace(YString(" "), YString("&"));
    return text;
}

// Rebuilds what the window shows from the manager's tree. The order matters: stale nodes go first,
// then the folder is chosen, then captions and rows are made, and only then can the row order, the
// enabling and the information be worked out.
void PresetsWindow::Actualise()
{
    if (presetList == nullptr || folderTree == nullptr)
        return YControl::Actualise();  // still being built
    if (builtGeneration != manager->treeGeneration) {
        // The manager read its tree again: the nodes and rows point into the old one.
        presetList->ClearItems();
        // Must precede the use of the tree's selection below, which would otherwise be a node made
        // from the old tree.
        BuildNodes();
        folderTree->Actualise();
    }
    Invalidate();
    // A row number, not a preset, is carried across the refill. When 'b', 'C', 'a' gets sorted by
    // name, a selected row 0 goes from 'b' to 'a'; SelectPreset is the way to reach a certain
    // preset.
    const int32_t remembered = presetList->GetCurrentIndex();
    presetList->ClearItems();
    folderTree->SetAutoOpen(autoOpen);
    // The folder the list is built for, which a drag's end returns the highlight to: the
    // tree's selection, else the root made the selection.
    listFolder = folderTree->GetSelectedNode();
    if (listFolder == nullptr && rootNode != nullptr) {
        folderTree->SelectNode(rootNode);
        listFolder = rootNode;
    }
    PresetFolderNode* shown = listFolder;
    // Without a folder the list stays empty, and captions and buttons keep their last state.
    if (shown == nullptr || shown->folder == nullptr)
        return;

    const YString search = SearchText();
    std::unique_ptr<SearchFilter> filter;
    if (!search.IsEmpty())
        filter = std::make_unique<SearchFilter>(search);
    // Starts at the root whatever folder is shown, because a search or an edit can change the
    // count in any caption of the tree.
    UpdateFolderCaptions(*rootNode, filter.get());
    const bool storedOrderCandidate = FillList(*shown, search, filter.get());

    presetList->listBoxFlags |= YListBox::ComputeColumnCount;
    presetList->SetSelected(YValueBinding<int32_t>(remembered), false);
    bool storedOrder = storedOrderCandidate;
    // Compares the rows with the folder's children one by one, since a filter, sorting or a
    // refused caption can make them differ. With 'b', 'C', 'a' stored and only 'b' and 'a' listed
    // as favourites, row 1 is 'a' where the child is 'C', and the loop stops with false.
    if (storedOrder) {
        int32_t index = 0;
        for (const YElement* child = shown->folder->firstChild; child != nullptr && storedOrder;
             child = child->nextSibling) {
            // Sub-folders between the presets take up no row here, so they must not advance the
            // index.
            if (!IsPresetElement(*child))
                continue;
            PresetListItem* item = presetList->GetPresetItem(index++);
            storedOrder = item != nullptr && item->preset == child;
        }
        // Rows left over after the folder's last preset also rule out the stored order. An empty
        // folder passes with 0 equal to 0.
        storedOrder = storedOrder && index == presetList->Items().GetCount();
    }
    presetList->SetMovable(storedOrder);
    presetList->Actualise();
    // Passes the candidate and not the final result: the sort button concerns the folder's own
    // presets, so a view that is merely sorted or reduced to favourites does not by itself turn it
    // off.
    UpdateEnabling(*shown, storedOrderCandidate);
    UpdateInformationField();
}

// Fills the list in one of two ways and returns whether its rows could be the folder's own
// presets. Actualise still has to check the order, as this looks only at the kind of walk and at
// sub-folders.
bool PresetsWindow::FillList(PresetFolderNode& folder, const YString& search, const SearchFilter* filter)
{
    int32_t changed = 0;
    bool candidate = true;
    // Auto-open exempts the root, whose subtree would be the whole set; a search covers the
    // subtree of any folder, the root included.
    if ((autoOpen && &folder != rootNode) || !search.IsEmpty()) {
        changed = FillPresetList(*this, *folder.folder, PresetListWalk::Subtree, filter);
        // A folder without sub-folders has the same presets in both walks, so it stays a candidate
        // even in a recursive view.
        candidate = folder.folder->FindSubItem(FolderElementName) == nullptr;
    } else {
        changed = FillPresetList(*this, *folder.folder, PresetListWalk::DirectPresets, nullptr);
    }
    // Saves only when the fill renamed something, so plain browsing does not write the file. A
    // failed save ends in the log, and the refresh goes on with the filled list.
    if (changed > 0) {
        try {
            SavePresetFile();
        } catch (const YException& error) {
            // The repaired names stay in memory and go with the next save that succeeds.
            WriteToLog(YString("Presets window: repaired preset names not saved: ") + error.message);
        }
    }
    return candidate;
}

void PresetsWindow::UpdateEnabling(PresetFolderNode& folder, bool storedOrderCandidate)
{
    const bool subFolder = &folder != rootNode;
    const bool exchange = subFolder && folder.name.CompareNoCase(OnlineExchangeFolderName) == 0;
    // Tests for rows, not for a selected one, so an enabled button does not promise that
    // GetSelectedPreset returns a preset.
    const bool any = presetList->Items().GetCount() > 0;
    SetEnabledIf(renameFolderButton, subFolder);
    SetEnabledIf(deleteFolderButton, subFolder);
    SetEnabledIf(addFolderButton, !exchange);
    SetEnabledIf(importButton, !exchange);
    for (YControl* button : {static_cast<YControl*>(loadButton), static_cast<YControl*>(renamePresetButton),
                             static_cast<YControl*>(replaceButton), static_cast<YControl*>(deletePresetButton),
                             static_cast<YControl*>(submitButton)})
        SetEnabledIf(button, any);
    // Off in a recursive view of a folder with sub-folders, whose list mixes in presets from below
    // that are not part of the folder's own order.
    SetEnabledIf(sortButton, any && storedOrderCandidate);
}

void PresetsWindow::UpdateInformationField()
{
    if (informationField == nullptr)
        return;
    try {
        if (YElement* preset = GetSelectedPreset())
            informationField->SetText(preset->GetAttributeText(InfoKey));
    } catch (const YException& error) {
        // The error ends in a message box here, so a preset whose information cannot be read does
        // not break off the refresh that called this.
        ShowErrorBox(*this, MakeTextPainter(error.message, TextLayout::SingleLineVCenter), YString());
    }
}

// ----- presets ---------------------------------------------------------------------------------------

void PresetsWindow::SavePresetFile()
{
    // Without a bound file the change stays in memory and the call simply returns. An exception
    // from saving is left to the caller, and the callers in this file catch it.
    if (manager->IsBound())
        manager->SavePresets();
}

void PresetsWindow::SetCurrentPreset(YElement& preset)
{
    std::vector<YElement*> all;
    CollectPresets(manager->tree, all, SkipRandomizer::Yes);
    manager->currentPreset->CurrentPresetID = GetPresetReference(preset, all);
    manager->currentPreset->CurrentPresetName = preset.GetAttributeText(PresetNameKey);
    manager->bar.Update();
}

void PresetsWindow::SelectPreset(YElement& preset)
{
    YElement* folder = &preset;
    // Climbs to the nearest folder around the preset; for a top-level preset the climb ends no
    // later than the element without a parent.
    while (folder->parent != nullptr && !IsPresetFolder(*folder))
        folder = folder->parent;
    PresetFolderNode* node = rootNode != nullptr ? rootNode->FindByElement(folder) : nullptr;
    // A folder without a node, such as a randomizer folder that is not shown, falls back to the
    // root. If the preset then has no row, the loop below leaves the selection as Actualise set
    // it.
    if (node == nullptr)
        node = rootNode;
    if (node == nullptr)
        return;
    folderTree->SelectNode(node);
    Actualise();
    for (int32_t i = 0; i < presetList->Items().GetCount(); ++i) {
        // Matches by address, since names can repeat in a search or a recursive view.
        if (presetList->GetPresetItem(i)->preset == &preset) {
            presetList->SetSelected(YValueBinding<int32_t>(i), false);
            break;
        }
    }
    UpdateInformationField();
}

void PresetsWindow::MovePresetToFolder(PresetFolderNode* node)
{
    YElement* preset = GetSelectedPreset();
    if (node == nullptr || node->folder == nullptr || preset == nullptr || preset->parent == nullptr)
        return;
    // The preset with its settings goes one level below the folder.
    if (int64_t(PresetTreeLevelOf(*node->folder)) + PresetSubtreeLevels(*preset) > MaximumPresetTreeLevels) {
        // With a folder at level 3 and a preset spanning 2 levels, the deepest element would lie
        // at level 5, and that sum is held against the maximum. The check comes before the lock
        // and the first change, so a refusal leaves the tree as it was.
        dialogs->ShowError(EscapeXmlText(PresetFoldersTooDeepMessage));
        return;
    }
    try {
        // Held until the try block ends, so it covers the change and the save together. When an
        // exception leaves the block, the lock is released before the handler reloads the file.
        const auto lock = manager->LockPresetFile();
        // Only detaches the preset, which the next line uses again. Since it is removed before it
        // is appended, a drop on its own folder also works: 'One', 'Two' becomes 'Two', 'One'.
        preset->parent->RemoveChild(preset, true);
        node->folder->AppendChild(preset);
        // The tree has changed by now, so a failed save leaves memory ahead of the file; the
        // reload in the handler goes back to what is stored.
        SavePresetFile();
    } catch (const YException& error) {
        dialogs->ShowError(EscapeXmlText(error.message));
        // The window shows the file again (the drag's end actualises it).
        manager->ReloadPresets();
    }
}

// ----- state ----------------------------------------------------------------------------------------------

void PresetsWindow::LoadWindowState(YElement& node)
{
    // The list's saved state needs rows, and the rows depend on the restored folder. So the state
    // is loaded twice: first with the list left out, then, after Actualise has filled it, with the
    // tree left out.
    presetList->SetFlag(ControlFlag::enablesavestate, false);
    YControl::LoadWindowState(node);
    presetList->SetFlag(ControlFlag::enablesavestate, true);
    Actualise();
    folderTree->SetFlag(ControlFlag::enablesavestate, false);
    YControl::LoadWindowState(node);
    folderTree->SetFlag(ControlFlag::enablesavestate, true);
    // Puts the current preset found by the constructor above the saved selection. The pointer is
    // cleared before use so that it works once; at a later load it could point into a tree that
    // has been replaced.
    if (presetToSelect != nullptr) {
        YElement* preset = presetToSelect;
        presetToSelect = nullptr;
        SelectPreset(*preset);
    }
}

// ----- handlers of the window's own refresh ------------------------------------------------------------

void PresetsWindow::OnFolderSelected(ControlEventArgs&)
{
    Actualise();
}

void PresetsWindow::OnPresetSelected(ControlEventArgs&)
{
    // Must not call Actualise, which would delete the rows while one of them is being selected.
    UpdateInformationField();
}

void PresetsWindow::OnSearchChanged(ControlEventArgs&)
{
    Actualise();
}

void PresetsWindow::OnViewSwitch(EventArgument&)
{
    // Serves both the favourites and the sort switch. Their bools are bound to the items, so a
    // refill is all that is left to do.
    Actualise();
}

// ----- the manager's side -------------------------------------------------------------------------------

void YPresetManager::OpenPresetsWindow(YControl* opener, bool showModeless)
{
    // A second call works as a toggle: a visible window is closed and nothing more, while one that
    // is hidden or has no size is closed and opened anew. The visibility is read first because
    // closing deletes the window.
    if (presetsWindow != nullptr) {
        const bool shown =
            presetsWindow->GetSize().x != 0 && presetsWindow->GetSize().y != 0 && presetsWindow->IsShownInTree(true);
        ClosePresetsWindow();
        if (shown)
            return;
    }
    if (opener == nullptr)
        opener = window;
    if (GuiRootOf(opener) == nullptr)
        return;  // no GUI to show a window in
    // The member is set only after construction succeeds, so an exception leaves the manager
    // without a pointer to a half-built window.
    auto made = std::make_unique<PresetsWindow>(*this, opener);
    presetsWindow = made.release();
    const YControl* openerWindow = opener->GetWindow();
    // An opener in a modeless window makes this one modeless as well, even if the caller did not
    // ask for it.
    if (showModeless || (openerWindow != nullptr && openerWindow->TestFlag(ControlFlag::Modeless)))
        presetsWindow->ShowModeless();
    else
        presetsWindow->ShowWindow();
}

void YPresetManager::ClosePresetsWindow()
{
    PresetsWindow* closing = presetsWindow;
    // Cleared first, so code that runs while the window goes down finds none, and a nested call
    // returns at the null check.
    presetsWindow = nullptr;
    if (closing == nullptr)
        return;
    closing->DestroyNativeWindow();
    delete closing;
}
