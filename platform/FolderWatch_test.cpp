// The folder watch on a real folder: what makes it answer true, and that it answers false while
// nothing happened to the name.

#include "platform/FolderWatch.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "testsupport/TestData.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path)
{
    std::ofstream(path) << "<AddonsInstall/>";
}

}  // namespace

TEST(FolderWatchTest, TellsWhenTheNameAppearsAndOnlyThen)
{
    const struct {
        const char* name;
        std::function<void(const fs::path& folder)> change;
        bool appeared;
    } cases[] = {
        {"nothing", [](const fs::path&) {}, false},
        {"written", [](const fs::path& f) { Write(f / "Requests.xml"); }, true},
        {"moved in from a temporary file",
         [](const fs::path& f) {
             Write(f / "Requests.xml.~tmp");
             fs::rename(f / "Requests.xml.~tmp", f / "Requests.xml");
         },
         true},
        {"another name", [](const fs::path& f) { Write(f / "Other.xml"); }, false},
        {"a longer name", [](const fs::path& f) { Write(f / "Requests.xml.bak"); }, false},
        {"a folder of that name", [](const fs::path& f) { fs::create_directory(f / "Requests.xml"); }, true},
        {"in a sub-folder",
         [](const fs::path& f) {
             fs::create_directory(f / "sub");
             Write(f / "sub" / "Requests.xml");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        platform::FolderWatch watch(folder.Path(), "Requests.xml");
        ASSERT_TRUE(watch.IsWatching());
        EXPECT_TRUE(watch.TakeAppearance());  // the first: the file may have been there before
        EXPECT_FALSE(watch.TakeAppearance());
        c.change(folder.Path());
        EXPECT_EQ(watch.TakeAppearance(), c.appeared);
        EXPECT_FALSE(watch.TakeAppearance());  // once for each appearance
    }
}

// Where it cannot know, it says true, every time until a watch is made again.
TEST(FolderWatchTest, WithoutAWatchEveryAnswerIsTrue)
{
    testsupport::TempFolder folder;
    const fs::path missing = fs::path(folder.Path()) / "later";
    platform::FolderWatch watch(missing.string(), "Requests.xml");
    EXPECT_FALSE(watch.IsWatching());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(watch.TakeAppearance());

    // The folder appears: the next call makes the watch (and is true once more), then it tells.
    fs::create_directory(missing);
    EXPECT_TRUE(watch.TakeAppearance());
    EXPECT_TRUE(watch.IsWatching());
    EXPECT_FALSE(watch.TakeAppearance());

    // The folder goes, and comes back: the lost watch answers true until it is made again.
    fs::remove_all(missing);
    EXPECT_TRUE(watch.TakeAppearance());
    EXPECT_FALSE(watch.IsWatching());
    fs::create_directory(missing);
    EXPECT_TRUE(watch.TakeAppearance());
    EXPECT_TRUE(watch.IsWatching());
    EXPECT_FALSE(watch.TakeAppearance());
    Write(missing / "Requests.xml");
    EXPECT_TRUE(watch.TakeAppearance());
}

TEST(FolderWatchTest, AFolderMovedAwayIsNoLongerWatched)
{
    testsupport::TempFolder folder;
    const fs::path watched = fs::path(folder.Path()) / "data";
    fs::create_directory(watched);
    platform::FolderWatch watch(watched.string(), "Requests.xml");
    EXPECT_TRUE(watch.TakeAppearance());
    fs::rename(watched, fs::path(folder.Path()) / "moved");
    Write(fs::path(folder.Path()) / "moved" / "Requests.xml");
    EXPECT_TRUE(watch.TakeAppearance());  // lost: true, though the name appeared elsewhere
    EXPECT_FALSE(watch.IsWatching());     // the path names no folder now
    EXPECT_TRUE(watch.TakeAppearance());
}

// The process's limit of open descriptors reached: no inotify instance, and the watch answers
// true as a poll would.
TEST(FolderWatchTest, WithoutDescriptorsItAnswersAsAPoll)
{
    testsupport::TempFolder folder;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit none = before;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    platform::FolderWatch watch(folder.Path(), "Requests.xml");
    const bool watching = watch.IsWatching();
    const bool first = watch.TakeAppearance();
    const bool second = watch.TakeAppearance();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_FALSE(watching);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}
