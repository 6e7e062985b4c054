// Old-folder marking and small utilities of the installation's file operations.

#include "app/engine/FileOperationUtilities.h"

#include <cstdint>

#include "app/catalog/PluginFolders.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "io/ProgressControls.h"
#include "text/YElement.h"

// The result is written and counted on every call, so calling it twice for one destination counts
// a mark twice.
void OldFolderCheck::MarkDestination(YElement& element, const YElement* other, const YString& path)
{
    bool mark = false;
    if (!path.IsEmpty()) {
        // A null other, a missing "enabled" and a value that reads as 0 all end in the default
        // answer.
        const AttributeNode* enabled = other != nullptr ? other->FindAttribute("enabled") : nullptr;
        if (enabled != nullptr && enabled->value.ToInt64() != 0) {
            const YString otherPath = other->GetAttributeText("currentpath");
            // The disk comparison lets a link and its target count as one folder, which the text
            // comparison cannot see.
            const bool same = sameFolderOnDisk ? IsSameFolder(otherPath, path) : IsSamePath(otherPath, path);
            mark = !same;
        } else {
            mark = defaultAnswer;
        }
    }
    // Written for false as well, so that a mark left from before is cleared.
    element.SetAttribute("enabled", mark);
    if (mark) {
        WriteToLog(YString("  Plugins to remove from the old folder ") + path);
        markedCount += 1;
    }
}

bool IsRelativeOperationPath(const YString& path)
{
    // '^' marks a path below the preset folder; what follows must stay below it like any other.
    if (!path.IsEmpty() && path[0] == u'^')
        return IsSafeRelativePath(path.Mid(1, path.Length() - 1));
    return IsSafeRelativePath(path);
}

void SetStage(ProgressControls* display, const YString& text, double minimum, double maximum, double value, bool force,
              int32_t stage)
{
    if (display == nullptr)
        return;
    if (display->HasLabel())
        display->SetTimedCaption(text, force);
    if (display->HasWindow())
        display->SetStage(text, minimum, maximum, value, stage, force);
    if (display->HasBar()) {
        // The range goes first, so that the value is set against the new range and not the
        // previous one.
        display->SetBarRange(minimum, maximum);
        display->SetBarValue(value, force);
    }
}

YStringArray StringArrayFromVector(std::span<const YString> strings)
{
    YStringArray array;
    for (const YString& text : strings)
        array.Add(text);
    return array;
}

void AddAll(YStringArray& array, const YStringArray& other)
{
    // Adding to the array while walking it would change what is being walked, so the strings come
    // from a copy. The inner call gets two different arrays and cannot recurse again.
    if (&array == &other) {
        const YStringArray copy(other);
        AddAll(array, copy);
        return;
    }
    // Summed in 64 bits, since two int32_t counts can together exceed INT32_MAX.
    const int64_t total = static_cast<int64_t>(array.GetCount()) + other.GetCount();
    if (array.capacity < total) {
        int64_t capacity = total;
        // Doubling from 1 stops at the first power of two that holds the sum: 2 + 3 = 5 gives 1,
        // 2, 4, 8.
        if (total > 2) {
            capacity = 1;
            while (capacity < total)
                capacity <<= 1;
        }
        // A sum above 2^30 rounds up to 2^31, one more than an int32_t holds, so the exact sum is
        // used instead.
        if (capacity > INT32_MAX)
            capacity = total;
        array.SetCapacity(static_cast<int32_t>(capacity));
    }
    for (const YString& text : other)
        array.Add(text);
}
