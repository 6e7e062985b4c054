/*
 * Checks the path test, the old-folder marking, the stage output and the array helpers through
 * their visible results. The marking tests build pairs of destination elements under two parents,
 * pass them to an OldFolderCheck, then read back "enabled", the count and the captured log. The
 * stage tests use a display without a real window, once with every output and once with only the
 * bar. The array tests also pin the exact capacities, so a change to the growth rule fails here
 * even when the contents stay right.
 */
#include "app/engine/FileOperationUtilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "io/ProgressControls.h"
#include "text/YElement.h"

namespace {

TEST(RelativeOperationPath, OnlyPathsThatStayBelowTheirFolder)
{
    // The '^' cases show that the rest is judged like any other path: "^/x" becomes "/x" and is
    // refused, and "^" leaves an empty path. " .. /x" fails because blanks around the dots do not
    // make a name, while "a..b/c" passes because its dots are part of one.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},       {".", false},      {"..", false},    {"^..", false}, {"a/../..", false},
        {" .. /x", false}, {"/x", false},     {"\\x", false},   {"C:x", false}, {"^", false},
        {"^/x", false},    {"^.", false},     {"C:/X", false},  {"./.", false}, {"^Presets/A", true},
        {"a/b", true},     {"Presets", true}, {"a..b/c", true}, {"^^x", true},  // only one '^' is dropped: "^x" is a name like any other
    };
    for (const auto& [path, accepted] : cases)
        EXPECT_EQ(IsRelativeOperationPath(Y(path)), accepted) << "'" << path << "'";
}

class OldFolderTest : public ::testing::Test {
protected:
    // A null enabled or an empty currentPath leaves that attribute out entirely, which is how the
    // tests build a destination that has never been marked.
    YElement* Destination(YElement& parent, const char* enabled, const std::string& currentPath)
    {
        // The element name plays no part in the marking, which reads only attributes.
        YElement* element = parent.AddChild(YString("vst3"));
        if (enabled != nullptr)
            element->SetAttribute("enabled", YString::FromLatin1(enabled));
        if (!currentPath.empty())
            element->SetAttribute("currentpath", Y(currentPath));
        return element;
    }
    // A missing attribute reads as false here, so EXPECT_FALSE alone does not prove that "enabled"
    // was written.
    static bool Enabled(const YElement& element)
    {
        const AttributeNode* node = element.FindAttribute("enabled");
        return node != nullptr && node->value.ToInt64() != 0;
    }

    testsupport::TempFolder dir;
    YElement mine{YString("mine")};
    YElement others{YString("others")};
};

TEST_F(OldFolderTest, MarksWhenTheEnabledOtherFolderDiffers)
{
    LogCapture log;
    OldFolderCheck check;
    YElement* same = Destination(mine, "0", "");
    YElement* moved = Destination(mine, "0", "");
    // Starts enabled, so the false result can only come from the call overwriting it.
    YElement* empty = Destination(mine, "1", "");
    // The two paths differ only in the trailing slash, which the text comparison must ignore.
    check.MarkDestination(*same, Destination(others, "1", "/plugins/vst3/"), "/plugins/vst3");
    check.MarkDestination(*moved, Destination(others, "1", "/old/vst3"), "/plugins/vst3");
    check.MarkDestination(*empty, Destination(others, "1", "/old/vst3"), "");
    EXPECT_FALSE(Enabled(*same));
    EXPECT_TRUE(Enabled(*moved));
    EXPECT_FALSE(Enabled(*empty));  // no path: never marked, and the old mark goes
    EXPECT_EQ(check.markedCount, 1);
    EXPECT_EQ(log.Get(), std::vector<std::string>{"  Plugins to remove from the old folder /plugins/vst3"});
}

TEST_F(OldFolderTest, WithoutAnEnabledOtherTheDefaultAnswerHolds)
{
    // The capture and the check are new in each round, so counts and log lines start from zero.
    for (const bool defaultAnswer : {false, true}) {
        LogCapture log;
        OldFolderCheck check;
        check.defaultAnswer = defaultAnswer;
        YElement* missing = Destination(mine, nullptr, "");
        YElement* disabled = Destination(mine, nullptr, "");
        check.MarkDestination(*missing, nullptr, "/plugins/vst3");
        // The other folder differs, but it belongs to a disabled destination, so its path must not
        // decide the answer.
        check.MarkDestination(*disabled, Destination(others, "0", "/elsewhere"), "/plugins/vst3");
        EXPECT_EQ(Enabled(*missing), defaultAnswer);
        EXPECT_EQ(Enabled(*disabled), defaultAnswer);
        EXPECT_EQ(check.markedCount, defaultAnswer ? 2 : 0);
        EXPECT_EQ(log.Get().size(), defaultAnswer ? 2u : 0u);
    }
}

