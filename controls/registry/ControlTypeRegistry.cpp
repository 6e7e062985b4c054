/*
 * Resolves type names to creator objects through two hash tables whose buckets are kept sorted for
 * binary search. Provide checks a batch of factories against the fixed name table and records them
 * by row. RegisterControlTypes then runs each recorded factory and files the resulting creators in
 * a new registry. GetControlTypeRegistry does this on demand and leaves the result in the library
 * state, where later calls and late providers find it. The recorded factories outlive any one
 * registry, so a rebuilt registry gets the same creators.
 */
#include "controls/registry/ControlTypeRegistry.h"

#include <algorithm>
#include <cstring>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YModule.h"
#include "core/YStringMap.h"
#include "gui/GuiHooks.h"
#include "text/YElement.h"

namespace {
constexpr ControlTypeTable C = ControlTypeTable::Controls;
constexpr ControlTypeTable V = ControlTypeTable::Values;
}  // namespace

// A row's position is its identity: ControlTypeProvisions stores factories by the same index, with
// C rows at 0 to 46 and V rows at 47 to 76. Adding a name means raising ControlTypeNameCount too.
// With too few rows the remainder would hold null names, which FindControlTypeName passes to
// strlen.
const ControlTypeName RegisteredControlTypes[ControlTypeNameCount] = {
    // layouts
    {"grid", C},
    {"top", C},
    {"left", C},
    {"right", C},
    {"bottom", C},
    {"corner", C},
    {"vertical", C},
    {"horizontal", C},
    {"overlay", C},
    {"occupyborder", C},
    // controls
    {"control", C},
    {"panel", C},
    {"display", C},
    {"editor", C},
    {"container", C},
    {"static", C},
    {"label", C},
    {"multilinestatic", C},
    {"button", C},
    {"repeaterbutton", C},
    {"checkbox", C},
    {"comboedit", C},
    {"edit", C},
    {"multilineedit", C},
    {"tabset", C},
    {"listbox", C},
    {"treecontrol", C},
    {"menubar", C},
    {"progressbar", C},
    {"scrollbar", C},
    {"tracker", C},
    {"vtracker", C},
    {"rotator", C},
    {"knob", C},
    {"valuebutton", C},
    {"zoomer", C},
    {"splitter", C},
    {"switcher", C},
    {"selector", C},
    {"directorytree", C},
    {"coloreditor", C},
    {"colorselectbutton", C},
    {"filelistbox", C},
    {"fileselector", C},
    {"grapheditor", C},
    {"signalgeneratoreditor", C},
    {"vector2deditor", C},
    // value types
    {"int", V},
    {"int32", V},
    {"int64", V},
    {"int16", V},
    {"float", V},
    {"double", V},
    {"stepdouble", V},
    {"percents", V},
    {"signalgeneratorshape", V},
    {"frequency", V},
    {"frequencylog", V},
    {"frequencylinear", V},
    {"volume", V},
    {"panorama", V},
    {"pitch", V},
    {"timems", V},
    // enumerations
    {"stdicon", V},
    {"stdbitmap", V},
    {"stdcursor", V},
    {"stdfont", V},
    {"stdcolor", V},
    {"horizontalobjectlayout", V},
    {"verticalobjectlayout", V},
    {"language", V},
    {"country", V},
    {"threadpriority", V},
    {"controltype", V},
    {"captiontype", V},
    {"modalvalue", V},
    {"checkboxstate", V},
};

int32_t FindControlTypeName(const YString& name) noexcept
{
    for (int32_t row = 0; row < ControlTypeNameCount; ++row) {
        const char* candidate = RegisteredControlTypes[row].name;
        const auto length = static_cast<int32_t>(std::strlen(candidate));
        // Comparing lengths first keeps a prefix from matching: "int" has 3 characters and "int32"
        // has 5, so each finds only its own row.
        if (name.Length() != length)
            continue;
        int32_t i = 0;
        while (i < length && name[i] == static_cast<char16_t>(candidate[i]))
            ++i;
        if (i == length)
            return row;
    }
    return -1;
}

// --- ControlTypeRegistry ---------------------------------------------------------------------------

ControlTypeRegistry::ControlTypeRegistry()
{
    // The buckets are sized once, here. Registration and Find index them with GetBucketIndex
    // without a bounds check, so the sizes must match the counts used for its mask.
    controls.buckets.resize(ControlBucketCount);
    values.buckets.resize(ValueBucketCount);
}

