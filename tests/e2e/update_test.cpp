// An update from end to end: a silent run installs version 1 of the demo catalogue, then the
// server offers version 2 and a second silent run updates every package: new bytes and times
// in place, Cobalt's old binary removed from all three folders and its new one added. A silent
// uninstallation afterwards leaves nothing of either version.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestData.h"
#include "tests/e2e/E2eHarness.h"
#include "tools/demo_catalog/DemoCatalog.h"

namespace {

using namespace e2e;

TEST(UpdateTest, UpdateFromV1ToV2)
{
    testsupport::TempFolder catalogFolder("quarrio-e2e-update-");
    const DemoCatalog v1 = WriteDemoCatalog(catalogFolder.Path());
    testsupport::HttpsTestServer server(ServingFolder(catalogFolder.Path()));

    Home home;
    const RunResult first = home.Run({"/silent"}, server.HostPort());
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    ExpectInstalledExactly(home, v1);

    const DemoCatalog v2 = WriteDemoCatalog(catalogFolder.Path(), 2);
    server.ClearRequests();
    const RunResult second = home.Run({"/silent"}, server.HostPort());
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    ExpectInstalledExactly(home, v2);
    // Only the new packages were fetched: nothing of version 1 again.
    for (const DemoPackage& package : v1.packages)
        EXPECT_TRUE(server.RequestsFor(package.serverPath).empty()) << package.serverPath;
    for (const DemoPackage& package : v2.packages)
        EXPECT_FALSE(server.RequestsFor(package.serverPath).empty()) << package.serverPath;

    // A third run finds nothing to update and leaves the files as they are.
    const Snapshot updated = TakeSnapshot(home, v2);
    server.ClearRequests();
    const RunResult third = home.Run({"/silent"}, server.HostPort());
    ASSERT_EQ(third.exitCode, 0) << third.out << third.err;
    EXPECT_EQ(DescribeDifference(updated, TakeSnapshot(home, v2)), "");
    for (const DemoPackage& package : v2.packages)
        EXPECT_TRUE(server.RequestsFor(package.serverPath).empty()) << package.serverPath;

    // The updated records uninstall everything: no file of either version stays.
    const RunResult uninstall = home.Run({"/silent", "/uninstall"}, server.HostPort());
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
    for (const std::string& folder : home.PluginFolders())
        EXPECT_EQ(FilesBelow(folder), std::set<std::string>()) << folder;
}

}  // namespace
