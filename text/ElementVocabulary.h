#pragma once
// Whether a loaded element file is one of this program's. A state file may carry another root
// name (an older version or a hand edit renamed it) and still be ours; a file of another program
// put in its place must not be absorbed into the tree that is saved over it. The test goes by the
// names this program writes into the file: the expected root name, or any element name (below the
// root) or attribute name (anywhere) of the file's vocabulary, ASCII case ignored.
//
//     const ElementVocabulary plugins{YString("QuarrioPluginsSettings"), {YString("item")}, {YKey("Installed")}};
//     if (IsForeignTree(loaded, plugins)) ...   // set the file aside as unreadable
//
// An empty root name in the vocabulary matches no root: only the other names count.

#include <vector>

#include "core/YShortString.h"
#include "core/YString.h"

class YElement;

struct ElementVocabulary {
    YString rootName;
    std::vector<YString> elementNames;
    std::vector<YKey> attributeNames;
};

// True when the tree's root is not named as the vocabulary's and no element or attribute of the
// tree bears one of its names. Walks the tree without recursion, so any depth is safe.
bool IsForeignTree(const YElement& tree, const ElementVocabulary& vocabulary);
