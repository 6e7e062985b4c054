/*
 * Tests the root by its name and attributes, then the elements below it by theirs, and stops at
 * the first name that belongs to the vocabulary.
 */
#include "text/ElementVocabulary.h"

#include "text/YElement.h"

namespace {

bool HoldsKnownAttribute(const YElement& element, const ElementVocabulary& vocabulary)
{
    for (const AttributeNode* node = element.firstAttribute; node != nullptr; node = node->nextNode)
        for (const YKey& key : vocabulary.attributeNames)
            if (node->key == key)
                return true;
    return false;
}

bool IsKnownElement(const YElement& element, const ElementVocabulary& vocabulary)
{
    for (const YString& name : vocabulary.elementNames)
        if (element.IsNamed(name))
            return true;
    return false;
}

}  // namespace

bool IsForeignTree(const YElement& tree, const ElementVocabulary& vocabulary)
{
    if (!vocabulary.rootName.IsEmpty() && tree.IsNamed(vocabulary.rootName))
        return false;
    if (HoldsKnownAttribute(tree, vocabulary))
        return false;
    // Starts with the root's children, not the root: a root named item, where item is one of the
    // element names, does not count as known by that name.
    std::vector<const YElement*> pending;
    for (const YElement* child = tree.firstChild; child != nullptr; child = child->nextSibling)
        pending.push_back(child);
    // The last child added is tested first. The order does not affect the answer, since a single
    // hit anywhere decides it.
    while (!pending.empty()) {
        const YElement* element = pending.back();
        pending.pop_back();
        if (IsKnownElement(*element, vocabulary) || HoldsKnownAttribute(*element, vocabulary))
            return false;
        for (const YElement* child = element->firstChild; child != nullptr; child = child->nextSibling)
            pending.push_back(child);
    }
    return true;
}
