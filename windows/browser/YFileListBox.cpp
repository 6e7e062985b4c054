/*
 * Fills a list box with the entries of one folder and lets the user delete or rename the selected
 * file. SetFolder is the entry point: it stores the folder and the borrowed file types, replaces
 * the items, sorts them and refreshes the list. Each item carries its whole file name and a
 * separate shown text; paths are built from the name, sorting uses the shown text. Delete and
 * rename take the path before their dialog opens and look the item up again afterwards, because
 * the dialog runs its own message loop in which the list may be refilled.
 */
#include "windows/browser/YFileListBox.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "controls/YFileListItem.h"
#include "controls/YLayout.h"
#include "controls/YListItemSource.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "core/FolderList.h"
#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "graphics/text/StmlDocument.h"
#include "text/XmlEscape.h"
#include "windows/browser/DirectoryNode.h"
#include "windows/browser/PathIcons.h"
#include "windows/dialogs/EditDialogs.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

// The cast is unchecked: SetFolder fills the list with YFileListItem objects alone, and whoever
// calls SortFileListBoxItems must pass such items too.
YFileListItem* AsFileItem(YListBoxItem* item)
{
    return static_cast<YFileListItem*>(item);
}

// Files before folders, then the display texts in natural order.
int CompareEntries(YListBoxItem* first, YListBoxItem* second)
{
    YFileListItem* a = AsFileItem(first);
    YFileListItem* b = AsFileItem(second);
    // The kind decides before any text is looked at, so a folder "a" still comes after a file "z".
    if (a->IsFolder() != b->IsFolder())
        return a->IsFolder() ? 1 : -1;
    return CompareNaturalStrings(a->displayText, b->displayText);
}

// Bottom-up merge of runs 1, 2, 4 ... between the items and the scratch array. A right head
// goes first only when strictly smaller, so equal names keep their order. The listing comes
// sorted by name, mostly the shown order already: a pair of runs already in order is copied
// after one comparison.
void MergeSort(YListBoxItem** items, YListBoxItem** scratch, int32_t count)
{
    // The two arrays swap roles after each pass. With 5 items the widths are 1, 2 and 4, so three
    // passes leave the result in the scratch array.
    YListBoxItem** from = items;
    YListBoxItem** to = scratch;
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t left = 0; left < count; left += 2 * width) {
            // Both bounds are cut at count. With 5 items, width 2 and left 4, middle and end are
            // both 5: a lone run without a partner.
            const int32_t middle = std::min(left + width, count);
            const int32_t end = std::min(left + 2 * width, count);
            // The test for a lone run has to stand first, since from[middle] would then lie past
            // the last item.
            if (middle == end || CompareEntries(from[middle], from[middle - 1]) >= 0) {
                std::copy(from + left, from + end, to + left);
                continue;
            }
            int32_t i = left;
            int32_t j = middle;
            int32_t k = left;
            while (i < middle && j < end)
                to[k++] = CompareEntries(from[j], from[i]) < 0 ? from[j++] : from[i++];
            // One of the two runs is used up here, so one of these copies moves nothing and the
            // other appends the rest, which is already sorted.
            k = int32_t(std::copy(from + i, from + middle, to + k) - to);
            std::copy(from + j, from + end, to + k);
        }
        std::swap(from, to);
    }
    // An odd number of passes ends in the scratch array, so the result is copied back to where the
    // caller expects it.
    if (from != items)
        std::copy(from, from + count, items);
}

// The array has its full size for every count: 25600 pointers, or 204800 bytes where a pointer
// takes 8. The count must not exceed the limit, which the caller checks.
void SortOnStack(YListBoxItem** items, int32_t count)
{
    YListBoxItem* scratch[FileListStackSortLimit];
    MergeSort(items, scratch, count);
}

void ShowError(YControl& parent, const YString& message)
{
    ShowErrorBox(parent, MakeTextPainter(message, TextLayout::SingleLineVCenter), YString());
}

}  // namespace

void SortFileListBoxItems(PtrArray<YListBoxItem>& items)
{
    // Lists of 0 or 1 items leave here, which also keeps items[0] below from being read in an
    // empty array.
    const int32_t count = items.GetCount();
    if (count < 2)
        return;
    YListBoxItem** data = &items[0];
    if (count < FileListStackSortLimit) {
        SortOnStack(data, count);
        return;
    }
    // Exactly 25600 items already take this path, because the stack is used only below the limit.
    // Only pointers move in either case, so an item keeps its address through a sort.
    std::vector<YListBoxItem*> scratch(size_t(count), nullptr);
    MergeSort(data, scratch.data(), count);
}