ControlTypeRegistry::~ControlTypeRegistry() = default;

int32_t ControlTypeRegistry::GetBucketIndex(ControlTypeTable table, const YString& name) noexcept
{
    // The mask equals a modulo only because both counts are powers of two: 32 gives mask 31 and 8
    // gives mask 7. A count such as 24 would give mask 23, and some buckets would never be used.
    const uint32_t mask = table == ControlTypeTable::Controls ? ControlBucketCount - 1 : ValueBucketCount - 1;
    return static_cast<int32_t>(YStringMapHash(name) & mask);
}

const ControlTypeRegistry::Table& ControlTypeRegistry::GetTableOf(ControlTypeTable table) const noexcept
{
    return table == ControlTypeTable::Controls ? controls : values;
}

// The creator must not be null, since its kind and name are read at once. An equal name is not
// refused here; Provide rejects duplicates before they get this far.
void ControlTypeRegistry::RegisterControlType(std::unique_ptr<ControlTypeCreator> creator)
{
    const ControlTypeTable kind = creator->GetTable();
    Table& table = kind == ControlTypeTable::Controls ? controls : values;
    Bucket& bucket = table.buckets[GetBucketIndex(kind, creator->GetName())];
    // In front of the first entry that is not smaller, so the bucket stays sorted.
    const auto position = std::lower_bound(bucket.begin(), bucket.end(), creator->GetName(),
                                           [](const std::unique_ptr<ControlTypeCreator>& entry, const YString& name) {
                                               // This must be the same ordering that Find uses, or
                                               // its binary search could miss entries that are
                                               // present.
                                               return entry->GetName().CompareNoCase(name) < 0;
                                           });
    // The move comes after the search because the search still reads the name from the creator.
    bucket.insert(position, std::move(creator));
    ++table.count;
}

ControlTypeCreator* ControlTypeRegistry::Find(ControlTypeTable table, const YString& name) const noexcept
{
    const Bucket& bucket = GetTableOf(table).buckets[GetBucketIndex(table, name)];
    // For an empty bucket high starts at -1, so the loop is skipped and the result is null. With
    // three entries the first probe is index 1, and each miss drops the probed entry along with
    // the half that cannot hold the name.
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(bucket.size()) - 1;
    while (low <= high) {
        const int32_t probe = low + (high - low) / 2;
        const int32_t order = bucket[probe]->GetName().CompareNoCase(name);
        if (order == 0)
            return bucket[probe].get();
        if (order < 0)
            low = probe + 1;
        else
            high = probe - 1;
    }
    return nullptr;
}

ControlCreator* ControlTypeRegistry::FindControlType(const YString& name) const noexcept
{
    // Every entry of the control table is a ControlCreator (RegisterControlType files by kind).
    return static_cast<ControlCreator*>(Find(ControlTypeTable::Controls, name));
}

ControlCreator* ControlTypeRegistry::FindControlType(const YElement& node) const noexcept
{
    return FindControlType(node.name);
}

ValueTypeCreator* ControlTypeRegistry::FindValueType(const YString& name) const noexcept
{
    // The cast relies on RegisterControlType filing by GetTable(), which ValueTypeCreator fixes to
    // Values.
    return static_cast<ValueTypeCreator*>(Find(ControlTypeTable::Values, name));
}

YValueDescriptor* ControlTypeRegistry::FindControlTypeByTypeAttribute(YElement& node) const
{
    const YString typeName = node.GetRequiredAttribute("type").ToText();
    ValueTypeCreator* creator = FindValueType(typeName);
    // Null can also come from the creator itself, so a null result alone does not prove that the
    // type is unknown.
    return creator != nullptr ? creator->Create(node) : nullptr;
}

int32_t ControlTypeRegistry::GetCount(ControlTypeTable table) const noexcept
{
    return GetTableOf(table).count;
}

std::vector<YString> ControlTypeRegistry::GetBucketNames(ControlTypeTable table, int32_t bucket) const
{
    std::vector<YString> names;
    const Table& t = GetTableOf(table);
    // Any index outside the table, negative ones included, gives an empty list.
    if (bucket < 0 || bucket >= static_cast<int32_t>(t.buckets.size()))
        return names;
    for (const auto& creator : t.buckets[bucket])
        names.push_back(creator->GetName());
    return names;
}

// --- provisions ------------------------------------------------------------------------------------

