/*
 * Checks how a signal generator's settings are stored in an element tree and read back, as XML
 * text and as binary YBX. Settings pass through one Serialize call whose flag picks the direction;
 * small helpers wrap it, so a test can go from generator to element to bytes and back. The tests
 * cover left-out defaults, older layouts of the data, limits on counts and numbers, the embedded
 * sample and complete round trips. One display switch is static and shared by the generators, so a
 * test that turns it off has to turn it on again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "audio/YSampleBuffer.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "text/XmlWriter.h"
#include "text/YElement.h"

namespace {

// Samples in one wave. The finiteness checks run over Wave - 1 with N + 3 floats, so they also
// cover one float before the wave and two after it.
constexpr int32_t N = WaveLength;

// Harmonic tables are stored Zstandard-compressed: the program binds the codecs at start-up.
const bool g_codecsBound = (BindCompressionStreams(), true);

// Returns the compact XML as one line, so that expected strings can be compared directly. Line
// breaks are dropped wherever they stand, inside values too.
std::string Xml(const YElement& root)
{
    YMemoryStream stream;
    root.WriteXML(stream, XmlLayout::Compact);
    std::string text(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
    // Without the declaration and line ends.
    const size_t start = text.find("?>");
    // The 2 skips the "?>" itself; text without a declaration is kept whole.
    if (start != std::string::npos)
        text = text.substr(start + 2);
    std::string out;
    for (char c : text)
        if (c != '\n' && c != '\r')
            out += c;
    return out;
}

// The bytes are binary and may contain zeros, so the string is built from pointer and length
// instead of a terminated text.
std::string Ybx(const YElement& root, bool deflate)
{
    YMemoryStream stream;
    root.SaveYBX(stream, deflate);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

// Serves both XML and YBX input: Load gets no hint about the format and has to tell it from the
// bytes.
void LoadBytes(YElement& root, const std::string& bytes)
{
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position behind the last byte; without the seek, Load would start at the
    // end of the data.
    stream.Seek(0, YStream::FromStart);
    root.Load(stream);
}

void Write(YSignalGenerator& g, YElement& element)
{
    YElementIO io{YElementIO::WriteFlag, &element};
    g.Serialize(io);
}

// The element is not const because reading can add children to it, as the test of the short
// "Magnitudes" buffer shows.
void Read(YSignalGenerator& g, YElement& element)
{
    YElementIO io{0, &element};
    g.Serialize(io);
}

std::string WrittenXml(YSignalGenerator& g)
{
    YElement root(YString("value"));
    Write(g, root);
    return Xml(root);
}

void ReadXml(YSignalGenerator& g, const std::string& xml)
{
    YElement root;
    LoadBytes(root, xml);
    Read(g, root);
}

// False for NaN and for both infinities; an empty range counts as finite.
bool AllFinite(const float* p, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(p[i]))
            return false;
    return true;
}

}  // namespace

// Settings at their defaults are left out of the XML, so a new generator gives nearly nothing. The
// last part also restores the static switch, which later tests in the same process would otherwise
// find turned off.
TEST(SignalGeneratorSettings, DefaultGeneratorWritesOnlyTheStepPresetAndAnEmptyZoom)
{
    YSignalGenerator g;
    EXPECT_EQ(WrittenXml(g), "<value STEPPRESET=\"0\"><Zoom/></value>");
    YSignalGenerator::ShowHighlightPosition = false;
    EXPECT_EQ(WrittenXml(g), "<value ShowHighlightPosition=\"0\" STEPPRESET=\"0\"><Zoom/></value>");
    // Reading an element without the attribute switches the display on again, for every generator.
    YSignalGenerator other;
    ReadXml(other, "<value/>");
    EXPECT_TRUE(YSignalGenerator::ShowHighlightPosition.load());
}

TEST(SignalGeneratorSettings, ReadingAnEmptyElement)
{
    YSignalGenerator g;
    // Both fields are moved off their defaults first, so the expectations prove that missing
    // attributes reset a field instead of leaving it alone.
    g.Edited.value = 9;
    g.Normalize = false;
    ReadXml(g, "<value/>");
    EXPECT_EQ(g.Edited.value, 5);
    EXPECT_TRUE(g.Normalize);
    // Without "STEPPRESET" or levels: the first 8 levels read as 1, the rest keep the pattern.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(g.Edited.Item[i], 1) << i;
    // The pattern has -1 at odd indexes. Index 9 lies past the first eight and keeps it, while
    // index 3 would be -1 in the pattern and still reads as 1.
    EXPECT_EQ(g.Edited.Item[9], -1);
    EXPECT_EQ(g.Working.Item[3], 1);  // applied
}

TEST(SignalGeneratorSettings, TopLevelAndShapeRules)
{
    YSignalGenerator g;
    ReadXml(g, "<value Mode=\"harmonics\" value=\"7\"/>");
    EXPECT_EQ(g.Mode, YSignalGenerator::ModeHarmonics);
    // The 7 in the XML is ignored here, and the default 5 stays.
    EXPECT_EQ(g.Edited.value, 5);  // shape settings belong to the Normal mode
    for (const char* mode : {"", "Sideways"}) {
        ReadXml(g, std::string("<value Mode=\"") + mode + "\"/>");
        EXPECT_EQ(g.Mode, YSignalGenerator::ModeNormal) << mode;
    }
    ReadXml(g, "<value Smoothness=\"1.5\" value=\"-4\" EnvelopeDepth=\"3\"/>");
    // Smoothness is limited to 0..1, so 1.5 becomes 1 and, below, -0.2 becomes 0. The -4 and the 3
    // beside it are taken as they stand.
    EXPECT_EQ(g.Edited.Smoothness, 1);
    EXPECT_EQ(g.Edited.value, -4);
    EXPECT_EQ(g.Edited.EnvelopeDepth, 3);
    ReadXml(g, "<value Smoothness=\"-0.2\"/>");
    EXPECT_EQ(g.Edited.Smoothness, 0);

    // The default point positions with other curvatures are not written.
    g.CustomShape.GetPoint(1).c = 0.5;
    EXPECT_EQ(WrittenXml(g).find("Envelope"), std::string::npos);
    g.CustomShape.GetPoint(1).y = 0.5;
    EXPECT_NE(WrittenXml(g).find("<Envelope"), std::string::npos);

    // "STEPPRESET" with any value wins over the levels.
    ReadXml(g, "<value STEPPRESET=\"1\"><Step Item0=\"0.25\"/></value>");
    // The 0.25 for Item0 is in the same element, yet the whole pattern is back after reading.
    EXPECT_TRUE(g.Edited.HasStepPattern());
    // A legacy child with "value".
    ReadXml(g, "<value><Step><Item3 value=\"0.5\"/></Step></value>");
    EXPECT_EQ(g.Edited.Item[3], 0.5);
    // A level child without "value" is an error, unlike a missing level, which takes its default.
    EXPECT_THROW(ReadXml(g, "<value><Step><Item3/></Step></value>"), YException);

    // Four steps, levels off the pattern only at index 10.
    g.Reset(false);
    // With four steps just the indexes 0 to 3 are written, and those equal to 1 are left out,
    // which leaves Item1 and Item3. The 0.125 at index 10 is not stored but still breaks the
    // pattern, so "STEPPRESET" is absent; after reading, index 10 has its pattern value 1.
    g.StepItemCount = 4;
    g.Edited.Item[10] = 0.125;
    const std::string xml = WrittenXml(g);
    EXPECT_NE(xml.find("<Step StepItemCount=\"4\" Item1=\"-1\" Item3=\"-1\"/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("STEPPRESET"), std::string::npos);
    ReadXml(g, xml);
    EXPECT_EQ(g.Edited.Item[10], 1);

    // The current preset: the name is the text after the last "~".
    ReadXml(g, "<value CurrentPresetID=\"Pads~Soft~Warm\"/>");
    EXPECT_EQ(g.CurrentPreset.CurrentPresetName.ToUTF8StdString(), "Warm");
    ReadXml(g, "<value CurrentPresetID=\"Plain\"/>");
    EXPECT_EQ(g.CurrentPreset.CurrentPresetName.ToUTF8StdString(), "Plain");
    ReadXml(g, "<value CurrentPresetID=\"a~b\" CurrentPresetName=\"Own\"/>");
    EXPECT_EQ(g.CurrentPreset.CurrentPresetName.ToUTF8StdString(), "Own");
    // A name given in the XML wins over the one derived from the ID, but writing stores the ID
    // alone. After the next reading the name would be "b", not "Own".
    EXPECT_EQ(WrittenXml(g).find("CurrentPresetName"), std::string::npos);
    EXPECT_NE(WrittenXml(g).find("CurrentPresetID=\"a~b\""), std::string::npos);
}

TEST(SignalGeneratorSettings, OperationsAndTheirGraphs)
{
    YSignalGenerator g;
    ReadXml(g, "<value><Operations TransformEnable=\"1\" Harmonic3=\"0.5\" HarmonicPhase3=\"0.25\"/></value>");
    EXPECT_TRUE(g.TransformEnable);
    // The number in the attribute name is two above the index: Harmonic3 and HarmonicPhase3 land
    // at index 1. Checking Working instead of Edited shows that the reading also applied the
    // values.
    EXPECT_EQ(g.Working.Harmonic[1], 0.5);
    EXPECT_EQ(g.Working.HarmonicPhase[1], 0.25);
    EXPECT_EQ(g.Edited.PostScale, 1);
    EXPECT_EQ(g.Fundamental, 1);
    const std::string xml = WrittenXml(g);
    EXPECT_NE(xml.find("<Operations TransformEnable=\"1\" Harmonic3=\"0.5\" HarmonicPhase3=\"0.25\"><Transform"),
              std::string::npos)
        << xml;
}

TEST(SignalGeneratorSettings, HarmonicsModeGolden)
{
    YSignalGenerator g;
    g.Mode = YSignalGenerator::ModeHarmonics;
    g.Seed = 77;
    g.Count = 3;
    g.EditedHarmonics.Magnitudes[1] = 0.5f;
    g.ApplySettings();
    YElement root(YString("value"));
    Write(g, root);
    // The Step and Operations children belong to the Normal mode and must not appear here.
    EXPECT_EQ(root.FindSubItem("Step"), nullptr);
    EXPECT_EQ(root.FindSubItem("Operations"), nullptr);
    YElement* harmonics = root.FindSubItem("Harmonics");
    ASSERT_NE(harmonics, nullptr);
    const std::string xml = Xml(root);
    EXPECT_NE(xml.find("<value Mode=\"Harmonics\"><Zoom/><Harmonics Count=\"3\" Harmonicity=\"0.5\" Slope=\"-0.5\" "
                       "Fullness=\"0.5\" FundamentalMinimum=\"0.75\" SampleRatio=\"1\" Seed=\"77\" "
                       "SamplePosition=\"0.2\" SampleFilePath=\"\"><Magnitudes"),
              std::string::npos)
        << xml;
    float levels[3] = {};
    // Count is 3, so the buffer holds three floats, and the call returns the 12 bytes it read.
    EXPECT_EQ(harmonics->FindSubItem("Magnitudes")->ReadValueBuffer(levels, 12, true, YElement::ReadStrict), 12);
    EXPECT_EQ(levels[0], 1);
    EXPECT_EQ(levels[1], 0.5f);

    // Legacy X/Y attributes, a short buffer and a missing "Phases".
    ReadXml(g,
            "<value Mode=\"Harmonics\"><Harmonics Count=\"3\" X0=\"0.5\" X1=\"0.25\" X2=\"1\" Y0=\"0.125\"/></value>");
    EXPECT_EQ(g.Count, 3);
    EXPECT_EQ(g.EditedHarmonics.Magnitudes[1], 0.25f);
    EXPECT_EQ(g.EditedHarmonics.Phases[0], 0.125f);
    // Y1 is missing from the XML and reads as 0.
    EXPECT_EQ(g.EditedHarmonics.Phases[1], 0);

    YElement shortBuffer(YString("value"));
    shortBuffer.SetAttribute("Mode", YVariant(YString("Harmonics")));
    YElement* h = shortBuffer.GetOrAddSubItem(YString("Harmonics"));
    std::vector<float> ten(10, 0.5f);
    // Ten floats make 40 bytes, fewer than the 32 entries of the default Count. The entries
    // present are used, the rest become 0, and Count stays at 32.
    h->GetOrAddSubItem(YString("Magnitudes"))->SetValueBuffer(ten.data(), 40, true);
    Read(g, shortBuffer);
    EXPECT_EQ(g.Count, 32);
    EXPECT_EQ(g.EditedHarmonics.Magnitudes[9], 0.5f);
    EXPECT_EQ(g.EditedHarmonics.Magnitudes[10], 0);
    EXPECT_NE(h->FindSubItem("Phases"), nullptr);  // the reading added it

    // Stored counts outside the tables are limited to them.
    for (const char* count : {"100000", "0", "-5"}) {
        SCOPED_TRACE(count);
        ReadXml(g, std::string("<value Mode=\"Harmonics\"><Harmonics Count=\"") + count + "\"/></value>");
        EXPECT_GE(g.Count, 1);
        EXPECT_LE(g.Count, 256);
        EXPECT_TRUE(AllFinite(g.Wave - 1, N + 3));
        // Writing again checks that the limited count also works in the other direction, where it
        // sets the size of the stored tables.
        YElement again(YString("value"));
        Write(g, again);
    }
}

TEST(SignalGeneratorSettings, HarmonicsGeneratorParameters)
{
    YSignalGenerator g;
    g.Mode = YSignalGenerator::ModeHarmonics;
    g.EditedHarmonics.Harmonicity = 0.25;
    ReadXml(g, "<value Mode=\"Harmonics\"><Harmonics DetectionMode=\"quick\" SampleAvailable=\"1\"/></value>");
    EXPECT_EQ(g.EditedHarmonics.Harmonicity, 0.5);  // the reset of a full read
    // The XML has "quick" in lower case: the name is matched without regard to case and written
    // back as "Quick".
    EXPECT_EQ(g.DetectionMode, YSignalGenerator::DetectionQuick);
    EXPECT_TRUE(g.SampleAvailable);
    YElement root(YString("value"));
    Write(g, root);
    YElement* h = root.FindSubItem("Harmonics");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->FindSubItem("SampleMagnitudes"), nullptr);
    YMemoryStream bytes;
    h->FindSubItem("SampleMagnitudes")->WriteValueBufferTo(bytes, true);
    // The sample tables are stored with Count entries as well: 32 floats of 4 bytes are 128 bytes.
    EXPECT_EQ(bytes.GetLength(), 4 * 32);
    EXPECT_EQ(h->GetAttributeText("DetectionMode").ToUTF8StdString(), "Quick");
}

TEST(SignalGeneratorSettings, CustomSampleAsFlacAndLegacyRaw)
{
    YSignalGenerator g;
    g.CustomSampleLoaded = true;
    for (int32_t i = 0; i < N; ++i)
        g.CustomSample[i] = float(std::sin(i * 0.01)) * 0.5f;
    // A depth of 0 must still be written, which the attribute check below confirms.
    g.Edited.Depth = 0;
    YElement root(YString("value"));
    Write(g, root);
    YElement* sample = root.FindSubItem("CustomSample");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->GetAttributeText("Depth").ToUTF8StdString(), "0");
    // This attribute tells the two layouts apart: with it the buffer is a FLAC stream, without it
    // raw floats.
    EXPECT_NE(sample->FindAttribute("flac"), nullptr);
    YSignalGenerator back;
    Read(back, root);
    EXPECT_TRUE(back.CustomSampleLoaded);
    // A step of 24-bit audio is about 1.2e-7, so a tolerance of 1e-6 leaves room for the rounding.
    // Every 13th sample is compared.
    for (int32_t i = 0; i < N; i += 13)
        EXPECT_NEAR(back.CustomSample[i], g.CustomSample[i], 1e-6) << i;  // 24 bits

    // Legacy raw floats; not finite ones become 0; a short buffer throws.
    std::vector<float> raw(N, 0.25f);
    raw[7] = std::numeric_limits<float>::quiet_NaN();
    YElement legacy(YString("value"));
    legacy.GetOrAddSubItem(YString("CustomSample"))->SetValueBuffer(raw.data(), 4 * N, false);
    Read(back, legacy);
    EXPECT_EQ(back.CustomSample[0], 0.25f);
    EXPECT_EQ(back.CustomSample[7], 0);
    YElement damaged(YString("value"));
    // 100 bytes are 25 floats, far fewer than a wave needs.
    damaged.GetOrAddSubItem(YString("CustomSample"))->SetValueBuffer(raw.data(), 100, false);
    EXPECT_THROW(Read(back, damaged), YException);

    // 4096 frames read as silence with the flag set; a million frames are refused promptly.
    for (const int32_t frames : {4096, 1000000}) {
        YSampleBuffer silence;
        silence.Configure(1, 48000, frames, true);
        silence.bitsPerSample = 24;
        YMemoryStream flac;
        silence.SaveFLAC(flac);
        YElement e(YString("value"));
        YElement* s = e.GetOrAddSubItem(YString("CustomSample"));
        s->SetValueBuffer(flac.GetData(), flac.GetLength(), false);
        s->SetAttribute("flac", YVariant(true));
        YSignalGenerator target;
        // A value other than 0 is set first, so the 0 found after reading must come from the
        // decoded silence.
        target.CustomSample[0] = 0.5f;
        if (frames == 4096) {
            Read(target, e);
            EXPECT_TRUE(target.CustomSampleLoaded);
            EXPECT_EQ(target.CustomSample[0], 0);
        } else {
            EXPECT_THROW(Read(target, e), YException);
        }
    }
    // A truncated stream is refused too.
    YElement truncated(YString("value"));
    const std::string flacBytes = [&] {
        YMemoryStream s;
        sample->WriteValueBufferTo(s, true);
        return std::string(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetLength()));
    }();
    YElement* t = truncated.GetOrAddSubItem(YString("CustomSample"));
    // A FLAC stream starts with 42 bytes of marker and stream information, so 60 bytes keep that
    // part whole and cut off what follows.
    t->SetValueBuffer(flacBytes.data(), 60, false);
    t->SetAttribute("flac", YVariant(true));
    EXPECT_THROW(Read(back, truncated), YException);
}

TEST(SignalGeneratorSettings, StoredNumbersThatAreNotFiniteReadAsDefaults)
{
    struct Case {
        const char* name;
        const char* xml;
    };
    // The cases reach different parts of the settings. The text 1e400 is a well-formed number but
    // exceeds the largest double, about 1.8e308, so it must be handled like "inf".
    const Case cases[] = {
        {"value", "<value value=\"nan\"/>"},
        {"Smoothness", "<value Smoothness=\"1e400\"/>"},
        {"Phase", "<value><Operations Phase=\"-inf\"/></value>"},
        {"Item3", "<value><Step Item3=\"nan\"/></value>"},
        {"Zoom", "<value><Zoom><Zoom MaxX=\"nan\"/></Zoom></value>"},
        {"point", "<value><Envelope><Point x=\"nan\" y=\"1e400\"/></Envelope></value>"},
        {"PostScale", "<value><Operations PostEnable=\"1\" PostScale=\"inf\"/></value>"},
        {"Harmonicity", "<value Mode=\"Harmonics\"><Harmonics Harmonicity=\"nan\"/></value>"},
        {"X", "<value Mode=\"Harmonics\"><Harmonics Count=\"2\" X0=\"nan\" Y1=\"inf\"/></value>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new generator and then runs the full set of checks, so a bad number
        // that spreads into another field or into the wave is noticed too.
        YSignalGenerator g;
        ReadXml(g, c.xml);
        EXPECT_TRUE(std::isfinite(g.Edited.value));
        EXPECT_TRUE(std::isfinite(g.Edited.Item[3]));
        EXPECT_TRUE(std::isfinite(g.Zoom.MaxX));
        EXPECT_TRUE(std::isfinite(g.EditedHarmonics.Harmonicity));
        EXPECT_TRUE(std::isfinite(g.EditedHarmonics.Magnitudes[0]));
        EXPECT_TRUE(std::isfinite(g.EditedHarmonics.Phases[1]));
        EXPECT_TRUE(AllFinite(g.Wave - 1, N + 3));
    }
    // A YBX NaN double takes the default as well.
    YElement root(YString("value"));
    // The double is stored in binary form here, so the NaN reaches the reader without any parsing
    // of text.
    root.SetAttribute("value", YVariant(std::numeric_limits<double>::quiet_NaN()));
    YElement loaded;
    LoadBytes(loaded, Ybx(root, false));
    YSignalGenerator g;
    Read(g, loaded);
    EXPECT_EQ(g.Edited.value, 5);
}

TEST(SignalGeneratorSettings, StoredCountsAndTypesStayInsideTheTables)
{
    // Counts lie above and below the range 1..32, and types above and below 0..36. The last type,
    // 99999999999, does not even fit into 32 bits.
    const char* rows[] = {
        "<value><Step StepItemCount=\"1000\" StepDepth=\"1\"/></value>",
        "<value><Step StepItemCount=\"-3\" StepDepth=\"1\"/></value>",
        "<value><Step StepDepth=\"1\" Types0=\"99\" Types1=\"-1\" Types2=\"99999999999\"/></value>",
    };
    for (const char* xml : rows) {
        SCOPED_TRACE(xml);
        YSignalGenerator g;
        ReadXml(g, xml);
        EXPECT_GE(g.StepItemCount, 1);
        EXPECT_LE(g.StepItemCount, 32);
        for (int32_t type : g.Types)
            EXPECT_TRUE(type >= 0 && type <= 36);
        EXPECT_TRUE(AllFinite(g.Wave - 1, N + 3));
        // The text is not compared; writing just has to finish without an exception after such
        // input.
        WrittenXml(g);
    }
}

TEST(SignalGeneratorSettings, RoundTripThroughXmlAndYbx)
{
    YSignalGenerator g;
    // The values differ from the defaults, because a setting left at its default is not written
    // and would pass without being tested.
    g.Edited.value = 6.75;
    g.Edited.Smoothness = 0.1;
    g.Edited.EnvelopeDepth = 0.3;
    g.Edited.StepDepth = 0.4;
    g.Edited.Item[2] = 0.3333333333333;
    g.Types[1] = 7;
    g.StepItemCount = 5;
    g.Edited.Phase = 0.1;
    g.Edited.Skew = 0.2;
    g.Edited.Halve = -0.3;
    g.Edited.Harmonic[4] = 0.2;
    g.Edited.PostEnable = true;
    g.Edited.PostScale = 1.5;
    g.AmplitudeTransformEnable = true;
    g.CustomShape.GetPoint(1).y = 0.8;
    g.CustomShape.GetPoint(1).c = 0.25;
    // The points were changed directly through the references from GetPoint, so the change counter
    // is raised by hand.
    g.CustomShape.BumpChangeCounter();
    g.CustomSampleLoaded = true;
    for (int32_t i = 0; i < N; ++i)
        g.CustomSample[i] = float(std::cos(i * 0.003));
    g.Edited.Depth = 0.25;
    // Needs the precision of a double: floats near 0.5 are about 6e-8 apart and would lose the
    // final 1e-10.
    g.Zoom.MaxX = 0.5000000001;
    g.CurrentPreset.CurrentPresetID = YString("Leads~Bright");
    g.ApplySettings();
    g.Rebuild();
    // The custom sample is stored with 24 bits: from the first reading on, everything repeats.
    YElement seed(YString("value"));
    Write(g, seed);
    YSignalGenerator reference;
    Read(reference, seed);
    YElement first(YString("value"));
    Write(reference, first);
    EXPECT_EQ(Xml(first), Xml(seed));
    const std::string xml = Xml(first);
    for (const bool deflate : {false, true}) {
        SCOPED_TRACE(deflate);
        const std::string ybx = Ybx(first, deflate);
        YElement loaded;
        LoadBytes(loaded, ybx);
        YSignalGenerator back;
        Read(back, loaded);
        YElement second(YString("value"));
        Write(back, second);
        EXPECT_EQ(Ybx(second, deflate), ybx);
        EXPECT_EQ(Xml(second), xml);
        // Compares bits, not values, and includes the floats around the wave. Even 0 against -0
        // would fail.
        EXPECT_EQ(std::memcmp(back.Wave - 1, reference.Wave - 1, sizeof(float) * (N + 3)), 0);
        EXPECT_EQ(back.Zoom.MaxX, 0.5000000001);
    }
    YElement fromXml;
    // Xml() cut the declaration off, so one is put back in front to give the loader a complete
    // document.
    LoadBytes(fromXml, "<?xml version=\"1.0\"?>" + xml);
    YSignalGenerator back;
    Read(back, fromXml);
    YElement again(YString("value"));
    Write(back, again);
    EXPECT_EQ(Xml(again), xml);
    // The wave read from XML has to agree within 1e-6, a looser demand than the bitwise one for
    // YBX above.
    for (int32_t i = 0; i < N; ++i)
        ASSERT_NEAR(back.Wave[i], reference.Wave[i], 1e-6) << i;
}
