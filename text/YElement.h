#pragma once
// The element tree: the document in which every settings file, database, preset set and index
// lives. An element has a name, a value, an ordered list of attributes and an ordered list of
// children.
//
//     YElement root;                                   // a root may live anywhere
//     root.name = "Settings";                          // naming an element = assigning its name
//     root.SetAttribute("Version", 3);
//     YElement* item = root.GetOrAddSubItem("Item");   // children always come from ElementPool
//     if (root.HasSubItem("item"))                     // names compare without case
//         root.GetSubItem()->value = YString(u"ab");
//
// Names: element names are YStrings compared with CompareNoCase over the whole names (ASCII case
// and diacritics folded); attribute names are YKeys (hash first, then the names without case).
// Searches take the first match in list order. HasAttribute / HasSubItem remember what they found
// for GetAttribute / GetSubItem (so even reading a tree writes to it).
//
// Storage: child elements and attribute nodes come from the process-wide pools ElementPool and
// AttributeNodePool (64 KiB chunks kept to the end of the process, a shared free list under each
// pool's lock, and up to 128 free slots cached per thread); the trees that the readers build are
// carved instead (core/CarvedStorage.h), their texts too. A tree of any depth is destroyed and
// copied without recursion.
//
// Not synchronised: one thread works on a tree at a time.
//
// Loading and saving (YBX, XML, base64 text) are members declared here and defined beside their
// formats: text/ElementFiles.cpp (YBX and Load), text/XmlReader.cpp, text/XmlWriter.cpp; the
// search, merge and iteration operations over whole trees are in text/ElementSearch.cpp.

#include <atomic>
#include <cstdint>

#include "core/YArray.h"
#include "core/YShortString.h"
#include "core/YString.h"
#include "text/YVariant.h"

class YStream;
class SearchFilter;

// The layouts of an XML document (text/XmlWriter.h): indented, compact, or compact through a
// deflate stream.
enum class XmlLayout : int32_t { Indented, Compact, Deflated };

// What a save does with a file that already holds exactly the bytes it would write: write it
// again (new file, synced), or keep it as it is (state files a run saves unchanged).
enum class SameBytes : int32_t { Rewrite, Keep };

// One attribute: its key (name and case-insensitive hash) and its value.
struct AttributeNode {
    AttributeNode* previousNode = nullptr;
    AttributeNode* nextNode = nullptr;
    YKey key;
    YVariant value;

    AttributeNode() = default;
    AttributeNode(const YKey& key, const YVariant& value) : key(key), value(value) {}
    AttributeNode(const AttributeNode&) = delete;
    AttributeNode& operator=(const AttributeNode&) = delete;

    // A node from AttributeNodePool with a copy of the key (hash recomputed) and of the value;
    // unlinked.
    static AttributeNode* New(const YKey& key, const YVariant& value);
    static AttributeNode* New();
    // Destroys the node and returns its storage to AttributeNodePool.
    static void Delete(AttributeNode* node) noexcept;
};

// Raw storage of attribute nodes. Free slots are reused last returned, first out. The HTTP client
// returns the nodes of its attribute arrays here too.
class AttributeNodePool {
public:
    // Storage for one AttributeNode (not constructed).
    static void* Allocate();
    // Returns storage whose node has been destroyed; nothing for null.
    static void Free(void* slot) noexcept;

    // Diagnostics for tests: slots handed out and not yet returned; chunks allocated.
    static int64_t GetLiveCount() noexcept;
    static int64_t GetChunkCount() noexcept;
};

class YElement;

// Raw storage of elements, as AttributeNodePool.
class ElementPool {
public:
    static void* Allocate();
    static void Release(void* slot) noexcept;

    static int64_t GetLiveCount() noexcept;
    static int64_t GetChunkCount() noexcept;
};

// The serialisation context handed to every settings routine: bit 0 of flags set means "write your
// state into the element", clear means "read your state from it".
struct YElementIO {
    static constexpr uint8_t WriteFlag = 1;

    uint8_t flags = 0;
    YElement* element = nullptr;

    bool IsWriting() const noexcept { return (flags & WriteFlag) != 0; }
    bool IsReading() const noexcept { return (flags & WriteFlag) == 0; }

    // Numbered array attributes (text/ElementArrays.cpp): entry i is the attribute named prefix
    // followed by (first + i) in decimal. Writing sets the entries that differ from the default
    // (all of them for floats) and never removes an attribute; reading takes the "value" of a
    // child of that name (the legacy layout; a child without it throws "Could not find required
    // attribute ({0})."), else the attribute, else the default (0 for floats). Doubles accept
    // ',' as the decimal point; a number that is not finite reads as the default (0 for
    // floats). Integers read an optional '-' and the digits that follow, wrapping in 32 bits.
    // A count of 0 or less does nothing.
    void DoubleArray(double* values, int32_t count, const YString& prefix, int32_t first, double defaultValue);
    void IntArray(int32_t* values, int32_t count, const YString& prefix, int32_t first, int32_t defaultValue);
    void FloatArray(float* values, int32_t count, const YString& prefix, int32_t first);
};

