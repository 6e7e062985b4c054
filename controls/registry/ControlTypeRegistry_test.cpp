/*
 * Checks the name table, bucket placement, lookups, refused provisions and the life of the
 * process's registry, using stub creators in place of real controls. TestProvision pairs a table
 * row with a stub of the matching kind, and most tests feed such provisions to
 * RegisterControlTypes to get a private registry. The last test instead works on the process's own
 * provisions and library state, so it stops the library before and after its work.
 */
#include "controls/registry/ControlTypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YModule.h"
#include "gui/GuiHooks.h"
#include "text/YElement.h"
#include "core/testsupport/TextConversions.h"

namespace {

// The names of the value creators that ran, in order.
std::vector<std::string> g_valueCreations;

// Builds nothing: the tests look only at whether the creator is found, and at its name and kind.
struct TestControlCreator : ControlCreator {
    using ControlCreator::ControlCreator;
    void Create(YControl&, YElement&, bool) override {}
};

struct TestValueCreator : ValueTypeCreator {
    using ValueTypeCreator::ValueTypeCreator;
    YValueDescriptor* Create(YElement&) override
    {
        // Records the name the creator was registered under, not the text in the node, so a lookup
        // of "DOUBLE" shows up as "double".
        g_valueCreations.push_back(testsupport::Utf8(GetName()));
        return nullptr;
    }
};

// Takes the stub's kind from the row itself, so the wrong-kind check passes for every row.
ControlTypeProvision TestProvision(int32_t row)
{
    const ControlTypeName& entry = RegisteredControlTypes[row];
    return {entry.name, entry.table == ControlTypeTable::Controls ? &MakeControlTypeCreator<TestControlCreator>
                                                                  : &MakeControlTypeCreator<TestValueCreator>};
}

// Provisions with a test creator for every one of the 77 names.
ControlTypeProvisions AllProvided()
{
    std::vector<ControlTypeProvision> all;
    for (int32_t row = 0; row < ControlTypeNameCount; ++row)
        all.push_back(TestProvision(row));
    ControlTypeProvisions provisions;
    // No live registry is given, so the factories are only recorded and the creators made during
    // the check are dropped.
    provisions.Provide(all, nullptr);
    return provisions;
}

// Only YException is caught; any other exception escapes and fails the test. The fallback text
// makes a missing throw show up as a readable mismatch.
std::string ThrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const YException& e) {
        return testsupport::Utf8(e.message);
    }
    return "(nothing thrown)";
}

}  // namespace

TEST(ControlTypeRegistry, TheTableHoldsTheNamesInRegistrationOrder)
{
    // The rows checked are the edges of the groups: layouts end at 9, controls at 46, and values
    // run from 47 to 76. A name inserted or dropped in between shifts at least one of them.
    EXPECT_STREQ(RegisteredControlTypes[0].name, "grid");
    EXPECT_STREQ(RegisteredControlTypes[9].name, "occupyborder");
    EXPECT_STREQ(RegisteredControlTypes[46].name, "vector2deditor");
    EXPECT_EQ(RegisteredControlTypes[46].table, ControlTypeTable::Controls);
    EXPECT_STREQ(RegisteredControlTypes[47].name, "int");
    EXPECT_EQ(RegisteredControlTypes[47].table, ControlTypeTable::Values);
    EXPECT_STREQ(RegisteredControlTypes[76].name, "checkboxstate");
    EXPECT_EQ(FindControlTypeName("int32"), 48);
    EXPECT_EQ(FindControlTypeName("Grid"), -1);  // provisions spell names as the table does
    EXPECT_EQ(FindControlTypeName(""), -1);
}

TEST(ControlTypeRegistry, EveryNameProvidedFillsBothTables)
{
    const auto registry = RegisterControlTypes(AllProvided());
    // 47 and 30 add up to the 77 rows, so no creator was lost or filed twice.
    EXPECT_EQ(registry->GetCount(ControlTypeTable::Controls), 47);
    EXPECT_EQ(registry->GetCount(ControlTypeTable::Values), 30);

    for (int32_t row = 0; row < ControlTypeNameCount; ++row) {
        const YString name = YString::FromLiteral(RegisteredControlTypes[row].name);
        const bool control = RegisteredControlTypes[row].table == ControlTypeTable::Controls;
        // Each name must be found in its own table and be absent from the other.
        EXPECT_EQ(registry->FindControlType(name) != nullptr, control) << RegisteredControlTypes[row].name;
        EXPECT_EQ(registry->FindValueType(name) != nullptr, !control) << RegisteredControlTypes[row].name;
    }
    // Buckets stay sorted under the case-insensitive comparison.
    for (ControlTypeTable table : {ControlTypeTable::Controls, ControlTypeTable::Values}) {
        const int32_t buckets = table == ControlTypeTable::Controls ? 32 : 8;
        for (int32_t b = 0; b < buckets; ++b) {
            const std::vector<YString> names = registry->GetBucketNames(table, b);
            // Starting at 1 skips empty and one-entry buckets. The strict comparison also rules
            // out two equal names side by side.
            for (size_t i = 1; i < names.size(); ++i)
                EXPECT_LT(names[i - 1].CompareNoCase(names[i]), 0);
        }
    }
}

