#include "platform/Xattr.h"
#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

TEST(XattrTest, StreamsAreUserAttributes)
{
    testsupport::TempFolder temp;
    const std::string folder = temp.Path();
    const std::string file = folder + "/setup.bin";
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);

    EXPECT_EQ(StreamAttributeName("Zone.Identifier"), "user.Zone.Identifier");
    const std::string zone = "[ZoneTransfer]\r\nZoneId=3\r\n";
    int error = WriteFileStream(file, "Zone.Identifier", zone);
    if (error == ENOTSUP) {
        GTEST_SKIP() << "the file system keeps no extended attributes";
    }
    ASSERT_EQ(error, 0);
    std::string read;
    EXPECT_EQ(ReadFileStream(file, "Zone.Identifier", read), 0);
    EXPECT_EQ(read, zone);

    // Binary contents and an empty stream.
    const std::string binary("a\0b\xff", 4);
    EXPECT_EQ(WriteFileStream(file, "bin", binary), 0);
    EXPECT_EQ(ReadFileStream(file, "bin", read), 0);
    EXPECT_EQ(read, binary);
    EXPECT_EQ(WriteFileStream(file, "empty", ""), 0);
    read = "old";
    EXPECT_EQ(ReadFileStream(file, "empty", read), 0);
    EXPECT_EQ(read, "");

    std::vector<std::string> streams;
    EXPECT_EQ(ListFileStreams(file, streams), 0);
    std::sort(streams.begin(), streams.end());
    EXPECT_EQ(streams, (std::vector<std::string>{"Zone.Identifier", "bin", "empty"}));

    EXPECT_EQ(RemoveFileStream(file, "Zone.Identifier"), 0);
    EXPECT_EQ(ReadFileStream(file, "Zone.Identifier", read), ENODATA);
    EXPECT_EQ(RemoveFileStream(file, "Zone.Identifier"), ENODATA);
    EXPECT_EQ(ReadFileStream(folder + "/missing", "x", read), ENOENT);
}
