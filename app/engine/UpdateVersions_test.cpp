#include "app/engine/UpdateVersions.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/catalog/PackageTestFixture.h"
#include "app/catalog/QuarriosView.h"
#include "core/YException.h"

namespace {

using packagetest::Std;
using packagetest::Text;

struct VersionSpec {
    std::string version;
    std::string time;  // empty: no "time" attribute
    bool beta = false;
    int64_t size = -1;  // -1: no "size" attribute
};

class UpdateVersionTest : public packagetest::PackageFixture {
protected:
    YElement* Database(const std::string& name, const std::vector<VersionSpec>& versions)
    {
        YElement* packages = AddPackages(name);
        for (const VersionSpec& spec : versions) {
            YElement* v = packages->AddChild(YString("package"));
            v->SetAttribute("version", Text(spec.version));
            if (!spec.time.empty())
                v->SetAttribute("time", Text(spec.time));
            if (spec.beta)
                v->SetAttribute("beta", 1);
            if (spec.size >= 0)
                v->SetAttribute("size", spec.size);
        }
        return packages;
    }
};

const std::string T1 = "2024-01-10 08:00:00";
const std::string T2 = "2024-02-10 08:00:00";
const std::string T3 = "2024-03-10 08:00:00";

TEST_F(UpdateVersionTest, ReleaseAfterBetaIsTheUpdateEvenWithBetasWanted)
{
    for (const bool betas : {false, true}) {
        PackageItem& item = MakeItem("CVPKG/Alpha" + std::to_string(betas),
                                     Database("Alpha", {{"1.0", T1}, {"1.1", T2, true}, {"1.0.5", T3}}));
        ComputeUpdateVersion(item, betas);
        EXPECT_EQ(Std(item.LatestReleaseVersion), "1.0.5");
        EXPECT_EQ(Std(item.LatestBetaVersion), "1.1");
        EXPECT_FALSE(item.NewerBetaAvailable);
        EXPECT_EQ(Std(item.UpdateVersion), "1.0.5");
        EXPECT_EQ(Std(item.Version), "1.0.5");  // an empty version takes the update version
    }
}

TEST_F(UpdateVersionTest, YoungerBetaIsTheUpdateOnlyWhenBetasAreWanted)
{
    struct Case {
        std::vector<VersionSpec> versions;
        bool betas;
        std::string update;
        bool newerBeta;
    };
    const std::vector<Case> cases = {
        {{{"1.0", T1}, {"1.1", T2, true}}, true, "1.1", true},
        {{{"1.0", T1}, {"1.1", T2, true}}, false, "1.0", true},
        {{{"1.1", T1, true}, {"1.0", T2}}, true, "1.0", false},
        {{{"2.0b", T1, true}}, false, "2.0b", true},  // only a beta: it is the update
        {{{"2.0", T1}}, true, "2.0", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        PackageItem& item = MakeItem("CVPKG/P" + std::to_string(n), Database("P" + std::to_string(n), c.versions));
        item.Version = YString("0.9");
        ComputeUpdateVersion(item, c.betas);
        EXPECT_EQ(Std(item.UpdateVersion), c.update) << "case " << n;
        EXPECT_EQ(item.NewerBetaAvailable, c.newerBeta) << "case " << n;
        EXPECT_EQ(Std(item.Version), "0.9") << "a chosen version stays";
        ++n;
    }
}

TEST_F(UpdateVersionTest, SizeOfTheLastVersionIsKeptIn64Bits)
{
    PackageItem& item = MakeItem("CVPKG/Big", Database("Big", {{"1.0", T1, false, 3000000000LL}}));
    ComputeUpdateVersion(item, false);
    EXPECT_EQ(item.VersionSize, 3000000000.0);

    PackageItem& big = MakeItem(
        "CVPKG/Bigger", Database("Bigger", {{"1.0", T1, false, 3000000000LL}, {"1.1b", T2, true, 5000000000LL}}));
    ComputeUpdateVersion(big, false);
    EXPECT_EQ(big.VersionSize, 5000000000.0);  // the last child, whatever its kind
    EXPECT_EQ(static_cast<int64_t>(big.VersionSize), 5000000000LL);

    PackageItem& none = MakeItem("CVPKG/NoSize", Database("NoSize", {{"1.0", T1, false, 3000000000LL}, {"1.1", T2}}));
    ComputeUpdateVersion(none, false);
    EXPECT_EQ(none.VersionSize, 0.0);
}

TEST_F(UpdateVersionTest, WithoutDatabaseOnlyTheUpdateVersionChanges)
{
    PackageItem& item = MakeItem("CVPKG/Gone");
    item.LatestReleaseVersion = YString("3.0");
    item.VersionSize = 42;
    ComputeUpdateVersion(item, true);
    EXPECT_EQ(Std(item.UpdateVersion), "n.a.");
    EXPECT_EQ(Std(item.LatestReleaseVersion), "3.0");
    EXPECT_EQ(item.VersionSize, 42.0);
    EXPECT_TRUE(item.Version.IsEmpty());
}

TEST_F(UpdateVersionTest, LogsTheUpdateVersion)
{
    PackageItem& item = MakeItem("CVPKG/Logged", Database("Logged", {{"4.2", T1}}));
    ComputeUpdateVersion(item, false);
    EXPECT_TRUE(Logged(" Package Logged, UpdateVersion: 4.2 "));
}

TEST_F(UpdateVersionTest, VersionWithoutTimeThrowsAndLeavesTheItem)
{
    PackageItem& item = MakeItem("CVPKG/NoTime", Database("NoTime", {{"1.0", T1}, {"1.1", ""}}));
    item.UpdateVersion = YString("0.5");
    try {
        ComputeUpdateVersion(item, false);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Std(e.message), "Could not find required attribute (time).");
    }
    EXPECT_EQ(Std(item.UpdateVersion), "0.5");
    EXPECT_TRUE(item.LatestReleaseVersion.IsEmpty());
    EXPECT_TRUE(item.Version.IsEmpty());
}

TEST_F(UpdateVersionTest, HasUpdateComparesWithTheUpdateVersionByParts)
{
    // current, update, expected
    const std::
        vector<std::tuple<std::string, std::string, bool>>
            cases =
                {
                    {"16.2", "16.10", true},  // 2 < 10 as numbers
                    {"16.2", "16.2a", true},  // no character sorts first
                    {"16.2a", "16.2b", true},  {"16.2b", "16.2a", false},
                    {"16.2.1", "16.2", false},  // the release has no third part
                    {"16.2", "16.2", false},   {"16.10", "16.9", false},
                    {"1.0", "1.0.5", true},  // a further part above 0 is newer
                    {"1.0", "1.0.0", false},   {"", "1.0", true},
                    {"1.0", "", false},        {"1.0", "n.a.", false},
                    {"1.0", "N.A.", false},
                };
    PackageItem& item = MakeItem("CVPKG/Cmp");
    for (const auto& [current, update, expected] : cases) {
        item.Version = Text(current);
        item.UpdateVersion = Text(update);
        EXPECT_EQ(HasUpdate(item), expected) << current << " -> " << update;
    }
}

TEST_F(UpdateVersionTest, HasUpdateIsFalseWhenTheReleaseIsInstalledAndAnOlderBetaExists)
{
    PackageItem& item = MakeItem("CVPKG/Same", Database("Same", {{"1.0", T1}, {"1.1", T2, true}, {"1.0.5", T3}}));
    item.Version = YString("1.0.5");
    ComputeUpdateVersion(item, true);
    EXPECT_FALSE(HasUpdate(item));
    item.Version = YString("1.0");
    EXPECT_TRUE(HasUpdate(item));
}

TEST_F(UpdateVersionTest, FixedVersionNeverHasAnUpdate)
{
    PluginRecord& record = MakeRecord("Fixed", "1.0");
    PackageItem& item = MakeItem("CVPKG/Fixed", Database("Fixed", {{"2.0", T1}}), "global");
    item.Plugin = &record;
    item.Version = YString("1.0");
    ComputeUpdateVersion(item, false);
    EXPECT_FALSE(HasUpdate(item));
    item.Flags = YString("");  // not global: the manual version does not hold the package
    EXPECT_TRUE(HasUpdate(item));
}

TEST_F(UpdateVersionTest, NoticeLinesUseTheDisplayNameOnceWithTheVersionsOfGlobalPackages)
{
    PluginRecord& record = MakeRecord("Rev");
    record.DefinitionElement->SetAttribute("namevisual", Text("Reverb & Co"));
    PackageItem& global = MakeItem("CVPKG/Rev", nullptr, "GLOBAL");
    global.Plugin = &record;
    global.Version = YString("1.0");
    global.UpdateVersion = YString("1.2");
    PackageItem& presets = MakeItem("CVPKG/Rev-presets");
    presets.Plugin = &record;
    PackageItem& shared = MakeItem("CVPKG/Shared");
    PackageItem& plain = MakeItem("CVPKG/Plain");
    plain.PluginName = YString("Plain");

    YStringArray names;
    YStringArray details;
    AddUpdateNoticeLine(presets, names, details);
    AddUpdateNoticeLine(global, names, details);
    AddUpdateNoticeLine(shared, names, details);
    AddUpdateNoticeLine(plain, names, details);
    AddUpdateNoticeLine(shared, names, details);
    ASSERT_EQ(names.GetCount(), 3);
    ASSERT_EQ(details.GetCount(), 3);
    EXPECT_EQ(Std(names[0]), "Reverb & Co");
    EXPECT_EQ(Std(details[0]), "1.0 to 1.2");
    EXPECT_EQ(Std(names[1]), "Shared files");
    EXPECT_EQ(Std(details[1]), "");
    EXPECT_EQ(Std(names[2]), "Plain");

    PluginRecord& bare = MakeRecord("Bare");
    PackageItem& linked = MakeItem("CVPKG/Bare");
    linked.Plugin = &bare;
    EXPECT_EQ(Std(GetNoticeDisplayName(linked)), "Bare");
}

YStringArray Names(int count)
{
    YStringArray names;
    for (int i = 0; i < count; ++i)
        names.Add(Text("P" + std::to_string(i)));
    return names;
}

TEST(NoticeSection, EscapesNamesAndDetails)
{
    YStringArray names;
    names.Add(Text("A & <B>"));
    names.Add(Text("C"));
    YStringArray details;
    details.Add(Text("1.0 <b>&"));
    details.Add(YString());
    YString text("start");
    AppendNoticeSection(text, YString("Updated plugins"), names, details);
    EXPECT_EQ(Std(text), "start<p><p><b>Updated plugins (2)</b><p>A &amp; &lt;B&gt; <alpha value=128>1.0 "
                         "&lt;b&gt;&amp;</alpha><p>C");
}

TEST(NoticeSection, TwelveNamesOnePerLineThirteenInOneParagraph)
{
    YStringArray twelve = Names(12);
    YStringArray details;
    for (int i = 0; i < 12; ++i)
        details.Add(Text("v" + std::to_string(i)));
    YString text;
    AppendNoticeSection(text, YString("T"), twelve, details);
    std::string expected = "<p><p><b>T (12)</b>";
    for (int i = 0; i < 12; ++i)
        expected += "<p>P" + std::to_string(i) + " <alpha value=128>v" + std::to_string(i) + "</alpha>";
    EXPECT_EQ(Std(text), expected);

    YStringArray thirteen = Names(13);
    details.Add(Text("v12"));
    text = YString();
    AppendNoticeSection(text, YString("T"), thirteen, details);
    expected = "<p><p><b>T (13)</b><p>";
    for (int i = 0; i < 13; ++i)
        expected += (i > 0 ? ", P" : "P") + std::to_string(i);
    EXPECT_EQ(Std(text), expected);

    text = YString("same");
    AppendNoticeSection(text, YString("T"), YStringArray(), details);
    EXPECT_EQ(Std(text), "same");

    // Fewer details than names: the names without one have none.
    text = YString();
    AppendNoticeSection(text, YString("T"), Names(2), YStringArray());
    EXPECT_EQ(Std(text), "<p><p><b>T (2)</b><p>P0<p>P1");
}

class HelpRecorder : public QuarriosView {
public:
    YString ShowHelpWindow(const YString& content, const YString& title, const YStringArray& buttons) override
    {
        shown.push_back({Std(content), Std(title), Std(YStringArray::Join(buttons, YString("|")))});
        return answer;
    }
    std::vector<std::vector<std::string>> shown;
    YString answer = YString("Later");
};

TEST(UpdateNotice, AsksWithNewAndUpdatedPluginsAndEmptiesTheNewOnes)
{
    HelpRecorder view;
    YStringArray newPlugins = Names(1);
    YStringArray names = Names(1);
    YStringArray details;
    details.Add(Text("1 to 2"));
    view.answer = YString("Update now");
    EXPECT_TRUE(ShowUpdateNotice(view, true, newPlugins, names, details));
    EXPECT_TRUE(newPlugins.IsEmpty());
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0][0], "<b>A new version of the installed plugins is available.</b><p>Would you like to "
                                "update them now?<p><p><b>New plugins (1)</b><p>P0<p><p><b>Updated plugins "
                                "(1)</b><p>P0 <alpha value=128>1 to 2</alpha>");
    EXPECT_EQ(view.shown[0][1], "Update available");
    EXPECT_EQ(view.shown[0][2], "Update now|Later");

    view.answer = YString("Later");
    EXPECT_FALSE(ShowUpdateNotice(view, true, newPlugins, names, details));

    // Not asking: only "Later", and the text says the update runs.
    view.answer = YString("Update now");
    EXPECT_FALSE(ShowUpdateNotice(view, false, newPlugins, names, details));
    EXPECT_EQ(view.shown[2][2], "Later");
    EXPECT_EQ(view.shown[2][0].rfind("<b>A new version of the installed plugins is available.</b><p>Updating now!"
                                     "<p><p><b>Updated plugins (1)</b>",
                                     0),
              0u);
}

TEST(UpdateNotice, NewPluginsNoticeOnlyWithNewPlugins)
{
    HelpRecorder view;
    YStringArray newPlugins;
    ShowNewPluginsNotice(view, newPlugins);
    EXPECT_TRUE(view.shown.empty());
    newPlugins.Add(Text("Echo<1>"));
    ShowNewPluginsNotice(view, newPlugins);
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0][0], "<b>New plugins have been released since you last used this manager.</b><p><p><b>"
                                "New plugins (1)</b><p>Echo&lt;1&gt;");
    EXPECT_EQ(view.shown[0][1], "New plugins");
    EXPECT_TRUE(newPlugins.IsEmpty());
}

}  // namespace
