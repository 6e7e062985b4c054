/*
 * Keeps owned attribute nodes in a plain pointer array that grows by doubling. Slots from count up
 * to capacity are kept null, which both AppendNode and Clear rely on and restore.
 */
#include "io/AttributeArray.h"

#include <cstdlib>
#include <limits>
#include <new>

AttributeArray::~AttributeArray()
{
    Clear({});
}

void AttributeArray::AppendNode(AttributeNode* node)
{
    if (count >= capacity) {
        // The smallest power of two above the count.
        int64_t newCapacity = 1;
        while (newCapacity <= count)
            newCapacity *= 2;
        // The largest capacity allowed is 2^29 slots. The array already owns the node here, so it
        // is deleted before either throw and the caller must not free it.
        if (newCapacity > std::numeric_limits<int32_t>::max() / 2) {
            AttributeNode::Delete(node);
            throw std::bad_alloc();
        }
        // The result goes into a separate pointer because a failed realloc leaves the old block
        // valid and still owned by nodes.
        auto** grown = static_cast<AttributeNode**>(
            std::realloc(nodes, static_cast<size_t>(newCapacity) * sizeof(AttributeNode*)));
        if (!grown) {
            AttributeNode::Delete(node);
            throw std::bad_alloc();
        }
        nodes = grown;
        for (int64_t i = capacity; i < newCapacity; ++i)
            nodes[i] = nullptr;
        capacity = static_cast<int32_t>(newCapacity);
    }
    nodes[count++] = node;
}

void AttributeArray::Add(const YKey& name, const YVariant& value)
{
    AppendNode(AttributeNode::New(name, value));
}

AttributeNode* AttributeArray::Find(const YKey& name) const
{
    for (int32_t i = 0; i < count; ++i)
        if (nodes[i] && nodes[i]->key == name)
            return nodes[i];
    return nullptr;
}

YString AttributeArray::GetText(const YKey& name) const
{
    AttributeNode* node = Find(name);
    return node ? node->value.ToText() : YString();
}

void AttributeArray::Clear(ClearMode mode)
{
    if (nodes) {
        // Runs over the whole capacity, so kept storage is entirely null afterwards.
        for (int32_t i = 0; i < capacity; ++i) {
            if (nodes[i] && !mode.keepObjects)
                AttributeNode::Delete(nodes[i]);
            nodes[i] = nullptr;
        }
        if (mode.freeStorage) {
            std::free(nodes);
            nodes = nullptr;
            capacity = 0;
        }
    }
    count = 0;
}