class YElement {
public:
    // Bits of `marks` that users of the tree set and test.
    static constexpr uint8_t Mark0 = 1;
    static constexpr uint8_t Mark1 = 2;
    static constexpr uint8_t UserMarks = Mark0 | Mark1;

    // While set, every request to save YBX writes XML instead (same deflate choice). Set by the
    // window system from its global settings.
    static inline std::atomic<bool> disableYBX{false};

    // --- storage and lifetime -------------------------------------------------------------------
    // A new element: no links, empty name, empty-text value, no attributes or children.
    YElement() noexcept = default;
    explicit YElement(const YString& elementName) : name(elementName) {}
    // Destroys the attributes, the value, the name and the whole subtree (without recursion).
    ~YElement();
    YElement(const YElement&) = delete;
    YElement& operator=(const YElement&) = delete;

    // Storage for one element from ElementPool; the caller constructs it.
    static void* Allocate() { return ElementPool::Allocate(); }
    // Returns an element's storage (already destroyed) to ElementPool; nothing for null.
    static void Release(YElement* element) noexcept { ElementPool::Release(element); }
    // A new pool element (unlinked).
    static YElement* New();
    static YElement* New(const YString& elementName);
    // Destroys a pool element and returns its storage (unlinked elements only; see Delete).
    static void Destroy(YElement* element) noexcept;

    // Destroys every child and empties the child list; name, value and attributes stay.
    void ReleaseContent() noexcept;
    // Destroys every element of a child list (each with its subtree) and returns them to the pool.
    static void DeleteChildList(YElement* first) noexcept;
    // Value cleared, attributes and children destroyed, caches none, marks 0 and 1 cleared; the
    // name and the links to parent and siblings stay.
    void Clear() noexcept;
    // Unlinks this element from its parent (the parent's list and count corrected, its current
    // subitem forgotten when it was this one), destroys it and returns it to the pool. This object
    // must not be used afterwards. An element without a parent is destroyed the same way when it
    // came from the pool; a root that lives elsewhere is only cleared.
    void Delete() noexcept;
    // Unlinks a child of this element; unless keep, destroys it and returns it to the pool. With
    // keep the caller owns the unlinked child (its parent and sibling links are null).
    void RemoveChild(YElement* child, bool keep = false) noexcept;

    // --- attributes -----------------------------------------------------------------------------
    // Replaces the value of the first attribute with an equal key, else appends a new attribute.
    void SetAttribute(const YKey& key, const YVariant& value);
    // Finds the first attribute with an equal key and remembers it (or none) for GetAttribute.
    bool HasAttribute(const YKey& key);
    // The value found by the last HasAttribute. Throws "There is no attribute in the cache.
    // Previous call to HasAttribute probably did not succeed." when there is none.
    YVariant& GetAttribute();
    // The value of the first attribute with an equal key. Throws "Could not find required
    // attribute ({0})." with the key's name.
    YVariant& GetRequiredAttribute(const YKey& key);
    const YVariant& GetRequiredAttribute(const YKey& key) const;
    // ToText of the first equal attribute's value, or the default.
    YString GetAttributeText(const YKey& key, const YString& defaultText = YString()) const;
    // The first node with an equal key, or null; no cache is touched.
    AttributeNode* FindAttribute(const YKey& key) const noexcept;
    // Removes the first attribute with an equal key; nothing when absent.
    void RemoveAttribute(const YKey& key) noexcept;
    // Unlinks and destroys one of this element's nodes.
    void RemoveAttributeNode(AttributeNode* node) noexcept;
    // Destroys every attribute.
    void RemoveAttributes() noexcept;
    // Appends an attribute without looking for an equal key (the readers keep what the file holds).
    AttributeNode* AppendAttribute(const YKey& key, const YVariant& value);
    // Appends an unlinked node (from AttributeNodePool) as the last attribute.
    void AppendAttributeNode(AttributeNode* node) noexcept
    {
        node->nextNode = nullptr;
        node->previousNode = lastAttribute;
        if (lastAttribute != nullptr)
            lastAttribute->nextNode = node;
        else
            firstAttribute = node;
        lastAttribute = node;
        ++attributeCount;
    }

