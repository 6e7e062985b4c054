/*
 * Checks the stored zoom view by writing it into an element tree and reading it back, and by
 * reading XML with windows that are reversed, out of range or not finite.
 */
#include "graphs/GraphZoomState.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YFileStream.h"
#include "text/YElement.h"

namespace {

void LoadText(YElement& root, const std::string& bytes)
{
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so loading would find nothing without this.
    stream.Seek(0, YStream::FromStart);
    root.LoadXML(stream);
}

GraphZoomState ReadFrom(const std::string& xml)
{
    YElement root;
    LoadText(root, xml);
    GraphZoomState state;
    // Flags of 0 mean reading.
    YElementIO io{0, &root};
    state.Serialize(io, YString("Zoom"));
    return state;
}

TEST(GraphZoomState, DefaultViewLeavesNothingAndOthersRoundTrip)
{
    YElement root(YString("S"));
    GraphZoomState view;
    YElementIO writer{YElementIO::WriteFlag, &root};
    view.Serialize(writer, YString("Zoom"));
    EXPECT_FALSE(root.HasChildren());

    view.MinX = 0.25;
    view.MaxY = 0.5;
    view.LY = true;
    view.Serialize(writer, YString("Zoom"));
    ASSERT_TRUE(root.HasChildren());
    // MinX, MaxY and LY differ from the default; the other three values are not written.
    EXPECT_EQ(root.firstChild->attributeCount, 3);
    GraphZoomState back;
    // Set beforehand to show that reading resets a flag whose attribute is missing.
    back.LX = true;
    YElementIO reader{0, &root};
    back.Serialize(reader, YString("Zoom"));
    EXPECT_EQ(back.MinX, 0.25);
    EXPECT_EQ(back.MaxX, 1);
    EXPECT_EQ(back.MaxY, 0.5);
    EXPECT_FALSE(back.LX);
    EXPECT_TRUE(back.LY);
    // Reading an absent view neither leaves an element behind.
    YElement empty(YString("S"));
    YElementIO emptyReader{0, &empty};
    back.Serialize(emptyReader, YString("Zoom"));
    EXPECT_FALSE(empty.HasChildren());
    EXPECT_EQ(back.MinX, 0);
}

TEST(GraphZoomState, ReadingKeepsWindowsInRange)
{
    GraphZoomState s = ReadFrom("<S><Zoom MinX=\"0.5\" MaxX=\"0.2\" MinY=\"3\" MaxY=\"7\"/></S>");
    // The stored maximum lies below the minimum and is lifted to just above it.
    EXPECT_EQ(s.MaxX, 0.5 + 1e-10);
    EXPECT_EQ(s.MinY, 0.9999999999);
    EXPECT_EQ(s.MaxY, 1);
    // -1e400 is beyond the range of a double, so it counts as not finite like the others.
    s = ReadFrom("<S><Zoom MinX=\"nan\" MaxX=\"inf\" MinY=\"-1e400\" MaxY=\"nan\"/></S>");
    EXPECT_EQ(s.MinX, 0);
    EXPECT_EQ(s.MaxX, 1);
    EXPECT_EQ(s.MinY, 0);
    EXPECT_EQ(s.MaxY, 1);
}

}  // namespace
