#pragma once
// The control type registry: the one way element nodes become controls, layouts and value
// descriptors. Its fixed table holds the 77 type names that may appear as element names of a
// layout tree; a subsystem supplies the creators of its own names, and a name without a creator
// stays unregistered, so its nodes are skipped like any unknown name.
//
//     // in a subsystem's binding call, before the registry is first built:
//     ProvideControlTypeCreators({{"grid", &MakeControlTypeCreator<GridLayoutCreator>},
//                                 {"control", &MakeControlTypeCreator<BaseControlCreator>}});
//     // where a tree is built:
//     if (ControlCreator* creator = GetControlTypeRegistry().FindControlType(node))
//         creator->Create(parent, node, false);
//
// Two tables of buckets, each bucket sorted by name under YString::CompareNoCase: the control
// table (32 buckets: the layout and control names) and the value table (8 buckets: the value-type
// and enumeration names). A name's bucket is its key hash (YStringMapHash) modulo the bucket
// count, so only ASCII letters are folded by the hash.
//
// Errors: a provision that names a type outside the table, names one twice, or yields a creator of
// the other table's kind throws YException and changes nothing. Lookups of unknown names give
// null; the value lookup of a node without "type" throws the element tree's missing-attribute
// error.
//
// Threads: the GUI thread only; the registry is built lazily and read without a lock.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "core/Upward.h"
#include "core/YString.h"

class YControl;
class YElement;
class YValueDescriptor;

enum class ControlTypeTable : int32_t {
    Controls = 0,  // layouts and controls, looked up by element name
    Values = 1,    // value types and enumerations, looked up by a node's "type" attribute
};

// One row of the fixed table of type names.
struct ControlTypeName {
    const char* name;
    ControlTypeTable table;
};
constexpr int32_t ControlTypeNameCount = 77;
// The 77 names in registration order: 10 layouts, 37 controls, 16 value types, 14 enumerations.
extern const ControlTypeName RegisteredControlTypes[ControlTypeNameCount];
// The row of that name (compared exactly, as the table spells it), or -1.
int32_t FindControlTypeName(const YString& name) noexcept;

// The creator of one registered name. The registry owns its creators.
class ControlTypeCreator {
public:
    explicit ControlTypeCreator(const YString& name) : name(name) {}
    virtual ~ControlTypeCreator() = default;
    ControlTypeCreator(const ControlTypeCreator&) = delete;
    ControlTypeCreator& operator=(const ControlTypeCreator&) = delete;

    const YString& GetName() const noexcept { return name; }
    // The table whose kind of creator this is.
    virtual ControlTypeTable GetTable() const noexcept = 0;

private:
    YString name;
};

// A creator of the control table: builds a layout on the parent, or a control as a child of the
// parent (with add, also placed into the parent's current layout). Nothing is returned: the
// parent owns what was built.
class ControlCreator : public ControlTypeCreator {
public:
    using ControlTypeCreator::ControlTypeCreator;
    ControlTypeTable GetTable() const noexcept final { return ControlTypeTable::Controls; }
    virtual void Create(YControl& parent, YElement& node, bool add) = 0;
};

// A creator of the value table: a new value descriptor built from the node, owned by the caller.
class ValueTypeCreator : public ControlTypeCreator {
public:
    using ControlTypeCreator::ControlTypeCreator;
    ControlTypeTable GetTable() const noexcept final { return ControlTypeTable::Values; }
    virtual YValueDescriptor* Create(YElement& node) = 0;
};

// Makes a creator holding the registered name. Called each time a registry is built, since a
// registry deleted at library stop is built again on the next request.
using ControlTypeFactory = std::unique_ptr<ControlTypeCreator> (*)(const YString& name);

template <class Creator>
std::unique_ptr<ControlTypeCreator> MakeControlTypeCreator(const YString& name)
{
    return std::make_unique<Creator>(name);
}

struct ControlTypeProvision {
    const char* name;  // a name of the table, spelled as there
    ControlTypeFactory factory;
};

