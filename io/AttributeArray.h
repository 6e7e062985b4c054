#pragma once
// The request parameters and response headers of YHttpClient (io/YHttpClient.h).

#include <cstdint>

#include "core/YString.h"
#include "text/YElement.h"
#include "text/YVariant.h"

// A growable array of attribute nodes (request parameters, response headers). The nodes come
// from AttributeNodePool and go back to it; names compare without regard to ASCII case; order
// is the order of appending and equal names may repeat.
class AttributeArray {
public:
    AttributeArray() = default;
    ~AttributeArray();
    AttributeArray(const AttributeArray&) = delete;
    AttributeArray& operator=(const AttributeArray&) = delete;

    // Appends a new node with copies of the name and the value.
    void Add(const YKey& name, const YVariant& value);
    void Add(const YString& name, const YVariant& value) { Add(YKey(name), value); }
    // Appends an unlinked node from AttributeNodePool; the array owns it from now on.
    void AppendNode(AttributeNode* node);

    int32_t GetCount() const { return count; }
    int32_t GetCapacity() const { return capacity; }
    AttributeNode* GetNode(int32_t index) const { return index >= 0 && index < count ? nodes[index] : nullptr; }
    // The first node of that name; null when there is none.
    AttributeNode* Find(const YKey& name) const;
    // The value of the first node of that name as text; empty when there is none.
    YString GetText(const YKey& name) const;

    // Empties the array. Unless keepObjects (the nodes are only detached), each node is
    // destroyed and returned to the pool; with freeStorage the pointer storage is freed and the
    // capacity becomes 0.
    void Clear(ClearMode mode);

private:
    AttributeNode** nodes = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
};