    // --- children -------------------------------------------------------------------------------
    // Finds the first child with the name and remembers it (or none) for GetSubItem.
    bool HasSubItem(const YString& childName);
    // Pre-order search of the whole subtree; remembers the element found (or none). Each child
    // searched keeps in its own current subitem what it found below it.
    bool HasSubItemDeep(const YString& childName);
    // The element found by the last HasSubItem or HasSubItemDeep. Throws "There is no subitem in
    // the cache. Previous call to HasSubItem probably did not succeed." when there is none.
    YElement* GetSubItem();
    // The first child with the name, or null; no cache is touched.
    YElement* FindSubItem(const YString& childName) const noexcept;
    // The first child with the name. Throws "Could not find required subitem ({0})." with the name.
    YElement* GetRequiredSubItem(const YString& childName) const;
    // The first child with the name, or a new child with the name appended.
    YElement* GetOrAddSubItem(const YString& childName);
    // The first child with the name whose attribute compares equal to the value (Compare == 0);
    // each child with the name that is inspected keeps the node found in its current attribute.
    YElement* FindSubItemWithAttribute(const YString& childName, const YKey& attributeName, const YVariant& value);
    // As FindSubItemWithAttribute; when none matches, appends a child with the name and the attribute.
    YElement* GetOrAddSubItemWithAttribute(const YString& childName, const YKey& attributeName, const YVariant& value);
    // The first child with the name whose own value compares equal to the text.
    YElement* FindSubItemWithValue(const YString& childName, const YString& text) const;
    // Destroys every child.
    void RemoveSubItems() noexcept { ReleaseContent(); }
    // Destroys every child with the name; the others keep their order.
    void RemoveSubItemsNamed(const YString& childName) noexcept;
    // The number of elements with the name anywhere below this one (this one not counted).
    int32_t CountDescendants(const YString& childName) const noexcept;
    // Appends a new pool child with the name as the last child (no lookup).
    YElement* AddChild(const YString& childName);
    // Links an unlinked pool element as the last child.
    void AppendChild(YElement* child) noexcept
    {
        child->parent = this;
        child->nextSibling = nullptr;
        child->previousSibling = lastChild;
        if (lastChild != nullptr)
            lastChild->nextSibling = child;
        else
            firstChild = child;
        lastChild = child;
        ++childCount;
    }
    // Moves the child at position `from` so that it ends at position `to`: a target at or before
    // the first position makes it the first child, one at or past the end the last. Nothing for
    // equal positions, fewer than two children or a `from` outside them.
    void MoveChild(int32_t from, int32_t to) noexcept;
    // Sorts the children by the text of an attribute, ignoring case, stably.
    void SortChildrenByAttribute(const YKey& attributeName);
    // Sorts the children by their element names, ignoring case, stably (equal names keep their
    // order): a preset folder's "Directory" children come before its "preset" children.
    void SortChildrenByName();

    // --- copies ---------------------------------------------------------------------------------
    // Clear, then a deep copy of the other's name, value, attributes and children; this element
    // keeps its own parent and siblings. Self-assignment changes nothing; the other may lie inside
    // this tree or contain it.
    void Assign(const YElement& other);
    // SetAttribute for each of the other's attributes, then deep copies of its children appended;
    // name and value stay.
    void AddContentsOf(const YElement& other);
    // Appends deep copies of the source's children to the destination's children (caches and
    // marks clear). `parent` names the destination's parent; the destination's own links are left
    // as they are, since every copy is linked as it is appended. Iterative, so any depth is copied;
    // a source that contains the destination is copied as it was before the call.
    static void CopyChildren(YElement& destination, const YElement& source, YElement* parent);

    // --- value buffers --------------------------------------------------------------------------
    // YVariant::SetBuffer of the value.
    void SetValueBuffer(const void* bytes, int64_t size, bool compress);
    // A non-empty buffer or text value is written to the stream (expanded when it is compressed, a
    // text decoded from '$' and base64 or from hexadecimal pairs, expanded when expand is set), and
    // the stream is rewound (a failure of the rewind ignored). An empty value writes nothing.
    void WriteValueBufferTo(YStream& stream, bool expand) const;
    // Modes of ReadValueBuffer.
    enum : int32_t { ReadStrict = 0, ReadShortAsIs = 1, ReadShortZeroFilled = 2 };
    // Copies the decoded value into memory of `length` bytes and returns the bytes produced.
    // Strict: a short result throws "Value doesn't have correct format.", failures pass on, an
    // empty value gives 0 and leaves memory alone. Mode 1: short results as they are; a failure or
    // an empty value gives 0 with the whole memory zeroed. Other modes: as 1 and a short result
    // has the rest zeroed.
    int64_t ReadValueBuffer(void* memory, int64_t length, bool expand, int32_t mode) const;