class ControlTypeRegistry : public YControlTypeRegistryBase {
public:
    static constexpr int32_t ControlBucketCount = 32;
    static constexpr int32_t ValueBucketCount = 8;

    // Both tables empty.
    ControlTypeRegistry();
    ~ControlTypeRegistry() override;

    // Inserts the creator into the bucket of its name in the table of its kind, keeping the
    // bucket sorted, and counts it.
    void RegisterControlType(std::unique_ptr<ControlTypeCreator> creator);

    // The control-table creator of the node's element name (ignoring case), or null. The registry
    // keeps ownership.
    ControlCreator* FindControlType(const YElement& node) const noexcept;
    ControlCreator* FindControlType(const YString& name) const noexcept;
    // The value-table creator of that name, or null.
    ValueTypeCreator* FindValueType(const YString& name) const noexcept;
    // What the value-table creator named by the node's required "type" attribute makes of the
    // node (a new descriptor, owned by the caller), or null when the text names no registered
    // value type.
    YValueDescriptor* FindControlTypeByTypeAttribute(YElement& node) const;

    // The number of creators registered in the table.
    int32_t GetCount(ControlTypeTable table) const noexcept;
    // The bucket of a name in the table (registration and lookup use the same).
    static int32_t GetBucketIndex(ControlTypeTable table, const YString& name) noexcept;
    // The names in one bucket, in their stored order.
    std::vector<YString> GetBucketNames(ControlTypeTable table, int32_t bucket) const;

private:
    using Bucket = std::vector<std::unique_ptr<ControlTypeCreator>>;
    struct Table {
        std::vector<Bucket> buckets;
        int32_t count = 0;
    };

    const Table& GetTableOf(ControlTypeTable table) const noexcept;
    ControlTypeCreator* Find(ControlTypeTable table, const YString& name) const noexcept;

    Table controls;
    Table values;
};

// The creators supplied so far, by name. Kept for the life of the process, so every registry
// built (the first, and one built again after a library stop) gets the same creators.
class ControlTypeProvisions {
public:
    // Records the provisions. A name outside the table, a name already provided (here or earlier
    // in the same call), or a factory whose creator is of the other table's kind throws YException
    // and records none of them. With a live registry given, the new creators are registered into
    // it at once.
    void Provide(std::span<const ControlTypeProvision> provisions, ControlTypeRegistry* live);
    void Provide(std::initializer_list<ControlTypeProvision> provisions, ControlTypeRegistry* live)
    {
        Provide(std::span<const ControlTypeProvision>(provisions.begin(), provisions.size()), live);
    }
    // Whether the name of that row has a creator.
    bool IsProvided(int32_t row) const noexcept { return factories[row] != nullptr; }
    ControlTypeFactory GetFactory(int32_t row) const noexcept { return factories[row]; }

private:
    ControlTypeFactory factories[ControlTypeNameCount] = {};
};

// A new registry holding a creator for every name of the table, in table order, that has one.
// A failure destroys the creators made so far and propagates.
std::unique_ptr<ControlTypeRegistry> RegisterControlTypes(const ControlTypeProvisions& provisions);

// The process's provisions, which ProvideControlTypeCreators fills.
ControlTypeProvisions& GetControlTypeProvisions();
// Supplies creators for the process's registry: recorded for every registry built later, and
// registered at once into the registry when it already exists. Errors as Provide.
void ProvideControlTypeCreators(std::initializer_list<ControlTypeProvision> provisions);
// The process's registry, kept in the library state (LibraryState::controlTypeRegistry): built
// from the process's provisions on the first call after start or after a library stop, which
// deletes it. A failed build leaves no registry, so the next call builds it again.
ControlTypeRegistry& GetControlTypeRegistry();
// Binds the GUI object's registry factory (YWindows::GetControlTypeRegistry) to a registry built
// from the process's provisions, so both ways to the registry reach the same one.
void BindControlTypeRegistry();
