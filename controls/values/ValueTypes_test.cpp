/*
 * Checks the value table from its names through to the descriptors they build. Apart from the last
 * test and one descriptor made directly, the tests go through ValueRegistry, a static registry
 * that holds only the value provisions and is shared within the process. Make wraps a type and
 * attributes in a node and returns null when the result is not of the kind asked for, so a
 * non-null result also confirms the kind. The last test uses the process's own registry and
 * therefore runs in a child process.
 */
#include "controls/values/ValueTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "controls/values/IntegerValues.h"
#include "controls/values/UnitValues.h"
#include "controls/values/ValueTestHelpers.h"
#include "controls/values/YEnumValue.h"
#include "core/YModule.h"

using valuetest::Make;
using valuetest::Str;

// The provisions are the value rows of the registry's table, in its order.
TEST(ValueTypesTest, ProvisionsFollowTheTable)
{
    const auto provisions = GetValueTypeProvisions();
    ASSERT_EQ(provisions.size(), 30u);
    const int32_t first = FindControlTypeName(YString("int"));
    ASSERT_EQ(first, 47);
    for (size_t i = 0; i < provisions.size(); ++i) {
        // Provision i must match the row i places after "int", so a type added or moved in one
        // table needs the same place in the other.
        const ControlTypeName& row = RegisteredControlTypes[first + int32_t(i)];
        EXPECT_STREQ(provisions[i].name, row.name);
        EXPECT_EQ(row.table, ControlTypeTable::Values) << row.name;
    }
    ControlTypeRegistry& registry = valuetest::ValueRegistry();
    EXPECT_EQ(registry.GetCount(ControlTypeTable::Values), 30);
    EXPECT_EQ(registry.GetCount(ControlTypeTable::Controls), 0);
    // The lookup ignores case, while the creator keeps the name as the table spells it: "INT"
    // finds "int".
    ValueTypeCreator* creator = registry.FindValueType(YString("INT"));
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(Str(creator->GetName()), "int");
}

TEST(ValueTypesTest, TheTypeAttributeBuildsTheKind)
{
    YElement caption;
    controltree::LoadXml(caption, "<value type=\"captiontype\" default=\"large\"/>");
    std::unique_ptr<YValueDescriptor> made(valuetest::ValueRegistry().FindControlTypeByTypeAttribute(caption));
    ASSERT_NE(made, nullptr);
    // The node has no value attribute, so the default also becomes the current value.
    EXPECT_EQ(Str(made->GetText()), "large");
    EXPECT_EQ(made->GetPosition(), 1.0);
    YElement unknown;
    controltree::LoadXml(unknown, "<value type=\"fraction\" default=\"1\"/>");
    EXPECT_EQ(valuetest::ValueRegistry().FindControlTypeByTypeAttribute(unknown), nullptr);

    const struct {
        const char* type;
        bool (*isKind)(YValueDescriptor*);
    } kinds[] = {
        {"int64", [](YValueDescriptor* d) { return dynamic_cast<YInt64Value*>(d) != nullptr; }},
        {"int16", [](YValueDescriptor* d) { return dynamic_cast<YInt16Value*>(d) != nullptr; }},
        {"float", [](YValueDescriptor* d) { return dynamic_cast<YFloatValue*>(d) != nullptr; }},
        {"percents", [](YValueDescriptor* d) { return dynamic_cast<YPercentValue*>(d) != nullptr; }},
        {"signalgeneratorshape", [](YValueDescriptor* d) { return dynamic_cast<YSignalShapeValue*>(d) != nullptr; }},
        {"frequencylog", [](YValueDescriptor* d) { return dynamic_cast<YFrequencyLogValue*>(d) != nullptr; }},
        {"frequencylinear", [](YValueDescriptor* d) { return dynamic_cast<YFrequencyLinearValue*>(d) != nullptr; }},
        {"volume", [](YValueDescriptor* d) { return dynamic_cast<YVolumeValue*>(d) != nullptr; }},
        {"panorama", [](YValueDescriptor* d) { return dynamic_cast<YPanoramaValue*>(d) != nullptr; }},
        {"timems", [](YValueDescriptor* d) { return dynamic_cast<YTimeMsValue*>(d) != nullptr; }},
    };
    for (const auto& k : kinds) {
        auto d = Make(k.type);
        ASSERT_TRUE(d) << k.type;
        EXPECT_TRUE(k.isKind(d.get())) << k.type;
    }
}

// "int" and "int32" are one creator: the same node gives the same descriptor.
TEST(ValueTypesTest, IntAndInt32AreTheSame)
{
    const char* node = "id=\"n\" min=\"-5\" max=\"50000\" value=\"12\" inc=\"3\" format=\"{0} x\"";
    auto a = Make<YIntValue>("int", node);
    auto b = Make<YIntValue>("int32", node);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Str(a->Name), Str(b->Name));
    EXPECT_EQ(a->GetValue(), b->GetValue());
    EXPECT_EQ(a->Default, b->Default);
    EXPECT_EQ(a->Min, b->Min);
    EXPECT_EQ(a->Max, b->Max);
    EXPECT_EQ(a->Inc, b->Inc);
    EXPECT_EQ(a->MaxInc, b->MaxInc);
    EXPECT_EQ(Str(a->GetText()), Str(b->GetText()));
    // This 12 is the increment derived from the range -5 to 50000, in place of the 3 in the node.
    // It only happens to equal the value attribute.
    EXPECT_EQ(a->Inc, 12) << "the range replaces the explicit inc";
}

// A position that is not a number counts as 0 in every kind.
TEST(ValueTypesTest, NotANumberPositionsGiveTheFirstValue)
{
    // The starting value 4 lies away from the minimum, so reading -3 afterwards shows that the
    // position was really set to 0 and not ignored.
    auto integer = Make("int", "min=\"-3\" max=\"9\" value=\"4\"");
    integer->SetPosition(std::nan(""));
    EXPECT_EQ(Str(integer->GetText()), "-3");
    auto icon = Make("stdicon", "value=\"down\"");
    icon->SetPosition(std::nan(""));
    EXPECT_EQ(Str(icon->GetText()), "left");
    auto frequency = Make<YFrequencyValue>("frequency", "value=\"1000\"");
    frequency->SetPosition(std::nan(""));
    EXPECT_EQ(frequency->GetValue(), 20.0);
    // Here the bound variable itself is not a number, so the guard is tested on reading a
    // position, not on setting one. The binding points to the variable, which must outlive the
    // descriptor.
    double outside = std::nan("");
    YPercentValue percent(YValueBinding<double>(&outside), 0.0, 1.0);
    EXPECT_EQ(percent.GetPosition(), 0.0);
    EXPECT_EQ(percent.GetDisplayPosition(), 0.0);
}

// The binding call is once per process and owns the process's provisions, which another test of
// this program also fills: it runs in a process of its own.
TEST(ValueTypesDeathTest, BindingProvidesTheValueTable)
{
    // The threadsafe style runs the test program again for the child, so the static flag in
    // BindValueTypes starts out false there, whatever other tests have done.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second BindValueTypes must add nothing, so the count stays at 30. Both results are taken
    // before the last Stop, and the exit code is 0 only when both hold.
    EXPECT_EXIT(
        {
            GetLibraryState().Stop();
            BindValueTypes();
            BindValueTypes();
            ControlTypeRegistry& registry = GetControlTypeRegistry();
            const bool counted = registry.GetCount(ControlTypeTable::Values) == 30;
            const bool found = registry.FindValueType(YString("Checkboxstate")) != nullptr;
            GetLibraryState().Stop();
            std::exit(counted && found ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
