#include "styles/YTexturedStyles.h"

#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using styletest::TestPackage;

std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return "(nothing thrown)";
}

class TexturedStyleTest : public fonttest::FontTest {
protected:
    TestPackage fixture;
};

TEST_F(TexturedStyleTest, WithoutAPackageEveryPackageUseFails)
{
    YTexturedStyles style;
    const StyleDescription description = style.GetDescription();
    EXPECT_EQ(description.kind, 0);
    EXPECT_TRUE(description.available);
    EXPECT_EQ(description.name.ToUTF8StdString(), "YTexturedStyle");
    EXPECT_EQ(description.description.ToUTF8StdString(), "Universal textured style using XML definition");
    EXPECT_EQ(description.author.ToUTF8StdString(), "Corvanta");

    YMemoryStream out;
    YElement settings;
    for (const auto& use : std::initializer_list<std::function<void()>>{
             [&] { style.GetPackage(); },
             [&] { style.SavePackage(out); },
             [&] { style.StoreSettings(settings); },
         })
        EXPECT_EQ(MessageOf(use), "Style resources have not been loaded.");
}

TEST_F(TexturedStyleTest, AHandedInPackageIsFixedAndRead)
{
    YTexturedStyles style;
    style.SetPackage(fixture.Build());
    YElement settings;
    settings.SetAttribute("Style", "Other");
    style.Load(settings);
    EXPECT_EQ(style.storedSettings.attributeCount, 0) << "Load after SetPackage changes nothing";
    EXPECT_TRUE(style.IsPackageFixed());

    style.ReadDefinition(nullptr);
    EXPECT_EQ(style.checkIconOn.width, 4);
    EXPECT_EQ(style.checkIconOn.At(1, 1), 255);
    EXPECT_EQ(style.checkIconGrayed.At(0, 0), 128);
    EXPECT_EQ(style.checkIconAlpha, 255);
    EXPECT_EQ(style.treeParentCrossOffset, 3);
    EXPECT_EQ(style.valueChoice, &style.editFrame.images);
    EXPECT_EQ(style.displayChoice, &style.controlFrame);
    EXPECT_EQ(style.vTracker.vertical, 1);

    YMemoryStream saved;
    style.SavePackage(saved);
    saved.Seek(0, 0);
    YTexturedStyles again;
    again.LoadPackage(saved);
    EXPECT_FALSE(again.IsPackageFixed());
    EXPECT_TRUE(again.GetPackage().Contains(YString("grayed")));
}

TEST_F(TexturedStyleTest, ADefinitionWithoutControlCheckBoxFails)
{
    fixture.root.RemoveSubItemsNamed(YString("controlcheckbox"));
    YTexturedStyles style;
    style.SetPackage(fixture.Build());
    EXPECT_EQ(MessageOf([&] { style.ReadDefinition(nullptr); }), "Could not find required attribute (iconon).");
}

}  // namespace
