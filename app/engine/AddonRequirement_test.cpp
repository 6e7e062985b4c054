#include "app/engine/AddonRequirement.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/catalog/PackageItem.h"
#include "text/YElement.h"

namespace {

// An add-on as the request reader sees it: a plain install item with its definition element.
struct Addon {
    explicit Addon(const char* minVersion)
    {
        if (minVersion != nullptr)
            definition.SetAttribute("minversion", YString::FromLatin1(minVersion));
    }
    YElement definition{YString("addon")};
    InstallItem item{nullptr, &definition, nullptr};
};

TEST(AddonRequirement, MinimumVersionComparesByParts)
{
    // minversion (null: missing), manager version, met
    const std::vector<std::tuple<const char*, const char*, bool>> cases = {
        {"15.00", "17.00.00", true},
        {"17.00", "17.00.00", true},
        {"9.00", "17.00.00", true},
        {nullptr, "17.00.00", true},
        {"17.50", "17.00.00", false},
        {"17.5", "17.00.00", false},
        {"18", "17.00.00", false},
        // An empty manager version counts as 17.00.
        {"17.00", "", true},
        {"17.01", "", false},
        // Blanks inside the manager version change nothing.
        {"17.00", " 17 . 00 . 00 ", true},
        {"17.50", " 17 . 00 ", false},
        {"17.5", "17.50", true},
        {"18", "18.1", true},
    };
    for (const auto& [minVersion, manager, met] : cases) {
        Addon addon(minVersion);
        EXPECT_EQ(IsVersionRequirementMet(addon.item, YString::FromLatin1(manager)), met)
            << (minVersion ? minVersion : "(missing)") << " against '" << manager << "'";
    }
}

TEST(AddonRequirement, MinVersionAndItsNumber)
{
    EXPECT_EQ(GetMinVersion(Addon(nullptr).item).ToUTF8StdString(), "15.00");
    EXPECT_EQ(GetMinVersion(Addon("16.5").item).ToUTF8StdString(), "16.5");
    InstallItem withoutDefinition(nullptr, nullptr, nullptr);
    EXPECT_EQ(GetMinVersion(withoutDefinition).ToUTF8StdString(), "15.00");
    EXPECT_TRUE(IsVersionRequirementMet(withoutDefinition, YString()));

    // number, minversion
    const std::vector<std::pair<int32_t, const char*>> numbers = {
        {1500, nullptr}, {1750, "17.50"}, {900, "9.00"}, {18, "18"},
        {17, "1-7"},     {0, "beta"},     {12, "12b3"},  {2147483647, "99999999999999"},
    };
    for (const auto& [number, minVersion] : numbers)
        EXPECT_EQ(GetRequiredVersionNumber(Addon(minVersion).item), number) << (minVersion ? minVersion : "");
}

}  // namespace