TEST(ControlTypeRegistry, LookupsIgnoreCaseAndKeepToTheirTable)
{
    const auto registry = RegisterControlTypes(AllProvided());
    struct Case {
        const char* name;
        ControlTypeTable table;
        int32_t bucket;
    };
    // The bucket numbers are fixed expectations, so a change to the hash or to a bucket count
    // fails here. The three spellings of grid must share bucket 17, because a lookup searches a
    // single bucket.
    for (const Case& c : {Case{"grid", ControlTypeTable::Controls, 17}, Case{"Grid", ControlTypeTable::Controls, 17},
                          Case{"GRID", ControlTypeTable::Controls, 17}, Case{"left", ControlTypeTable::Controls, 0},
                          Case{"int", ControlTypeTable::Values, 2}, Case{"controltype", ControlTypeTable::Values, 5}}) {
        const YString name = YString::FromLiteral(c.name);
        EXPECT_EQ(ControlTypeRegistry::GetBucketIndex(c.table, name), c.bucket) << c.name;
    }
    YElement grid("GRID");
    // A fatal assertion, because the next line dereferences the result.
    ASSERT_NE(registry->FindControlType(grid), nullptr);
    EXPECT_EQ(testsupport::Utf8(registry->FindControlType(grid)->GetName()), "grid");

    // A value name under a control node is not a control type; nor is an empty or unknown name.
    for (const char* name : {"int", "", "gridx", "button "})
        EXPECT_EQ(registry->FindControlType(YElement(YString::FromLiteral(name))), nullptr) << name;
}

TEST(ControlTypeRegistry, TheTypeAttributeChoosesTheValueCreator)
{
    const auto registry = RegisterControlTypes(AllProvided());
    // The list is a global that outlives a single test, so it is emptied before the creations are
    // counted.
    g_valueCreations.clear();
    YElement node("value");
    node.SetAttribute("type", YString("DOUBLE"));
    registry->FindControlTypeByTypeAttribute(node);
    node.SetAttribute("type", YString("button"));  // a control name is no value type
    registry->FindControlTypeByTypeAttribute(node);
    node.SetAttribute("type", YString("nosuchtype"));
    EXPECT_EQ(registry->FindControlTypeByTypeAttribute(node), nullptr);
    // The stub returns null even when it runs, so this list is what proves that "DOUBLE" reached a
    // creator and the other two texts did not.
    EXPECT_EQ(g_valueCreations, std::vector<std::string>{"double"});

    // A missing attribute is an error, unlike an unknown type text, which gives null.
    YElement untyped("value");
    EXPECT_EQ(ThrownMessage([&] { registry->FindControlTypeByTypeAttribute(untyped); }),
              "Could not find required attribute (type).");
}

TEST(ControlTypeRegistry, NamesWithoutCreatorsStayUnregistered)
{
    ControlTypeProvisions provisions;
    // Rows 0, 10 and 47 are "grid", "control" and "int", hence two entries in the control table
    // and one in the value table.
    provisions.Provide({TestProvision(0), TestProvision(10), TestProvision(47)}, nullptr);
    const auto registry = RegisterControlTypes(provisions);
    EXPECT_EQ(registry->GetCount(ControlTypeTable::Controls), 2);
    EXPECT_EQ(registry->GetCount(ControlTypeTable::Values), 1);
    EXPECT_NE(registry->FindControlType(YString("control")), nullptr);
    EXPECT_EQ(registry->FindControlType(YString("button")), nullptr);
    EXPECT_EQ(registry->FindValueType(YString("int32")), nullptr);  // "int" alone was provided
}