TEST_F(OldFolderTest, OnDiskTwoNamesOfOneFolderAreTheSame)
{
    const std::filesystem::path real = std::filesystem::path(dir.Path()) / "real";
    const std::filesystem::path link = std::filesystem::path(dir.Path()) / "link";
    const std::filesystem::path other = std::filesystem::path(dir.Path()) / "other";
    std::filesystem::create_directories(real);
    std::filesystem::create_directories(other);
    // Two different path texts now lead to one folder, the case where the two comparisons
    // disagree.
    std::filesystem::create_directory_symlink(real, link);

    LogCapture log;
    OldFolderCheck onDisk;
    onDisk.sameFolderOnDisk = true;
    // Both start enabled, so the link case also shows that an existing mark is taken away.
    YElement* throughLink = Destination(mine, "1", "");
    YElement* elsewhere = Destination(mine, "1", "");
    onDisk.MarkDestination(*throughLink, Destination(others, "1", link.string()), Y(real.string()));
    onDisk.MarkDestination(*elsewhere, Destination(others, "1", other.string()), Y(real.string()));
    EXPECT_FALSE(Enabled(*throughLink));
    EXPECT_TRUE(Enabled(*elsewhere));
    EXPECT_EQ(onDisk.markedCount, 1);

    // As texts the link is another folder.
    OldFolderCheck asText;
    // The same two paths as in the link case above, with sameFolderOnDisk left at its default of
    // false, now give a mark.
    YElement* textual = Destination(mine, "1", "");
    asText.MarkDestination(*textual, Destination(others, "1", link.string()), Y(real.string()));
    EXPECT_TRUE(Enabled(*textual));
}

TEST(ProgressStage, ReachesEveryOutputOfTheDisplay)
{
    SilentProgressControls display;
    SetStage(&display, Y("Copying files"), 0, 10, 4, true, 1);
    EXPECT_EQ(U(display.GetCaption()), "Copying files");
    // The text and value are read back under stage 1, the number passed in, which shows that it
    // reaches the window's stage.
    EXPECT_EQ(U(display.GetStageText(1)), "Copying files");
    EXPECT_EQ(display.GetStageValue(1), 4.0);
    EXPECT_EQ(display.GetBarValue(), 4.0);
    SetStage(nullptr, Y("nothing"), 0, 1, 0, false, 0);  // no display: nothing to do
}

// A display with only a bar: the other outputs are not called.
class BarOnly : public SilentProgressControls {
public:
    // With these two answers false, a counter above zero means SetStage called an output without
    // asking for it first.
    bool HasWindow() override { return false; }
    bool HasLabel() override { return false; }
    void SetTimedCaption(const YString&, bool) override { ++captions; }
    void SetStage(const YString&, double, double, double, int32_t, bool) override { ++stages; }
    void SetBarRange(double minimum, double maximum) override
    {
        ranges.emplace_back(minimum, maximum);
        // Passed on after recording, so the base display still receives the range.
        SilentProgressControls::SetBarRange(minimum, maximum);
    }
    int captions = 0;
    int stages = 0;
    std::vector<std::pair<double, double>> ranges;
};

TEST(ProgressStage, OnlyTheOutputsThatExist)
{
    BarOnly display;
    SetStage(&display, Y("x"), 2, 8, 5, false, 0);
    EXPECT_EQ(display.captions, 0);
    EXPECT_EQ(display.stages, 0);
    // Stops the test here on a wrong count, because the next line reads the first element.
    ASSERT_EQ(display.ranges.size(), 1u);
    EXPECT_EQ(display.ranges[0], std::make_pair(2.0, 8.0));
    EXPECT_EQ(display.GetBarValue(), 5.0);
}

TEST(StringArrays, FromVectorAndAddAll)
{
    const std::vector<YString> source = {Y("a"), Y("b"), Y("c")};
    YStringArray three = StringArrayFromVector(source);
    ASSERT_EQ(three.GetCount(), 3);
    EXPECT_EQ(U(YStringArray::Join(three, Y(","))), "a,b,c");
    // An empty span must give an empty array, not an error.
    EXPECT_TRUE(StringArrayFromVector({}).IsEmpty());

    YStringArray two;
    // Starts exactly full after the two additions, so adding three more must grow it: 2 + 3 = 5,
    // rounded up to 8.
    two.SetCapacity(2);
    two.Add(Y("x"));
    two.Add(Y("y"));
    AddAll(two, three);
    EXPECT_EQ(two.capacity, 8);
    EXPECT_EQ(U(YStringArray::Join(two, Y(","))), "x,y,a,b,c");

    YStringArray small;
    AddAll(small, StringArrayFromVector(std::vector<YString>{Y("p"), Y("q")}));
    EXPECT_EQ(small.capacity, 2);  // sums up to 2 are taken as they are

    // Needs 5 + 5 = 10 places where there are 8, so the capacity goes to 16. The order of the
    // result shows that the source was not disturbed while the array grew.
    AddAll(two, two);  // to itself: doubled
    EXPECT_EQ(U(YStringArray::Join(two, Y(","))), "x,y,a,b,c,x,y,a,b,c");
    EXPECT_EQ(two.capacity, 16);

    YStringArray roomy;
    // 1 + 3 = 4 fits into 10, and the capacity must stay at 10, although it is no power of two.
    roomy.SetCapacity(10);
    roomy.Add(Y("r"));
    AddAll(roomy, three);
    EXPECT_EQ(roomy.capacity, 10);  // room enough: no growth
}

}  // namespace
