/*
 * Fills records from hand-made finder entries and checks every field, without touching the file
 * system.
 */
#include "core/DirectorySettings.h"

#include <gtest/gtest.h>

namespace {

YFileFinder::Entry MakeEntry(const char* name, bool folder, bool fullPath, uint8_t priority)
{
    YFileFinder::Entry entry;
    entry.name = YString::FromLiteral(name);
    entry.isFolder = folder;
    entry.isFullPath = fullPath;
    entry.priority = priority;
    return entry;
}

}  // namespace

TEST(DirectorySettings, InitFromEntryTakesNameFlagsAndRank)
{
    struct Row {
        YFileFinder::Entry entry;
        const char* display;
    } rows[] = {
        {MakeEntry("Music", true, false, 0), "Music"},
        {MakeEntry("song.wav", false, false, 0), "song.wav"},
        {MakeEntry("/home/u/Documents", true, true, 1), "Documents"},
        {MakeEntry("/media/stick", true, false, 0), "/media/stick"},  // a drive keeps its whole path
        {MakeEntry("/", true, true, 1), "/"},
    };
    for (const Row& r : rows) {
        DirectorySettings record;
        // Stale values go in first, so that a field which InitFromEntry leaves alone shows up as a
        // failure.
        record.displayText = YString("stale");
        record.rank = 9;
        record.InitFromEntry(r.entry);
        EXPECT_EQ(record.name, r.entry.name);
        EXPECT_EQ(record.displayText.ToUTF8StdString(), r.display);
        EXPECT_EQ(record.isFolder, r.entry.isFolder);
        EXPECT_EQ(record.isDriveList, r.entry.isFullPath);
        EXPECT_EQ(record.rank, int8_t(r.entry.priority));
    }
}
