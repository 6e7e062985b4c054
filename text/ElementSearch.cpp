#include "text/ElementSearch.h"

#include <vector>

#include "core/YFileStream.h"
#include "text/Base64.h"
#include "text/FrameworkRandom.h"
#include "text/SearchFilter.h"

// --- child iterators -------------------------------------------------------------------------------

YElement* ChildPosition::Step() noexcept
{
    if (firstStep != 0)
        firstStep = 0;
    else if (current != nullptr)
        current = current->nextSibling;
    return current;
}

void ChildIterator::Begin(const YElement& parent, bool stayOnFirst) noexcept
{
    link = &parent.firstChild;
    current = parent.firstChild;
    firstStep = stayOnFirst ? 1 : 0;
}

void NamedChildIterator::Begin(const YElement& parent, const YString& childName)
{
    link = &parent.firstChild;
    current = parent.firstChild;
    firstStep = 1;
    name = childName;
}

bool NamedChildIterator::Next() noexcept
{
    for (;;) {
        if (Step() == nullptr)
            return false;
        if (current->name.EqualsNoCase(name))
            return true;
    }
}

void PrefixChildIterator::Begin(const YElement& parent, const YString& namePrefix)
{
    link = &parent.firstChild;
    current = parent.firstChild;
    firstStep = 1;
    prefix = namePrefix;
}

bool PrefixChildIterator::Next() noexcept
{
    const int32_t length = prefix.Length();
    for (;;) {
        if (Step() == nullptr)
            return false;
        // As many characters as the prefix has; a shorter name differs at its terminating zero.
        if (current->name.Length() >= length && current->name.CompareNoCase(0, prefix, 0, length) == 0)
            return true;
    }
}

// --- tree iterator ---------------------------------------------------------------------------------

void TreeIterator::PushFrame(const YElement& parent)
{
    ChildPosition frame;
    frame.link = &parent.firstChild;
    frame.current = parent.firstChild;
    frame.firstStep = 1;
    frames.push_back(frame);
}

void TreeIterator::Begin(const YElement& start)
{
    Reset();
    firstStep = 1;
    PushFrame(start);
    current = const_cast<YElement*>(&start);
}

bool TreeIterator::Next()
{
    if (firstStep != 0) {
        firstStep = 0;
        return current != nullptr;
    }
    for (;;) {
        if (frames.empty()) {
            current = nullptr;
            return false;
        }
        if (frames.back().Step() != nullptr)
            break;
        frames.pop_back();
    }
    current = frames.back().current;
    if (current->firstChild != nullptr)
        PushFrame(*current);
    return true;
}

void TreeIterator::Reset() noexcept
{
    frames.clear();
    frames.shrink_to_fit();
}

// --- collecting and counting -----------------------------------------------------------------------

void YElement::CollectDescendants(const YString& childName, YPointerArray& found) const
{
    VisitDescendants(*this, [&](const YElement& element) {
        if (element.name.EqualsNoCase(childName))
            found.Add(const_cast<YElement*>(&element));
    });
}

uint32_t YElement::CountMatching(const YString& elementName, const YKey& firstAttribute, const YKey& secondAttribute,
                                 const SearchFilter& filter) const
{
    uint32_t count = 0;
    VisitDescendants(*this, [&](const YElement& element) {
        if (!element.name.EqualsNoCase(elementName))
            return;
        YString text = element.GetAttributeText(firstAttribute);
        text.AppendChar(u' ');
        text.Append(element.GetAttributeText(secondAttribute));
        if (filter.Matches(text))
            ++count;
    });
    return count;
}

void YElement::SortChildrenByAttribute(const YKey& attributeName)
{
    const YKey key(attributeName.GetName());
    ChildList::SortByAttribute(*this, key);
}

void YElement::SortChildrenByName()
{
    ChildList::SortByName(*this);
}

// --- random merge ----------------------------------------------------------------------------------