YFileListBox::YFileListBox(YControl* parent, const YString& id, Options options)
    : YListBox(parent, id), showFolders(options.showFolders), showIcons(options.showIcons)
{
    // The array is reached both through this pointer and through the item source, which is made
    // its owner. It must stay the same object for the life of the list; refilling changes only its
    // content.
    items = new PtrArray<YListBoxItem>;
    itemSource = new YListItemArray(items, ListItemOwnership::Owned);
    listBoxFlags |= OwnsItemSource | ComputeColumnCount;
    // Raises low rows only: a height of 17 becomes 18, while 18 or 24 stays.
    if (showIcons && itemHeight <= IconItemHeight - 1)
        SetItemHeight(IconItemHeight);
}

YFileListBox::~YFileListBox() = default;

void YFileListBox::SetFolder(const YString& newFolder, const NamedStringLists* newFilters)
{
    // A caller may pass the result of GetFolder to list again, and then the argument is the member
    // itself.
    if (&newFolder != &folder)
        folder = newFolder;
    // Must be set before the listing and before TotalExtensionCount, which both read the member.
    filters = newFilters;
    DeleteItems();
    if (showFolders) {
        YStringArray names;
        // No file types are passed here, so they narrow the files but not the subfolders.
        YFile::GetFileList(FileListScope{.folders = true, .files = false, .recurse = false}, folder, folder, names);
        for (int32_t i = 0; i < names.GetCount(); ++i) {
            auto* item = new YFileListItem;
            item->name = names[i];
            item->displayText = names[i];
            item->entryFlags = YFileListItem::FolderEntry;
            item->iconSource = GetPathIcon(JoinPath(folder, names[i]));
            items->Add(item);
        }
    }
    YStringArray names;
    YFile::GetFileList(FileListScope{.folders = false, .files = true, .recurse = false}, folder, folder, names,
                       filters);
    // With the single extension "xml" the file "a.xml" is shown as "a"; with "xml;xsd" the total
    // is 2 and it stays "a.xml".
    const bool dropExtension = filters != nullptr && TotalExtensionCount() == 1;
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        auto* item = new YFileListItem;
        // The name keeps the extension even where the shown text drops it, since the path is built
        // from it.
        item->name = names[i];
        item->displayText = dropExtension ? GetFileBaseName(names[i]) : names[i];
        // The listing has just found a file: its icon is the one of its extension's kind, which
        // GetPathIcon would give after asking the file system once more.
        if (showIcons)
            item->iconSource = GetFileIcon(names[i]);
        items->Add(item);
    }
    // Folders were added first; the sort moves them behind the files. It compares the shown texts,
    // so these must be set by now.
    SortFileListBoxItems(*items);
    Actualise();
}

YString YFileListBox::GetSelectedFilePath()
{
    // GetFileItem turns an index outside the list into null, so an empty list or no selection ends
    // in the empty path.
    YFileListItem* item = GetFileItem(GetCurrentIndex());
    if (item == nullptr || item->IsFolder())
        return YString();
    return JoinPath(folder, item->name);
}

YString YFileListBox::GetDisplayText(const YFileListItem& item) const
{
    if (!item.IsFolder() && TotalExtensionCount() == 1)
        return GetFileBaseName(item.name);
    return item.name;
}

YFileListItem* YFileListBox::GetFileItem(int32_t index)
{
    if (index < 0 || index >= items->GetCount())
        return nullptr;
    return AsFileItem((*items)[index]);
}

int32_t YFileListBox::FindByName(const YString& name)
{
    // Paths are case-sensitive: an exact match wins over one that differs only in case.
    for (int32_t i = 0; i < items->GetCount(); ++i) {
        if (AsFileItem((*items)[i])->name == name)
            return i;
    }
    for (int32_t i = 0; i < items->GetCount(); ++i) {
        if ((*items)[i]->CompareText(name) == 0)
            return i;
    }
    return -1;
}

bool YFileListBox::OnDeleteKey()
{
    DeleteSelected();
    return true;
}