TEST(ControlTypeRegistry, RefusedProvisionsRecordNothing)
{
    struct Case {
        const char* what;
        std::vector<ControlTypeProvision> provisions;
        const char* message;
    };
    // Where a case has several entries, valid ones precede the refused one, so an implementation
    // that recorded as it went would leave row 1 provided.
    const std::vector<Case> cases = {
        {"outside the table",
         {TestProvision(1), {"widget", &MakeControlTypeCreator<TestControlCreator>}},
         "\"widget\" is not a control type name."},
        {"case differs",
         {{"Grid", &MakeControlTypeCreator<TestControlCreator>}},
         "\"Grid\" is not a control type name."},
        {"twice in one call",
         {TestProvision(1), TestProvision(2), TestProvision(1)},
         "The control type \"top\" is provided twice."},
        {"wrong kind",
         {TestProvision(1), {"int", &MakeControlTypeCreator<TestControlCreator>}},
         "The creator of the control type \"int\" is of the wrong kind."},
        {"no factory", {TestProvision(1), {"left", nullptr}}, "The control type \"left\" has no creator."},
    };
    for (const Case& c : cases) {
        // Both objects are new for each case, so nothing left by one case can hide or cause a
        // failure in the next.
        ControlTypeProvisions provisions;
        ControlTypeRegistry live;
        EXPECT_EQ(ThrownMessage([&] { provisions.Provide(c.provisions, &live); }), c.message) << c.what;
        EXPECT_FALSE(provisions.IsProvided(1)) << c.what;
        EXPECT_EQ(live.GetCount(ControlTypeTable::Controls), 0) << c.what;
    }

    ControlTypeProvisions provisions;
    provisions.Provide({TestProvision(5)}, nullptr);
    EXPECT_EQ(ThrownMessage([&] {
                  // Row 6 passes its checks before row 5 is refused as already provided by the
                  // earlier call, and it must still not be recorded.
                  provisions.Provide({TestProvision(6), TestProvision(5)}, nullptr);
              }),
              "The control type \"corner\" is provided twice.");
    EXPECT_FALSE(provisions.IsProvided(6));
}

// The process's registry lives in the library state; this one test owns the process's provisions.
TEST(ControlTypeRegistry, TheProcessRegistryTakesLateProvidersAndIsRebuiltAfterAStop)
{
    // Drops any registry built earlier in the process, so that the next request has to build one.
    GetLibraryState().Stop();
    // The process's provisions cannot be withdrawn, so no other test in this process may provide
    // rows 0, 11 or 52 there.
    ProvideControlTypeCreators({TestProvision(0)});
    ControlTypeRegistry* first = &GetControlTypeRegistry();
    EXPECT_EQ(GetLibraryState().controlTypeRegistry, first);
    EXPECT_EQ(&GetControlTypeRegistry(), first);
    EXPECT_EQ(first->GetCount(ControlTypeTable::Controls), 1);

    // A late provider lands in the existing registry at once; a duplicate is refused.
    ProvideControlTypeCreators({TestProvision(11), TestProvision(52)});
    // Row 11 is "panel" and row 52 is "double". Both are found through the old pointer, so the
    // registry was extended and not replaced.
    EXPECT_NE(first->FindControlType(YString("PANEL")), nullptr);
    EXPECT_NE(first->FindValueType(YString("double")), nullptr);
    EXPECT_EQ(ThrownMessage([] { ProvideControlTypeCreators({TestProvision(0)}); }),
              "The control type \"grid\" is provided twice.");
    // Grid and panel; the refused duplicate added nothing.
    EXPECT_EQ(first->GetCount(ControlTypeTable::Controls), 2);

    // The library stop deletes the registry; the next request builds it with every provision.
    GetLibraryState().Stop();
    EXPECT_EQ(GetLibraryState().controlTypeRegistry, nullptr);
    ControlTypeRegistry& rebuilt = GetControlTypeRegistry();
    // No provider ran again after the stop, so these counts come from the recorded factories
    // alone.
    EXPECT_EQ(rebuilt.GetCount(ControlTypeTable::Controls), 2);
    EXPECT_EQ(rebuilt.GetCount(ControlTypeTable::Values), 1);
    GetLibraryState().Stop();

    // The GUI object's way to the registry builds the same contents.
    BindControlTypeRegistry();
    ASSERT_NE(GetControlTypeRegistryFactory(), nullptr);
    // The factory gives up ownership of what it returns, so the test holds it in a smart pointer.
    std::unique_ptr<YControlTypeRegistryBase> made(GetControlTypeRegistryFactory()());
    auto* typed = dynamic_cast<ControlTypeRegistry*>(made.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_NE(typed->FindControlType(YString("grid")), nullptr);
    EXPECT_EQ(typed->GetCount(ControlTypeTable::Controls), 2);
    // Unbinds the factory so that later tests do not find it set.
    BindControlTypeRegistryFactory(nullptr);
}
