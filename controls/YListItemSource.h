#pragma once
// YListItemSource: what a list control reads its rows from, by index; YListItemArray: the source
// over an array of item pointers, owning the items and the array or only pointing at them.
//
// Indices handed to GetItem must lie in [0, GetCount()): callers test them first. Move clamps
// both of its indices into the array. GUI thread only.
//
//     auto* items = new PtrArray<YListBoxItem>;
//     items->Add(new MyItem);
//     YListItemArray source(items, ListItemOwnership::Owned);  // deletes the items and the array

#include <cstdint>

#include "core/YArray.h"

class YListBoxItem;

class YListItemSource {
public:
    YListItemSource() = default;
    YListItemSource(const YListItemSource&) = delete;
    YListItemSource& operator=(const YListItemSource&) = delete;

    virtual ~YListItemSource() = default;
    // Called before the list measures its rows; nothing in the base.
    virtual void Prepare() {}
    virtual int32_t GetCount() = 0;
    // The item at a valid index.
    virtual YListBoxItem* GetItem(int32_t index) = 0;
    // The first index that holds the item, or -1.
    virtual int32_t IndexOf(const YListBoxItem* item) = 0;
    // The item's own answers (YListBoxItem::CanMove, CanDrag) for a valid index.
    virtual bool CanMove(int32_t index);
    virtual bool CanDrag(int32_t index);
    // Moves the item at `from` to `to` (both clamped); the index it now has.
    virtual int32_t Move(int32_t from, int32_t to) = 0;
};

enum class ListItemOwnership { Borrowed, Owned };

class YListItemArray : public YListItemSource {
public:
    // Owned: the source deletes every item and the array with itself.
    YListItemArray(PtrArray<YListBoxItem>* array, ListItemOwnership ownership);
    ~YListItemArray() override;

    int32_t GetCount() override { return items == nullptr ? 0 : items->GetCount(); }
    YListBoxItem* GetItem(int32_t index) override { return (*items)[index]; }
    int32_t IndexOf(const YListBoxItem* item) override { return items == nullptr ? -1 : items->IndexOf(item); }
    // The items between shift by one. On an empty source nothing moves and the answer is -1.
    int32_t Move(int32_t from, int32_t to) override;

    PtrArray<YListBoxItem>* items = nullptr;
    bool ownsItems = false;
};
