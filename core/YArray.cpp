#include "core/YArray.h"

#include "core/Paths.h"
#include "core/YException.h"

#include <memory>

namespace {

// Strings are relocated as raw bytes: no reference count changes.
inline void MoveStrings(YString* to, const YString* from, int32_t n)
{
    if (n > 0)
        std::memmove(static_cast<void*>(to), static_cast<const void*>(from), sizeof(YString) * size_t(n));
}

inline bool PointsInto(const YString* p, const YString* block, int32_t capacity)
{
    return block != nullptr && p >= block && p < block + capacity;
}

int CompareStringsNoCase(const YString& a, const YString& b)
{
    return a.CompareNoCase(b);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// YStringArray
// ---------------------------------------------------------------------------------------

YStringArray::YStringArray(const YStringArray& other)
{
    if (other.count == 0)
        return;
    SetCapacity(ArrayFittedCapacity(other.count));
    for (int32_t i = 0; i < other.count; ++i) {
        new (data + i) YString(other.data[i]);
        ++count;
    }
}

YStringArray::YStringArray(YStringArray&& other) noexcept
{
    ArrayTakeBlock(*this, other);
}

YStringArray& YStringArray::operator=(const YStringArray& other)
{
    if (this == &other)
        return *this;
    for (int32_t i = 0; i < count; ++i)
        data[i].~YString();
    count = 0;
    int32_t refitted = ArrayRefittedCapacity(capacity, ArrayFittedCapacity(other.count), other.count);
    if (refitted != capacity)
        SetCapacity(refitted);
    for (int32_t i = 0; i < other.count; ++i) {
        new (data + i) YString(other.data[i]);
        ++count;
    }
    return *this;
}

YStringArray& YStringArray::operator=(YStringArray&& other) noexcept
{
    if (this != &other) {
        Free();
        ArrayTakeBlock(*this, other);
    }
    return *this;
}

YStringArray::~YStringArray()
{
    Free();
}

void YStringArray::SetCapacity(int32_t newCapacity)
{
    // Strings move bitwise (see the header), so the block may be reallocated.
    ArraySetHeapCapacity(*this, newCapacity);
}

void YStringArray::GrowForOneMore()
{
    if (count == capacity)
        SetCapacity(ArrayGrownCapacity(count));
}

int32_t YStringArray::Add(const YString& text)
{
    if (count == capacity && PointsInto(&text, data, capacity)) {
        // The text is one of our own elements and would move with the block.
        YString copy(text);
        GrowForOneMore();
        new (data + count) YString(std::move(copy));
        return count++;
    }
    GrowForOneMore();
    new (data + count) YString(text);
    return count++;
}

int32_t YStringArray::InsertAt(int32_t index, const YString& text)
{
    if (index < 0)
        index = 0;
    if (index > count)
        index = count;
    if (PointsInto(&text, data, capacity)) {
        // One of our own elements: it may move while the array grows or the tail shifts.
        YString copy(text);
        GrowForOneMore();
        MoveStrings(data + index + 1, data + index, count - index);
        new (data + index) YString(std::move(copy));
    } else {
        GrowForOneMore();
        MoveStrings(data + index + 1, data + index, count - index);
        new (data + index) YString(text);
    }
    ++count;
    return index;
}

void YStringArray::RemoveAt(int32_t index, bool keep, bool shrink)
{
    if (index < 0 || index >= count)
        return;
    if (!keep)
        data[index].~YString();
    MoveStrings(data + index, data + index + 1, count - index - 1);
    --count;
    if (shrink)
        SetCapacity(ArrayShrunkCapacity(capacity, count));
}

void YStringArray::Free()
{
    for (int32_t i = 0; i < count; ++i)
        data[i].~YString();
    std::free(data);
    data = nullptr;
    capacity = 0;
    count = 0;
}

void YStringArray::Sort()
{
    SortWith(CompareStringsNoCase);
}

void YStringArray::SortWith(YStringCompareFunction compare)
{
    if (count < 2 || compare == nullptr)
        return;
    constexpr int32_t kStackLimit = 1600;
    // Raw scratch for bitwise-relocated strings: no constructor or destructor ever runs on it.
    std::unique_ptr<unsigned char[]> heapScratch;
    YString* scratch;
    if (count < kStackLimit) {
        scratch = static_cast<YString*>(__builtin_alloca(sizeof(YString) * size_t(count)));
    } else {
        heapScratch.reset(new unsigned char[sizeof(YString) * size_t(count)]);
        scratch = reinterpret_cast<YString*>(heapScratch.get());
    }
    // The array keeps its own block; on equal elements the left run goes first.
    ArrayMergeSort(
        data, scratch, count, [compare](const YString& a, const YString& b) { return compare(a, b) > 0; }, MoveStrings);
}

bool YStringArray::AddUnique(const YString& text)
{
    if (FindSortedNoCase(0, count - 1, *this, text) >= 0)
        return true;
    InsertSorted(text);
    return false;
}

int32_t YStringArray::InsertSorted(const YString& text)
{
    if (count <= 7) {
        for (int32_t i = 0; i < count; ++i)
            if (data[i].CompareNoCase(text) >= 0)
                return InsertAt(i, text);
        return InsertAt(count, text);
    }
    if (data[count - 1].CompareNoCase(text) <= 0)
        return InsertAt(count, text);
    if (data[0].CompareNoCase(text) >= 0)
        return InsertAt(0, text);
    // data[low] is below the text, data[high] above it.
    int32_t low = 0;
    int32_t high = count - 1;
    while (high - low > 1) {
        int32_t mid = low + (high - low) / 2;
        int c = data[mid].CompareNoCase(text);
        if (c == 0)
            return InsertAt(mid, text);
        if (c < 0)
            low = mid;
        else
            high = mid;
    }
    return InsertAt(high, text);
}

int32_t YStringArray::FindSortedNoCase(int32_t first, int32_t last, const YStringArray& array, const YString& text)
{
    if (first < 0)
        first = 0;
    if (last > array.count - 1)
        last = array.count - 1;
    while (first <= last) {
        int32_t mid = first + (last - first) / 2;
        int c = array.data[mid].CompareNoCase(text);
        if (c == 0)
            return mid;
        if (c < 0)
            first = mid + 1;
        else
            last = mid - 1;
    }
    return -1;
}

YString YStringArray::Join(const YStringArray& array, const YString& separator)
{
    if (array.count == 0)
        return YString();
    if (array.count == 1)
        return array.data[0];
    YString result;
    {
        TextAppender appender(result);
        for (int32_t i = 0; i < array.count; ++i) {
            if (i > 0)
                appender.Put(separator);
            appender.Put(array.data[i]);
        }
    }
    return result;
}

void YString::SplitToArray(char16_t separator, YStringArray& target, const YString& filler) const
{
    const int32_t n = length;
    if (n == 0)
        return;
    // Collect the pieces first: the target may be the array that holds this very text.
    YStringArray pieces;
    int32_t start = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (CharAt(i) != separator)
            continue;
        if (i == start)
            pieces.Add(filler);
        else
            pieces.Add(Mid(start, i - start));
        start = i + 1;
    }
    if (start < n)
        pieces.Add(Mid(start, n - start));
    if (target.count == 0 && target.capacity == 0) {
        target = std::move(pieces);
        return;
    }
    for (int32_t i = 0; i < pieces.count; ++i)
        target.Add(pieces.data[i]);
}

// ---------------------------------------------------------------------------------------
// Named string lists
// ---------------------------------------------------------------------------------------

NamedStringList::NamedStringList(const YString& listName, const YString& itemsText) : name(listName)
{
    if (!itemsText.IsEmpty()) {
        itemsText.SplitToArray(u';', items, YString());
        items.Sort();
    }
}

NamedStringLists::~NamedStringLists()
{
    Clear({});
}

void NamedStringLists::Add(const YString& name, const YString& itemsText)
{
    std::unique_ptr<NamedStringList> list(new NamedStringList(name, itemsText));
    if (count == capacity) {
        int32_t c = ArrayGrownCapacity(count);
        data = static_cast<NamedStringList**>(ArrayReallocate(data, sizeof(NamedStringList*) * size_t(c)));
        capacity = c;
    }
    data[count++] = list.release();
}

const NamedStringList* NamedStringLists::FindContaining(const YString& text) const
{
    for (int32_t i = 0; i < count; ++i) {
        const NamedStringList* list = data[i];
        if (list->items.count == 0)
            return list;
        if (YStringArray::FindSortedNoCase(0, list->items.count - 1, list->items, text) >= 0)
            return list;
    }
    return nullptr;
}

bool NamedStringLists::ContainsExtensionOf(const YString& path) const
{
    return FindContaining(GetFileExtension(path)) != nullptr;
}

void NamedStringLists::Clear(ClearMode mode)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!mode.keepObjects)
            delete data[i];
        data[i] = nullptr;
    }
    count = 0;
    if (mode.freeStorage) {
        std::free(data);
        data = nullptr;
        capacity = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Fixed hash sets
// ---------------------------------------------------------------------------------------

namespace FixedHashSetOps {

int32_t StartSlot(uint32_t key, int32_t slotCount)
{
    uint32_t x = key ^ (key >> 8) ^ (key >> 16) ^ (key >> 24);
    return int32_t(x & uint32_t(slotCount - 1));
}

namespace {

void DeleteOwned(HashSetSlot& slot)
{
    if (slot.kind == 2 && slot.owned != 0 && slot.pointer != nullptr)
        delete static_cast<YOwnedObject*>(slot.pointer);
    slot.pointer = nullptr;
    slot.owned = 0;
}

}  // namespace

HashSetSlot* Find(HashSetSlot* slots, int32_t slotCount, uint32_t key)
{
    if (key == HashSetFreeKey)
        return nullptr;
    int32_t start = StartSlot(key, slotCount);
    for (int32_t i = 0; i < slotCount; ++i) {
        HashSetSlot& slot = slots[(start + i) & (slotCount - 1)];
        if (slot.key == key)
            return &slot;
    }
    return nullptr;
}

void Insert(HashSetSlot* slots, int32_t slotCount, uint32_t key, HashSetValue& value)
{
    if (key == HashSetFreeKey)
        ThrowException("The key -1 marks a free slot of a hash set and cannot be stored.");
    // A second value under the same key replaces the first, so a lookup by key always finds
    // the value stored last.
    HashSetSlot* target = Find(slots, slotCount, key);
    if (target == nullptr) {
        int32_t start = StartSlot(key, slotCount);
        for (int32_t i = 0; i < slotCount; ++i) {
            HashSetSlot& slot = slots[(start + i) & (slotCount - 1)];
            if (slot.key == HashSetFreeKey) {
                target = &slot;
                break;
            }
        }
    }
    if (target == nullptr)
        ThrowException("The hash set is full.");
    if (target->pointer != value.pointer)
        DeleteOwned(*target);
    target->key = key;
    target->kind = value.kind;
    target->pointer = value.pointer;
    target->owned = value.owned;
    value.owned = 0;
}

bool Remove(HashSetSlot* slots, int32_t slotCount, uint32_t key)
{
    HashSetSlot* slot = Find(slots, slotCount, key);
    if (slot == nullptr)
        return false;
    DeleteOwned(*slot);
    slot->key = HashSetFreeKey;
    slot->kind = 0;
    return true;
}

void Clear(HashSetSlot* slots, int32_t slotCount)
{
    for (int32_t i = 0; i < slotCount; ++i) {
        DeleteOwned(slots[i]);
        slots[i].key = HashSetFreeKey;
        slots[i].kind = 0;
    }
}

}  // namespace FixedHashSetOps
