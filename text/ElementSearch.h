#pragma once
// Iterators over an element's children and over whole subtrees.
//
//     NamedChildIterator it;
//     it.Begin(settings, "Plugin");
//     while (it.Next())
//         Use(*it.current);               // every child named "plugin" in any case, in order
//
//     TreeIterator walk;
//     walk.Begin(root);
//     while (walk.Next())
//         Visit(*walk.current);           // root first, then every element before its children
//
// The iterators hold plain pointers into the tree: the current element and the elements whose
// children are being walked must stay in the tree until the iterator has moved on. An element
// found may be changed; for a TreeIterator its children are what the next step enters.
//
// The whole-tree members of YElement (CollectDescendants, CountMatching, RandomMerge,
// ToBase64Text) are declared in text/YElement.h.

#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "text/YElement.h"

// A position in a child list; also a frame of a TreeIterator.
struct ChildPosition {
    YElement* const* link = nullptr;  // the parent's firstChild field
    YElement* current = nullptr;      // the current child, or null
    uint8_t firstStep = 0;            // when set, the next step stays on the current child

    // The step rule: a set first-step flag is cleared and the current child kept; otherwise the
    // current child's next sibling becomes current. Returns the new current child.
    YElement* Step() noexcept;
};

// All children; its users usually follow the next-sibling links from `current` themselves.
struct ChildIterator : ChildPosition {
    void Begin(const YElement& parent, bool stayOnFirst) noexcept;
    // The step rule; false once past the last child.
    bool Next() noexcept { return Step() != nullptr; }
};

// The children whose names equal a name ignoring case (CompareNoCase, whole names).
struct NamedChildIterator : ChildPosition {
    YString name;

    void Begin(const YElement& parent, const YString& childName);
    // Moves to the next child with the name and leaves it as current; false after the last.
    bool Next() noexcept;
};

// The children whose names begin with a text ignoring case; an empty text finds every child.
struct PrefixChildIterator : ChildPosition {
    YString prefix;

    void Begin(const YElement& parent, const YString& namePrefix);
    bool Next() noexcept;
};

// The start element and its whole subtree in document order, each element before its children.
// The frames form a stack; nothing is recursive, so trees of any depth are walked.
class TreeIterator {
public:
    TreeIterator() = default;
    TreeIterator(const TreeIterator&) = delete;
    TreeIterator& operator=(const TreeIterator&) = delete;
    ~TreeIterator() { Reset(); }

    // Frees the frames, then makes the start element current (it is the first result).
    void Begin(const YElement& start);
    // The next element in document order as `current`; false (and current null) at the end.
    bool Next();
    // Frees all frames.
    void Reset() noexcept;

    int32_t GetFrameCount() const noexcept { return static_cast<int32_t>(frames.size()); }

    YElement* current = nullptr;

private:
    void PushFrame(const YElement& parent);

    std::vector<ChildPosition> frames;  // the top of the stack is the back
    uint8_t firstStep = 0;
};
