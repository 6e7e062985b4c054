// A package file cut short by another process while it is being installed: the installation
// ends with an error, the files keep their previous version, and no temporary file stays
// behind.

#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/engine/FileOperations.h"
#include "app/engine/FileOperationsTestSupport.h"
#include "core/YException.h"
#include "testsupport/TestData.h"

using namespace enginetest;

namespace {

using ShrunkPackageTest = FileOperationsTest;

TEST_F(ShrunkPackageTest, InstallationEndsWithAnErrorAndKeepsThePreviousFile)
{
    for (uint32_t flags : {0u, 1u, 33u}) {
        SCOPED_TRACE(flags);
        const std::string target = "t" + std::to_string(flags);
        const std::string file = "p" + std::to_string(flags) + ".pkg";
        Put(target + "/big.dll", "previous version");
        TestPackage package;
        package.File(nullptr, "small.dll", "create", "small");
        package.File(nullptr, "big.dll", "create", testsupport::PatternBytes(256 * 1024, flags));
        library = package.Build(Sys(file), flags);
        library->SetAttribute("enabled", YVariant(int32_t(1)));
        library->SetAttribute("currentpath", YVariant(P(target)));
        // The first entry lies in the first page, which stays.
        ASSERT_EQ(::truncate(Sys(file).c_str(), 4096), 0);

        std::string message;
        try {
            ProcessFileItems(context, *library, library.get(), nullptr, nullptr);
        } catch (const YException& e) {
            message = e.message.ToUTF8StdString();
        }
        EXPECT_EQ(message, "The file " + Sys(file) + " changed while it was being read.");
        // The package's files take their places together: the stored entry in the page that
        // stays is written, but a failed package leaves none of its files (nor a temporary one).
        std::map<std::string, std::string> tree = Snapshot(Sys(target));
        EXPECT_EQ(tree, (std::map<std::string, std::string>{{"big.dll", "previous version"}}));
    }
}

}  // namespace