void ControlTypeProvisions::Provide(std::span<const ControlTypeProvision> provisions, ControlTypeRegistry* live)
{
    // Every check first, so a refused call records nothing.
    std::vector<int32_t> rows;
    // These creators serve as a check of each factory's kind, and are then either moved into the
    // live registry or destroyed on return.
    std::vector<std::unique_ptr<ControlTypeCreator>> creators;
    for (const ControlTypeProvision& provision : provisions) {
        const YString name = YString::FromLatin1(provision.name != nullptr ? provision.name : "");
        const int32_t row = FindControlTypeName(name);
        if (row < 0)
            ThrowError("\"{0}\" is not a control type name.", name);
        // A null factory has to be refused before the call below. It could not be recorded either,
        // because IsProvided reads null as "no creator".
        if (provision.factory == nullptr)
            ThrowError("The control type \"{0}\" has no creator.", name);
        // Two checks are needed because factories is not written until the whole batch has passed:
        // IsProvided sees earlier calls, while rows sees earlier entries of this one. In a batch
        // of top, left, top, the third entry finds row 1 in rows.
        if (IsProvided(row) || std::find(rows.begin(), rows.end(), row) != rows.end())
            ThrowError("The control type \"{0}\" is provided twice.", name);
        std::unique_ptr<ControlTypeCreator> creator =
            provision.factory(YString::FromLiteral(RegisteredControlTypes[row].name));
        if (creator == nullptr || creator->GetTable() != RegisteredControlTypes[row].table)
            ThrowError("The creator of the control type \"{0}\" is of the wrong kind.", name);
        rows.push_back(row);
        creators.push_back(std::move(creator));
    }
    // Each provision that passed added exactly one row, so both sequences have the same length and
    // order and can be walked together.
    auto provision = provisions.begin();
    for (int32_t row : rows)
        factories[row] = (provision++)->factory;
    if (live == nullptr)
        return;
    // The creators made for the check are reused, so each factory runs just once in this call.
    for (auto& creator : creators)
        live->RegisterControlType(std::move(creator));
}

std::unique_ptr<ControlTypeRegistry> RegisterControlTypes(const ControlTypeProvisions& provisions)
{
    auto registry = std::make_unique<ControlTypeRegistry>();
    for (int32_t row = 0; row < ControlTypeNameCount; ++row) {
        if (!provisions.IsProvided(row))
            continue;
        std::unique_ptr<ControlTypeCreator> creator =
            provisions.GetFactory(row)(YString::FromLiteral(RegisteredControlTypes[row].name));
        // The factory makes a new object for each build, so the kind checked in Provide is checked
        // again on this one.
        if (creator == nullptr || creator->GetTable() != RegisteredControlTypes[row].table)
            ThrowError("The creator of the control type \"{0}\" is of the wrong kind.",
                       YString::FromLiteral(RegisteredControlTypes[row].name));
        registry->RegisterControlType(std::move(creator));
    }
    return registry;
}

ControlTypeProvisions& GetControlTypeProvisions()
{
    // Constructed on first use, so a binding call may come at any point of startup without
    // depending on the initialization order of other globals.
    static ControlTypeProvisions provisions;
    return provisions;
}

namespace {
ControlTypeRegistry* LiveRegistry()
{
    // Only GetControlTypeRegistry stores into the library state's member.
    return static_cast<ControlTypeRegistry*>(GetLibraryState().controlTypeRegistry);
}
}  // namespace

void ProvideControlTypeCreators(std::initializer_list<ControlTypeProvision> provisions)
{
    GetControlTypeProvisions().Provide(provisions, LiveRegistry());
}

// The reference lasts only until the library stop deletes the registry, so ask again rather than
// keep it across a stop.
ControlTypeRegistry& GetControlTypeRegistry()
{
    if (ControlTypeRegistry* registry = LiveRegistry())
        return *registry;
    std::unique_ptr<ControlTypeRegistry> built = RegisterControlTypes(GetControlTypeProvisions());
    // The pointer is stored only after the build succeeded. If the build throws, the member stays
    // null and the partial registry is destroyed. The release() below then leaves the library
    // state as the owner.
    GetLibraryState().controlTypeRegistry = built.get();
    return *built.release();
}

void BindControlTypeRegistry()
{
    // The lambda captures nothing, so it can be passed as a plain function pointer. Each call
    // builds a new registry and hands its ownership to the caller through release().
    BindControlTypeRegistryFactory(
        []() -> YControlTypeRegistryBase* { return RegisterControlTypes(GetControlTypeProvisions()).release(); });
}
