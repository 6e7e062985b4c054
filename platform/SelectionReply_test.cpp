#include "platform/SelectionReply.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

SelectionPiece Piece(SelectionType type, std::string_view bytes, int format = 8, bool whole = true)
{
    return SelectionPiece{type, format, whole, bytes};
}

}  // namespace

TEST(SelectionReplyTest, AWholePropertyIsReadByItsType)
{
    const struct {
        SelectionPiece piece;
        ClipboardTarget wanted;
        ClipboardStatus status;
        std::string bytes;
    } cases[] = {
        {Piece(SelectionType::Utf8String, "\xC3\xA9\xE2\x82\xAC"), ClipboardTarget::Utf8String, ClipboardStatus::Ok,
         "\xC3\xA9\xE2\x82\xAC"},
        {Piece(SelectionType::Utf8String, "\xC3\xA9\xE2\x82\xAC"), ClipboardTarget::Latin1String, ClipboardStatus::Ok,
         "\xE9?"},
        {Piece(SelectionType::String, "\xE9"), ClipboardTarget::Utf8String, ClipboardStatus::Ok, "\xC3\xA9"},
        {Piece(SelectionType::String, "\xE9"), ClipboardTarget::Latin1String, ClipboardStatus::Ok, "\xE9"},
        {Piece(SelectionType::Utf8String, ""), ClipboardTarget::Utf8String, ClipboardStatus::Ok, ""},
        {Piece(SelectionType::Other, "x"), ClipboardTarget::Utf8String, ClipboardStatus::NoData, ""},
        {Piece(SelectionType::Absent, ""), ClipboardTarget::Utf8String, ClipboardStatus::NoData, ""},
        {Piece(SelectionType::Utf8String, "xy", 32), ClipboardTarget::Utf8String, ClipboardStatus::NoData, ""},
        {Piece(SelectionType::Utf8String, "xy", 8, false), ClipboardTarget::Utf8String, ClipboardStatus::NoData, ""},
        {Piece(SelectionType::Utf8String, "123456"), ClipboardTarget::Utf8String, ClipboardStatus::TooLarge, ""},
    };
    for (const auto& c : cases) {
        SelectionReply reply(5);
        EXPECT_TRUE(reply.Begin(c.piece));
        EXPECT_EQ(reply.GetStatus(), c.status) << c.piece.bytes;
        EXPECT_EQ(reply.TakeTarget(c.wanted), c.bytes) << c.piece.bytes;
    }
}

TEST(SelectionReplyTest, IncrChunksAddUpToTheEmptyOne)
{
    SelectionReply reply(8);
    EXPECT_FALSE(reply.Begin(Piece(SelectionType::Incr, "", 32)));
    EXPECT_FALSE(reply.Add(Piece(SelectionType::Absent, "")));  // a deletion notice
    EXPECT_FALSE(reply.Add(Piece(SelectionType::String, "ab\xE9")));
    EXPECT_FALSE(reply.Add(Piece(SelectionType::String, "cd")));
    EXPECT_TRUE(reply.Add(Piece(SelectionType::String, "")));
    EXPECT_EQ(reply.GetStatus(), ClipboardStatus::Ok);
    EXPECT_EQ(reply.TakeTarget(ClipboardTarget::Utf8String), "ab\xC3\xA9"
                                                             "cd");

    // Beyond the limit, or a chunk that is no text, ends the transfer.
    EXPECT_FALSE(reply.Begin(Piece(SelectionType::Incr, "", 32)));
    EXPECT_FALSE(reply.Add(Piece(SelectionType::Utf8String, "12345")));
    EXPECT_TRUE(reply.Add(Piece(SelectionType::Utf8String, "6789")));
    EXPECT_EQ(reply.GetStatus(), ClipboardStatus::TooLarge);
    EXPECT_EQ(reply.TakeTarget(ClipboardTarget::Utf8String), "");
    EXPECT_FALSE(reply.Begin(Piece(SelectionType::Incr, "", 32)));
    EXPECT_TRUE(reply.Add(Piece(SelectionType::Other, "x")));
    EXPECT_EQ(reply.GetStatus(), ClipboardStatus::NoData);
}

TEST(SelectionReplyTest, TargetsBecomeBlocksWithTerminators)
{
    std::string block;
    EXPECT_EQ(BlockFromTarget(13, "a\xC3\xA9", block), ClipboardStatus::Ok);
    EXPECT_EQ(block, std::string("a\0\xE9\0\0\0", 6));
    EXPECT_EQ(BlockFromTarget(1, "\xE9", block), ClipboardStatus::Ok);
    EXPECT_EQ(block, std::string("\xE9\0", 2));
}