namespace {

// One level of the merge: the pair being merged and the walk over the target's children.
struct MergeFrame {
    YElement* target;
    YElement* source;
    YElement* child;         // the target child the walk is at, or null when the walk is done
    YElement* pendingMatch;  // the source child merged into `child` one level down
};

// The end of a level: the source's remaining children (without their children) and its
// attributes, each on a draw.
void FinishMergeLevel(YElement& target, const YElement& source)
{
    for (const YElement* rest = source.firstChild; rest != nullptr; rest = rest->nextSibling) {
        if (!FrameworkRandom::DrawCoin())
            continue;
        YElement* copy = target.AddChild(rest->name);
        copy->value.Assign(rest->value);
        for (const AttributeNode* node = rest->firstAttribute; node != nullptr; node = node->nextNode)
            copy->AppendAttribute(node->key, node->value);
    }
    for (const AttributeNode* node = source.firstAttribute; node != nullptr; node = node->nextNode)
        if (FrameworkRandom::DrawUInt32() % 3 == 0)
            target.SetAttribute(node->key, node->value);
}

// A deep copy of an element as a new pool element.
YElement* NewDeepCopy(const YElement& source)
{
    YElement* copy = YElement::New();
    try {
        copy->Assign(source);
    } catch (...) {
        YElement::Destroy(copy);
        throw;
    }
    return copy;
}

void MergeTrees(YElement& target, YElement& source, bool recurse)
{
    // The levels are kept on an explicit stack so that a deep tree takes no deep recursion; a level
    // is finished (its remaining children and attributes drawn) before the walk of the level above moves on, which is
    // the order of the draws of a recursive merge.
    std::vector<MergeFrame> stack;
    auto enter = [&](YElement& t, YElement& s) {
        if (FrameworkRandom::DrawCoin())
            t.value.Assign(s.value);
        stack.push_back(MergeFrame{&t, &s, t.firstChild, nullptr});
    };
    enter(target, source);
    while (!stack.empty()) {
        MergeFrame& frame = stack.back();
        YElement* r = frame.child;
        if (r == nullptr) {
            YElement* t = frame.target;
            YElement* s = frame.source;
            FinishMergeLevel(*t, *s);
            stack.pop_back();
            if (!stack.empty()) {
                MergeFrame& above = stack.back();
                YElement* merged = above.child;
                above.source->RemoveChild(above.pendingMatch, false);
                above.pendingMatch = nullptr;
                above.child = merged->nextSibling;
            }
            continue;
        }
        const bool twinFollows = r->nextSibling != nullptr && r->nextSibling->name.EqualsNoCase(r->name);
        YElement* match = frame.source->FindSubItem(r->name);
        if (match == nullptr) {
            frame.child = r->nextSibling;
            continue;
        }
        YElement* next = nullptr;
        bool removed = false;
        const int32_t action = FrameworkRandom::DrawZeroToSeven();
        if (action == 1) {
            r->Assign(*match);
        } else if (action == 2 && twinFollows) {
            if (FrameworkRandom::DrawCoin()) {
                next = r->nextSibling;
                frame.target->RemoveChild(r, false);
                removed = true;
            } else {
                frame.target->AppendChild(NewDeepCopy(*match));
            }
        } else if (action >= 2 && recurse) {
            // Merge the match into r one level down; the match goes when that level is finished.
            frame.pendingMatch = match;
            YElement& t = *r;
            YElement& s = *match;
            enter(t, s);  // may move the stack's storage: `frame` is not used after this
            continue;
        }
        frame.source->RemoveChild(match, false);
        frame.child = removed ? next : r->nextSibling;
    }
}

}  // namespace

void YElement::RandomMerge(YElement& target, YElement& source, bool recurse)
{
    if (&target == &source || target.Contains(&source) || source.Contains(&target)) {
        // Overlapping trees would destroy what the walk stands on: merge from a copy, which leaves
        // the given source as it is.
        YElement copy;
        copy.Assign(source);
        MergeTrees(target, copy, recurse);
        return;
    }
    MergeTrees(target, source, recurse);
}

// --- text form -------------------------------------------------------------------------------------

YString YElement::ToBase64Text() const
{
    YMemoryStream stream;
    SaveYBX(stream, true);
    return Base64EncodeStream(stream, {.rewind = true, .dollar = true});
}
