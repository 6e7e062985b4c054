/*
 * Checks how envelopes are stored in element trees and read back, in both the compact and the full
 * form. The helpers turn text into a tree, a tree into XML or YBX bytes, and run
 * YEnvelope::Serialize in either direction. The tests compare attributes, whole XML strings or the
 * fields of a second envelope that has read the tree. Options such as AllowBells and StoreRanges
 * are not part of the stored data, so each test sets them on the reading envelope before it reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/YFileStream.h"
#include "dsp/envelope/YEnvelope.h"
#include "text/XmlWriter.h"
#include "text/YElement.h"

namespace {

void LoadText(YElement& root, const std::string& bytes)
{
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position behind the last byte, so the stream must go back to the start
    // before it is parsed.
    stream.Seek(0, YStream::FromStart);
    root.LoadXML(stream);
}

std::string Xml(const YElement& root)
{
    YMemoryStream stream;
    root.WriteXML(stream, XmlLayout::Compact);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

std::string Ybx(const YElement& root)
{
    YMemoryStream stream;
    root.SaveYBX(stream, false);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

// Passes false for validate, which plays no part in writing.
void Write(YEnvelope& env, YElement& element)
{
    YElementIO io{YElementIO::WriteFlag, &element};
    env.Serialize(io, false);
}

// Validation is on by default; tests that pass false look at the values as they were read, without
// the Validate step.
void Read(YEnvelope& env, YElement& element, bool validate = true)
{
    YElementIO io{0, &element};
    env.Serialize(io, validate);
}

std::string Attr(const YElement& e, const char* name)
{
    const AttributeNode* node = e.FindAttribute(YKey(YString::FromLatin1(name)));
    // The text for an absent attribute lets a test tell it apart from one that is present but
    // empty.
    return node ? node->value.ToText().ToUTF8StdString() : std::string("<missing>");
}

std::string WrittenXml(YEnvelope& env)
{
    YElement root(YString("Env"));
    Write(env, root);
    // The document without its declaration and line breaks.
    std::string text = Xml(root);
    // Drops everything up to the first line break. Without a line break, find returns npos, npos +
    // 1 wraps to 0 and the text stays whole.
    text = text.substr(text.find('\n') + 1);
    std::erase(text, '\n');
    return text;
}

void ReadXml(YEnvelope& env, const std::string& xml, bool validate = true)
{
    YElement root;
    LoadText(root, xml);
    Read(env, root, validate);
}

TEST(EnvelopeStorage, CompactForm)
{
    struct Case {
        double startY, endY;
        const char* code;
    };
    // The code is the start level plus four times the end level, with 0 for the minimum, 1 for the
    // middle and 2 for the maximum: 0 to 1 gives 0 + 8 = 8, and 1 to 0.5 gives 2 + 4 = 6. A start
    // of 0.3 is no level, so that row expects the full form.
    const Case cases[] = {{0, 1, "8"}, {0.5, 0, "1"}, {1, 0.5, "6"}, {0.3, 1, "<missing>"}};
    for (const Case& c : cases) {
        YEnvelope env;
        env.Reset(c.startY, c.endY);
        YElement root(YString("Env"));
        Write(env, root);
        EXPECT_EQ(Attr(root, "ENVPRESET"), c.code) << c.startY;
        // The two forms exclude each other: Mode appears exactly when the code does not.
        EXPECT_EQ(Attr(root, "Mode"), std::string(c.code) == "<missing>" ? "Normal" : "<missing>");
        YEnvelope back;
        Read(back, root);
        ASSERT_EQ(back.GetPointCount(), 2);
        EXPECT_NEAR(back.GetPoint(0).y, c.startY, 1e-12);
        EXPECT_NEAR(back.GetPoint(1).y, c.endY, 1e-12);
        // Holds for every row: the compact form gets these flags from Reset, the full form from
        // the stored FlagsB.
        EXPECT_EQ(back.GetPoint(0).Flags, 0x8D);
        EXPECT_EQ(back.GetPoint(1).Flags, 0x8D);
    }

    // A locked end point needs the full form to keep its flag.
    YEnvelope locked;
    locked.Reset(0, 1);
    locked.GetPoint(1).Flags |= EnvelopePoint::Locked;
    YElement root(YString("Env"));
    Write(locked, root);
    EXPECT_EQ(Attr(root, "ENVPRESET"), "<missing>");
    YEnvelope back;
    Read(back, root);
    // The end-point flags 0x8D with the Locked bit 0x40 added.
    EXPECT_EQ(back.GetPoint(1).Flags, 0xCD);

    // "Assignable" comes before the code.
    YEnvelope plain;
    plain.Reset(0, 1);
    plain.Assignable = false;
    EXPECT_EQ(WrittenXml(plain), "<Env Assignable=\"0\" ENVPRESET=\"8\"/>");
}

TEST(EnvelopeStorage, FullFormAttributes)
{
    YEnvelope env;
    env.DeleteAllPoints();
    EnvelopePoint a(0, 0.25, 0.5);
    a.Type = EnvelopeMode3;
    EnvelopePoint b(0.5, 0.5, 0);
    // With c = 0 the default would be Mode 2, so this point must store its type. The first point
    // has c = 0.5, which already implies Mode 3, and its XML shows no Type.
    b.Type = EnvelopeMode3;
    b.SmoothingType = 1;
    b.SmoothX1 = 0.25;
    b.SmoothX2 = 0.75;  // not written under LockSides
    env.AppendPoint(a);
    env.AppendPoint(b);
    EXPECT_EQ(WrittenXml(env), "<Env Mode=\"Normal\"><Point y=\"0.25\" c=\"0.5\" FlagsB=\"-116\"/>"
                               "<Point x=\"0.5\" y=\"0.5\" Type=\"Mode 3\" FlagsB=\"-116\" "
                               "SmoothingType=\"Mode 2\" SmoothX1=\"0.25\"/></Env>");
}

TEST(EnvelopeStorage, ReadingTable)
{
    struct Case {
        const char* name;
        std::string xml;
        bool allowBells;
        int32_t mode;
        std::vector<double> xs;
        int32_t type0;
        double c0;
        uint8_t flags0;
    };
    // Flags of 0x0C are what a point gets when it stores none, and -115 is 0x8D, which includes
    // FixedX. That bit on the middle point is what keeps three coincident points from loading as
    // one.
    const Case cases[] = {
        {"DrawingMode over Bells",
         "<E Mode=\"Bells\" DrawingMode=\"1\"><Point x=\"0.5\"/></E>",
         true,
         1,
         {0.5},
         1,
         0,
         0x0C},
        {"Bells without AllowBells", "<E Mode=\"Bells\"><Point/></E>", false, 0, {0}, 1, 0, 0x0C},
        {"Bells allowed", "<E Mode=\"bells\"><Point/></E>", true, 2, {0}, 1, 0, 0x0C},
        {"c 1.7 reads as 1, no type gives Mode 3", "<E><Point c=\"1.7\"/></E>", false, 0, {0}, 2, 1, 0x0C},
        {"type names without case",
         "<E><Point Type=\"sines\" c=\"0.5\" FlagsB=\"-116\"/></E>",
         false,
         0,
         {0},
         12,
         0.5,
         0x8C},
        {"unknown type name", "<E><Point Type=\"Wobble\" c=\"0.5\"/></E>", false, 0, {0}, 1, 0.5, 0x0C},
        {"old fixed", "<E><Point fixed=\"1\"/></E>", false, 0, {0}, 1, 0, 0x0D},
        {"old Flags", "<E><Point Flags=\"1\"/></E>", false, 0, {0}, 1, 0, 0x81},
        {"non-finite numbers take defaults",
         "<E><Point x=\"nan\" y=\"-inf\" c=\"1e400\" SmoothX1=\"nan\"/><Point x=\"0.5\"/></E>",
         false,
         0,
         {0, 0.5},
         1,
         0,
         0x0C},
        {"three coincident with a fixed middle stay",
         "<E><Point x=\"0.5\"/><Point x=\"0.5\" FlagsB=\"-115\"/>"
         "<Point x=\"0.5\"/></E>",
         false,
         0,
         {0.5, 0.5, 0.5},
         1,
         0,
         0x0C},
        {"three coincident free points load as one",
         "<E><Point x=\"0.5\"/><Point x=\"0.5\"/><Point x=\"0.5\"/></E>",
         false,
         0,
         {0.5},
         1,
         0,
         0x0C},
        {"no points", "<E Mode=\"Normal\"/>", false, 0, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YEnvelope env;
        // Set before reading, because Serialize turns Bells into Normal when the option is off.
        env.SetOption(YEnvelope::AllowBells, c.allowBells);
        ReadXml(env, c.xml);
        EXPECT_EQ(env.Mode, c.mode);
        ASSERT_EQ(env.GetPointCount(), int32_t(c.xs.size()));
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_NEAR(env.GetPoint(int32_t(i)).x, c.xs[i], 1e-9);
        // The row without points has nothing more to compare; its type, c and flags are
        // placeholders.
        if (c.xs.empty())
            continue;
        const EnvelopePoint& p = env.GetPoint(0);
        EXPECT_EQ(p.Type, c.type0);
        EXPECT_EQ(p.c, c.c0);
        EXPECT_EQ(p.Flags, c.flags0);
        EXPECT_TRUE(std::isfinite(p.y) && std::isfinite(p.SmoothX1));
    }

    // Under LockSides a stored SmoothX2 is ignored.
    YEnvelope env;
    // The point stores no flags and so gets LockSides by default, which makes SmoothX2 a copy of
    // SmoothX1.
    ReadXml(env, "<E><Point SmoothX1=\"0.25\" SmoothX2=\"0.75\"/></E>");
    EXPECT_EQ(env.GetPoint(0).SmoothX2, 0.25);
}

TEST(EnvelopeStorage, RangesAndPresetMapping)
{
    YEnvelope stored;
    stored.SetOption(YEnvelope::StoreRanges, true);
    stored.MinX = 2;
    stored.MaxX = 4;
    // The writer's distance test is false for NaN, so no MaxY is stored and both the direct read
    // and the one through YBX fall back to 1.
    stored.MaxY = std::numeric_limits<double>::quiet_NaN();
    // Both y are 0, yet the envelope takes the full form, because StoreRanges rules out the
    // compact one; otherwise MinX would not be written.
    stored.Reset(0, 0);
    YElement root(YString("Env"));
    Write(stored, root);
    EXPECT_EQ(Attr(root, "MinX"), "2");
    YEnvelope back;
    back.SetOption(YEnvelope::StoreRanges, true);
    Read(back, root, false);
    EXPECT_EQ(back.MinX, 2);
    EXPECT_EQ(back.MaxX, 4);
    EXPECT_EQ(back.MaxY, 1);  // NaN (kept by YBX) reads as the default
    YElement ybx;
    {
        YMemoryStream stream;
        root.SaveYBX(stream, false);
        stream.Seek(0, YStream::FromStart);
        ybx.LoadYBX(stream);
    }
    YEnvelope fromYbx;
    fromYbx.SetOption(YEnvelope::StoreRanges, true);
    Read(fromYbx, ybx, false);
    EXPECT_EQ(fromYbx.MaxY, 1);

    // A preset made on 0..2 (x) is mapped onto the envelope's 0..1; an axis of zero width stays.
    YElement preset;
    LoadText(preset, "<E MinX=\"0\" MaxX=\"2\" MinY=\"3\" MaxY=\"3\"><Point x=\"1\" y=\"0.5\"/></E>");
    // Only a marked root makes Serialize map the points. x = 1 on 0..2 then becomes 0.5, while the
    // y range 3..3 has no width and y keeps its 0.5.
    preset.marks |= YElement::Mark0;
    YEnvelope mapped;
    Read(mapped, preset, false);
    EXPECT_EQ(mapped.GetPoint(0).x, 0.5);
    EXPECT_EQ(mapped.GetPoint(0).y, 0.5);
    preset.marks = 0;
    // The same element without the mark gives the stored x = 1. Reading into the used envelope
    // replaces its point, so index 0 is the new one.
    Read(mapped, preset, false);
    EXPECT_EQ(mapped.GetPoint(0).x, 1);
}

// Compares two stored trees instead of fields: whatever the first write, the read with validation
// and the second write do between them, the output must not change.
TEST(EnvelopeStorage, StoreLoadStoreRepeatsForEveryType)
{
    // Mode 2 survives only because the reading envelope allows Bells as well.
    for (int32_t mode : {0, 2}) {
        YEnvelope env;
        env.SetOption(YEnvelope::AllowBells, true);
        env.Mode = mode;
        env.SnapToGridY = true;
        env.OverrideUnitsX = 7;
        env.DeleteAllPoints();
        for (int32_t t = 0; t < EnvelopePointTypeCount; ++t) {
            // x rises with t, so no two points coincide and the count checked below stays
            // complete. No c is 0, so the default type is Mode 3 throughout and the other types
            // must be stored by name.
            EnvelopePoint p(t / 13.0, std::fmod(t * 0.37, 1.0), t % 2 ? -0.3 : 0.6);
            p.Type = t;
            p.cx = t == EnvelopeFree1 ? 0.2 : 0;
            p.SmoothingType = t % 2;
            p.SmoothX1 = 0.1 * (t % 4);
            // Every third point has independent sides. 0.45 differs from each SmoothX1 used here,
            // so losing SmoothX2 or the cleared flag would show in the second tree.
            if (t % 3 == 0) {
                p.Flags &= uint8_t(~EnvelopePoint::LockSides);
                p.SmoothX2 = 0.45;
            }
            env.AppendPoint(p);
        }
        YElement first(YString("Env"));
        Write(env, first);
        YEnvelope back;
        back.SetOption(YEnvelope::AllowBells, true);
        Read(back, first);
        YElement second(YString("Env"));
        Write(back, second);
        EXPECT_EQ(Xml(first), Xml(second));
        EXPECT_EQ(Ybx(first), Ybx(second));
        EXPECT_EQ(back.GetPointCount(), EnvelopePointTypeCount);
        EXPECT_EQ(back.Mode, mode);
    }
}

}  // namespace
