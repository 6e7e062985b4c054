#include "text/ChildIndex.h"

#include "core/CharFold.h"

namespace {

// The key of YVariant::Compare against a text: a text value is compared by its own characters,
// any other kind by its text (ToText), both with diacritics folded and case kept.
std::u16string TextKey(const YVariant& value)
{
    const auto key = [](const auto* p, int32_t n) { return AccentFoldedKey(p, n); };
    if (value.IsText())
        return value.GetText().Visit(key);
    return value.ToText().Visit(key);
}

}  // namespace

ChildAttributeIndex::ChildAttributeIndex(YElement& parent, const YString& childName, const YKey& attributeName)
    : parent(parent), childName(childName), attributeName(attributeName)
{
    for (YElement* child = parent.firstChild; child != nullptr; child = child->nextSibling) {
        if (!child->name.EqualsNoCase(childName))
            continue;
        if (const AttributeNode* attribute = child->FindAttribute(attributeName); attribute != nullptr)
            children.emplace(TextKey(attribute->value), child);  // the first one stays
    }
}

YElement* ChildAttributeIndex::Find(const YString& value) const
{
    const auto found = children.find(TextKey(YVariant(value)));
    return found != children.end() ? found->second : nullptr;
}

YElement* ChildAttributeIndex::GetOrAdd(const YString& value)
{
    const YVariant wanted(value);
    std::u16string key = TextKey(wanted);
    if (const auto found = children.find(key); found != children.end())
        return found->second;
    YElement* child = parent.AddChild(childName);
    child->SetAttribute(attributeName, wanted);
    children.emplace(std::move(key), child);
    return child;
}