    // --- whole trees (text/ElementSearch.cpp) ---------------------------------------------------
    // Appends every descendant with the name, each before its own descendants.
    void CollectDescendants(const YString& childName, YPointerArray& found) const;
    // Counts the descendants with the element name whose "first second" attribute text passes
    // the filter.
    uint32_t CountMatching(const YString& elementName, const YKey& firstAttribute, const YKey& secondAttribute,
                           const SearchFilter& filter) const;
    // Combines the source into the target at random (FrameworkRandom); the source loses every
    // child that met a target child of its name.
    static void RandomMerge(YElement& target, YElement& source, bool recurse);
    // "$" followed by base64 of the tree saved as deflated YBX (deflated XML while disableYBX is
    // set); Load reads it back.
    YString ToBase64Text() const;

    // --- files (YBX and loading: text/ElementFiles.cpp) -----------------------------------------
    // YBX into the stream (through a deflate stream at quality 100 when deflate), or XML while
    // disableYBX is set.
    void SaveYBX(YStream& stream, bool deflate) const;
    // Encodes the tree into memory (SaveYBX, or WriteXML while disableYBX is set) and writes the
    // file with SafeWriteFile (SafeWriteFileIfChanged with SameBytes::Keep).
    void Save(const YString& path, bool deflate, SameBytes same = SameBytes::Rewrite) const;
    // Clear, then one plain YBX tree from the stream.
    void LoadYBX(YStream& stream);
    // Deflated YBX, else plain YBX from the remembered position.
    void ReadYBX(YStream& stream);
    // Every form: deflated YBX, YBX, deflated XML, XML, '$' and base64 of any of them.
    void Load(YStream& stream);
    // Opens the file for reading and loads it.
    void LoadFile(const YString& path);

    // --- XML (text/XmlReader.cpp, text/XmlWriter.cpp) -------------------------------------------
    void LoadXML(YStream& stream);
    void LoadXMLMaybeDeflated(YStream& stream);
    // The tree as one XML document in the layout given (text/XmlWriter.h).
    void WriteXML(YStream& stream, XmlLayout layout = XmlLayout::Indented) const;
    void SaveXMLFile(const YString& path, bool deflate = false, SameBytes same = SameBytes::Rewrite) const;

    // --- reading --------------------------------------------------------------------------------
    const YString& GetName() const noexcept { return name; }
    bool IsNamed(const YString& text) const noexcept { return name.EqualsNoCase(text); }
    bool HasChildren() const noexcept { return firstChild != nullptr; }
    bool IsPooled() const noexcept { return pooled; }
    // True when the other element is this one or lies below it.
    bool Contains(const YElement* other) const noexcept;

    // --- fields ---------------------------------------------------------------------------------
    YElement* previousSibling = nullptr;
    YElement* nextSibling = nullptr;
    YElement* parent = nullptr;
    YElement* firstChild = nullptr;
    YElement* lastChild = nullptr;
    int32_t childCount = 0;
    YString name;
    YVariant value;
    AttributeNode* firstAttribute = nullptr;
    AttributeNode* lastAttribute = nullptr;
    int32_t attributeCount = 0;
    AttributeNode* currentAttribute = nullptr;
    YElement* currentSubItem = nullptr;
    uint8_t marks = 0;

private:
    // Set by New: the storage belongs to ElementPool.
    bool pooled = false;

    // Destroys the attributes, the value and the name (the children are handled by the caller).
    void DestroyOwnContent() noexcept;
    // Copies of the other's attributes appended in order.
    void AppendCopiesOfAttributes(const YElement& other);
    // A new pool element with copies of the name, value and attributes of the source (no children).
    static YElement* NewShallowCopy(const YElement& source);
    // Unlinks a child without destroying it.
    void UnlinkChild(YElement* child) noexcept;
    // Takes over the other's value, attributes and children (the other is left empty).
    void TakeContentOf(YElement& other) noexcept;

    friend class ChildList;
};

// Operations on an element's child list.
class ChildList {
public:
    // Stable cocktail sort of the parent's children by ToText of the attribute, compared with
    // CompareNoCase; a missing attribute counts as the empty text. Relinks, never copies.
    static void SortByAttribute(YElement& parent, const YKey& attributeName);
    // Stable sort of the parent's children by element name, compared with CompareNoCase.
    static void SortByName(YElement& parent);
    // CompareNoCase of the attribute texts of two elements.
    static int32_t CompareByAttribute(const YElement& a, const YElement& b, const YKey& attributeName);
};

// Calls visit(element) for every element below root in document order (each element before its
// descendants; root itself not visited). Walks the parent links, so any depth takes constant stack.
// The visitor may change an element but must not unlink or destroy elements.
template <class Visit>
void VisitDescendants(const YElement& root, Visit&& visit)
{
    const YElement* node = root.firstChild;
    while (node != nullptr) {
        visit(*node);
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        while (node != &root && node->nextSibling == nullptr)
            node = node->parent;
        if (node == &root)
            break;
        node = node->nextSibling;
    }
}