void YFileListBox::DeleteSelected()
{
    // Taken before the question, so the file deleted is the one that was asked about, even if the
    // selection changes meanwhile.
    const YString path = GetSelectedFilePath();
    if (path.IsEmpty())
        return;
    YFileListItem* item = GetFileItem(GetCurrentIndex());
    // The name goes into mark-up: its '<' and '&' stay text.
    auto document = std::make_unique<YStmlDocument>();
    document->SetText(FormatText("Are you sure you want to delete the file?<p><p singleline=1><cred>{0}</cred>",
                                 EscapeXmlText(item->displayText)));
    if (!ShowQuestionBox(*this, MakeDocumentPainter(std::move(document)), BoxDefault::No, YString(),
                         CloseWhenInactive::No))
        return;
    try {
        // Throws on failure, which skips the removal below and so keeps the row.
        YFile::Delete(path);
        // The box ran a loop: the item is looked up again rather than trusted by its index.
        const int32_t index = items->IndexOf(item);
        if (index >= 0) {
            items->RemoveAt(index);
            delete item;
        }
    } catch (const YException& e) {
        ShowError(*this, e.message);
    }
    Actualise();
}

void YFileListBox::RenameSelected()
{
    const YString path = GetSelectedFilePath();
    if (path.IsEmpty())
        return;
    YFileListItem* item = GetFileItem(GetCurrentIndex());
    // Serves both ways: the dialog starts with the shown name and leaves the typed one here.
    YString text = item->displayText;
    const YString prompt = FormatText("Rename file \"{0}\" to", text);
    if (!ShowEditDialog(*this, prompt, text, WithCancel::Yes, nullptr, PasswordField::No))
        return;
    // Trimming comes before the check, so a name of blanks only is checked, and reported, as an
    // empty one.
    text.Trim();
    // A name with a separator or a ".." step would move the file elsewhere.
    if (!IsValidDirectoryName(text)) {
        ShowError(*this, FormatText("\"{0}\" is not a valid file name.", text));
        return;
    }
    // The same condition that hid the extension. Types without extensions are skipped until the
    // single one is found: "c" becomes "c.xml".
    if (filters != nullptr && TotalExtensionCount() == 1) {
        for (int32_t i = 0; i < filters->GetCount(); ++i) {
            const YStringArray& extensions = (*filters)[i]->items;
            if (extensions.GetCount() > 0) {
                text = text + YString(".") + extensions[0];
                break;
            }
        }
    }
    try {
        // The folder comes from the path taken before the dialog, not from the member, which
        // SetFolder may have changed since.
        YFile::Rename(path, JoinPath(GetFolderPart(path), text), true);
    } catch (const YException& e) {
        ShowError(*this, e.message);
        return;
    }
    // Compares addresses only, without touching the item, which may be gone if the list was
    // refilled. The file has its new name by then; just the row update is dropped.
    if (items->IndexOf(item) < 0)
        return;
    // Set first, because GetDisplayText derives the shown text from it.
    item->name = text;
    item->displayText = GetDisplayText(*item);
    // The new name may move the row, so the selection has to follow: renaming "a" to "c" beside
    // "b" takes it from row 0 to row 1.
    SortFileListBoxItems(*items);
    const int32_t index = FindByName(text);
    if (index >= 0)
        SelectItem(index, false);
    Actualise();
}

void YFileListBox::AddRenameDeleteButtons(YLayout* layout, bool flat)
{
    if (layout == nullptr) {
        // The row stands under the list's frame, which holds the rows and their scroll bar.
        layout = new YSideLayout(this, SideBottom);
        layout->outsideFrame = true;
    }
    // The list is the parent of both buttons even when the caller supplies the layout, which only
    // places them.
    auto* rename =
        new YButton(this, YString("rename"), MakeTextPainter(YString("Rename"), TextLayout::SingleLineCentered));
    rename->ClickEvent.Connect(this, &YFileListBox::OnRenameClicked);
    auto* remove =
        new YButton(this, YString("delete"), MakeTextPainter(YString("Delete"), TextLayout::SingleLineCentered));
    remove->ClickEvent.Connect(this, &YFileListBox::OnDeleteClicked);
    for (YButton* button : {rename, remove}) {
        button->SetShowBackground(!flat);
        layout->AddControl(button);
    }
}

void YFileListBox::OnRenameClicked(ControlEventArgs&)
{
    RenameSelected();
}

void YFileListBox::OnDeleteClicked(ControlEventArgs&)
{
    DeleteSelected();
}

int32_t YFileListBox::TotalExtensionCount() const
{
    // Extensions are counted, not types: "xml;xsd" together with a type that has none gives 2.
    if (filters == nullptr)
        return 0;
    int32_t total = 0;
    for (int32_t i = 0; i < filters->GetCount(); ++i)
        total += (*filters)[i]->items.GetCount();
    return total;
}

void YFileListBox::DeleteItems()
{
    // The items are freed here one by one; the array is then emptied but kept, since the item
    // source refers to it.
    for (int32_t i = 0; i < items->GetCount(); ++i)
        delete (*items)[i];
    items->Clear(false);
}
