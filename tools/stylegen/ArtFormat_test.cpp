/*
 * Pins how art text is read, from single values up to whole XML documents. Numbers become counts
 * of 64ths, a keyframed number gives one such count for a frame, and ReadArtText builds the
 * document that holds them as shapes. The refusal tests run tables through one loop and print the
 * failing input. Where a reader reports an error by YException, the tests check that it is thrown,
 * and for documents also what it says.
 */
#include "tools/stylegen/ArtFormat.h"

#include "core/YException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace stylegen;

// A value is stored as a count of 64ths, so 2.5 reads as 2.5 * 64 = 160. The small rows sit on
// both sides of half a unit: 0.007813 * 64 = 0.500032 gives 1, while 0.0078 * 64 = 0.4992 gives 0.
// Six decimals are taken and a seventh is refused. 10000 is still accepted, and one millionth more
// is not. The whole text must be the number, so blanks, exponents and hex are refused.
TEST(ArtFormatTest, NumbersReadExactlyInto64ths)
{
    const struct {
        const char* text;
        bool valid;
        int64_t value;
    } cases[] = {
        {"4", true, 256},
        {"2.5", true, 160},
        {"-0.5", true, -32},
        {"+1", true, 64},
        {".25", true, 16},
        {"3.", true, 192},
        {"0.007813", true, 1},
        {"0.0078", true, 0},
        {"-0.007813", true, -1},
        {"10000", true, 640000},
        {"10000.000001", false, 0},
        {"0.1234567", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1e3", false, 0},
        {"1.2.3", false, 0},
        {" 4", false, 0},
        {"4 ", false, 0},
        {"0x10", false, 0},
        {"nan", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        int64_t value = 0;
        EXPECT_EQ(ParseArtValue(c.text, value), c.valid) << c.text;
        // The 0 in the refused rows is only a filler: nothing is promised about what the parser
        // leaves in value when it returns false.
        if (c.valid) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The keys lie evenly between the first and the last frame, so frame f of n stands at f * (keys -
// 1) / (n - 1), counted in keys.
TEST(ArtFormatTest, KeyframesSpreadOverTheFramesAndRoundHalfAway)
{
    const ArtNumber ramp = ParseArtNumber("0:4", "t");
    EXPECT_EQ(ramp.At(0, 5), 0);
    // Position 1 * 1 / 4 = 0.25 between the keys 0 and 256, hence 64.
    EXPECT_EQ(ramp.At(1, 5), 64);
    EXPECT_EQ(ramp.At(4, 5), 256);
    // Three keys over five frames: frame 1 lies halfway along the first segment.
    const ArtNumber vee = ParseArtNumber("0:2:0", "t");
    EXPECT_EQ(vee.At(1, 5), 64);
    // Position 2 * 2 / 4 = 1 falls exactly on the middle key, so its 128 comes back unblended.
    // Frame 3 is halfway down the second segment.
    EXPECT_EQ(vee.At(2, 5), 128);
    EXPECT_EQ(vee.At(3, 5), 64);
    // -1/64 halfway: -0.5 rounds away from zero.
    const ArtNumber tiny = ParseArtNumber("0:-0.015625", "t");
    // Truncation or rounding half up would give 0 here, so this value tells the rounding rules
    // apart.
    EXPECT_EQ(tiny.At(1, 3), -1);
    // A single key holds for every frame: 7 * 64 = 448.
    EXPECT_EQ(ParseArtNumber("7", "t").At(3, 9), 448);
    // With one frame the spread n - 1 is 0, so this case cannot go through the usual division.
    EXPECT_EQ(ramp.At(0, 1), 0);  // one frame takes the first key
    // An empty key between two colons is an error. It is neither skipped nor read as 0.
    EXPECT_THROW(ParseArtNumber("1::2", "t"), YException);
}

TEST(ArtFormatTest, ColoursAreEightHexDigits)
{
    // The pairs are red, green, blue, alpha, and the digits may be of either case: FF, 80, 00, c0
    // give 255, 128, 0, 192.
    EXPECT_EQ(ParseArtColor("FF8000c0", "t"), (ArtColor{255, 128, 0, 192}));
    // Six digits do not imply an opaque alpha. The last two texts have the right length of eight,
    // so they fail on their characters alone.
    for (const char* bad : {"FF8000", "FF8000C0F", "GG8000C0", "#F8000C0"})
        EXPECT_THROW(ParseArtColor(bad, "t"), YException) << bad;
}

// Each mistake is refused with a message naming what is wrong.
TEST(ArtFormatTest, BadDocumentsAreRefusedWithTheirReason)
{
    // The message is a fragment to be found in the error text, so the wording around it may change
    // without touching this table.
    const struct {
        const char* xml;
        const char* message;
    } cases[] = {
        {"<picture width=\"4\" height=\"4\" kind=\"mask\"/>", "root element"},
        {"<art width=\"4\" height=\"4\"/>", "\"kind\" is missing"},
        {"<art width=\"4\" height=\"4\" kind=\"vector\"/>", "neither mask nor image"},
        {"<art width=\"4.5\" height=\"4\" kind=\"mask\"/>", "not a whole number"},
        {"<art width=\"0\" height=\"4\" kind=\"mask\"/>", "not a whole number"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\" frames=\"300\"/>", "not a whole number"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><square x=\"1\"/></art>", "unknown shape \"square\""},
        // Knob strip coding: square frames of an image, two or more, mode 0 to 2.
        {"<art width=\"4\" height=\"4\" frames=\"3\" kind=\"mask\" knobcompression=\"1\"/>", "knob strip"},
        {"<art width=\"4\" height=\"4\" kind=\"image\" knobcompression=\"1\"/>", "knob strip"},
        {"<art width=\"4\" height=\"2\" frames=\"3\" kind=\"image\" knobcompression=\"2\"/>", "knob strip"},
        {"<art width=\"4\" height=\"4\" frames=\"3\" kind=\"image\" knobcompression=\"3\"/>", "from 0 to 2"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><rect x=\"1\" y=\"1\" w=\"1\" h=\"1\" colour=\"FFFFFFFF\" "
         "fill=\"FFFFFFFF\"/></art>",
         "unknown attribute \"colour\""},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><rect x=\"1\" y=\"1\" w=\"1\" fill=\"FFFFFFFF\"/></art>",
         "\"h\" is missing"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><rect x=\"1\" y=\"1\" w=\"1\" h=\"1\"/></art>", "neither fill"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><circle cx=\"1\" cy=\"1\" r=\"1\" outline=\"FFFFFFFF\"/></art>",
         "\"line\" is missing"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><circle cx=\"1\" cy=\"1\" r=\"1\" fill=\"FFFFFFFF\" "
         "gradient=\"0,0,1,1,FFFFFFFF,00000000\"/></art>",
         "either fill or gradient"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><polyline points=\"1,1 2,2\" line=\"1\"/></art>",
         "needs an outline"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><polygon points=\"1,1 2,2\" fill=\"FFFFFFFF\"/></art>",
         "too few points"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><polygon points=\"1,1 2 3,3\" fill=\"FFFFFFFF\"/></art>",
         "not a point"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><rect x=\"1\" y=\"1\" w=\"1\" h=\"1\" cornertype=\"bevel\" "
         "fill=\"FFFFFFFF\"/></art>",
         "neither round nor cut"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><rect x=\"one\" y=\"1\" w=\"1\" h=\"1\" "
         "fill=\"FFFFFFFF\"/></art>",
         "\"x\": \"one\" is not a number"},
        {"<art width=\"4\" height=\"4\" kind=\"mask\"><rect x=\"1\"", "test:"},
    };
    for (const auto& c : cases) {
        // ADD_FAILURE is reached only when the document was accepted. An exception of another type
        // is not caught here and fails the test by itself.
        try {
            ReadArtText(c.xml, "test");
            ADD_FAILURE() << c.xml;
        } catch (const YException& error) {
            const std::string message = error.message.ToUTF8StdString();
            EXPECT_NE(message.find(c.message), std::string::npos) << c.xml << "\n" << message;
            // Searching backwards from position 0 can match only at the very start, so each
            // message has to begin with the source name given to ReadArtText. The last row, a
            // document cut off in mid-tag, asks for little more than that.
            EXPECT_EQ(message.rfind("test", 0), 0u) << message;
        }
    }
}

TEST(ArtFormatTest, ReadsEveryShapeWithItsDefaults)
{
    // One shape of each kind, in an order the index checks below rely on. The polyline separates
    // its points once by a space and once by a tab, and both must split the list.
    const ArtDocument document =
        ReadArtText("<art width=\"64\" height=\"64\" frames=\"33\" kind=\"image\">"
                    "<rect x=\"4\" y=\"6\" w=\"24\" h=\"20\" corner=\"3\" cornertype=\"cut\" fill=\"FFFFFFFF\"/>"
                    "<circle cx=\"16\" cy=\"16\" r=\"9\" outline=\"FFFFFFFF\" line=\"2.5\"/>"
                    "<ellipse cx=\"16\" cy=\"16\" rx=\"9\" ry=\"6\" gradient=\"0,0,0,32,FFFFFFFF,00000000\"/>"
                    "<arc cx=\"16\" cy=\"16\" rx=\"10\" ry=\"10\" x0=\"26\" y0=\"16\" x1=\"16\" y1=\"6\" line=\"2.5\" "
                    "outline=\"FFFFFFFF\"/>"
                    "<polygon points=\"4,4 28,16 4,28\" fill=\"FFFFFFFF\" outline=\"000000FF\" line=\"1\"/>"
                    "<polyline points=\"6,16 13,23\t26,9\" line=\"2.5\" outline=\"FFFFFFFF\" cap=\"butt\"/>"
                    "</art>",
                    "test");
    EXPECT_EQ(document.frames, 33);
    EXPECT_EQ(document.kind, ArtKind::Image);
    // The attribute is absent above, which means no strip coding.
    EXPECT_EQ(document.knobCompression, 0);
    // Two square frames of an image are the fewest that a strip coding accepts.
    EXPECT_EQ(ReadArtText("<art width=\"4\" height=\"4\" frames=\"2\" kind=\"image\" knobcompression=\"2\"/>", "test")
                  .knobCompression,
              2);
    // An ASSERT, because the lines below index the shapes and must not run on a shorter list.
    ASSERT_EQ(document.shapes.size(), 6u);
    EXPECT_EQ(document.shapes[0].cornerType, CornerType::Cut);
    EXPECT_EQ(document.shapes[1].line.At(0, 1), 160);
    EXPECT_TRUE(document.shapes[2].hasGradient);
    // The gradient text lists x0, y0, x1, y1 and then two colours, so y1 is the fourth number, 32,
    // held in 64ths.
    EXPECT_EQ(document.shapes[2].gradient.y1.At(0, 1), 32 * 64);
    EXPECT_EQ(document.shapes[3].kind, ShapeKind::Arc);
    // Fill and outline may stand together on one shape, whereas fill and gradient may not.
    EXPECT_TRUE(document.shapes[4].hasFill && document.shapes[4].hasOutline);
    EXPECT_EQ(document.shapes[5].points.size(), 3u);
    EXPECT_EQ(document.shapes[5].cap, CapType::Butt);
}

}  // namespace
