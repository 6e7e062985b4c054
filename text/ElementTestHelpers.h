#pragma once
// Test helpers shared by the element-tree tests: trees written as short texts and read back the
// same way. Header only, for test programs.

#include <string>

#include "text/YElement.h"

namespace elementtest {

// Trees written as "a(b(c),c)": names of letters and digits, children in parentheses.
inline void BuildChildren(YElement& parent, const std::string& text, size_t& i)
{
    while (i < text.size() && text[i] != ')') {
        size_t start = i;
        while (i < text.size() && text[i] != '(' && text[i] != ')' && text[i] != ',')
            ++i;
        YElement* child = parent.AddChild(YString::FromLatin1(text.substr(start, i - start).c_str()));
        if (i < text.size() && text[i] == '(') {
            ++i;
            BuildChildren(*child, text, i);
            ++i;  // ')'
        }
        if (i < text.size() && text[i] == ',')
            ++i;
    }
}

inline void Build(YElement& root, const std::string& text)
{
    size_t i = text.find('(');
    root.name = YString::FromLatin1(text.substr(0, i).c_str());
    if (i != std::string::npos) {
        ++i;
        BuildChildren(root, text, i);
    }
}

inline std::string Describe(const YElement& e)
{
    std::string out = e.name.ToUTF8StdString();
    if (e.firstChild != nullptr) {
        out += '(';
        for (const YElement* c = e.firstChild; c != nullptr; c = c->nextSibling) {
            if (c != e.firstChild)
                out += ',';
            out += Describe(*c);
        }
        out += ')';
    }
    return out;
}

inline std::string Attributes(const YElement& e)
{
    std::string out;
    for (const AttributeNode* n = e.firstAttribute; n != nullptr; n = n->nextNode) {
        if (!out.empty())
            out += ' ';
        out += n->key.GetNameString().ToUTF8StdString() + "=" + n->value.ToText().ToUTF8StdString();
    }
    return out;
}

}  // namespace elementtest
