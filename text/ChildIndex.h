#pragma once
// An index of an element's children of one name by the value of one of their attributes, for
// finding many children by a text without walking the list each time: Find answers what
// YElement::FindSubItemWithAttribute answers for the same text (the first child of the name,
// compared without case, whose attribute compares equal: diacritics folded, case kept).
//
//     ChildAttributeIndex states(settings, "item", "name");
//     YElement* state = states.GetOrAdd(pluginName);   // appended and indexed when missing
//
// The index reads the children once, when it is made. Afterwards children may be added only
// through GetOrAdd, and no indexed child may be removed or have its attribute changed, or Find
// no longer answers as the search would. Unlike the search it leaves the children's attribute
// caches alone. Not synchronised, like the tree.

#include <string>
#include <unordered_map>

#include "core/YString.h"
#include "text/YElement.h"

class ChildAttributeIndex {
public:
    ChildAttributeIndex(YElement& parent, const YString& childName, const YKey& attributeName);

    // The first child whose attribute equals the text, or null.
    YElement* Find(const YString& value) const;
    // As Find; when none matches, appends a child with the name and the attribute.
    YElement* GetOrAdd(const YString& value);

private:
    YElement& parent;
    YString childName;
    YKey attributeName;
    std::unordered_map<std::u16string, YElement*> children;
};
