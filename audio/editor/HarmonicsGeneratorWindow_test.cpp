/*
 * Checks the harmonics tool window and its free functions against a real generator and editor,
 * with audio files written to a temporary folder. Edits go in through the public handlers, a knob
 * or an event. The checks then read the generator's edited and working settings, the visibility of
 * the controls and the number of on-change events the editor has run. The fixture owns at most one
 * window at a time, and a test opens it once the generator holds the state that the constructor is
 * to see. Random draws are made repeatable by setting the framework generator's state beforehand.
 */
#include "audio/editor/HarmonicsGeneratorWindow.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "audio/AudioFileDialogBinding.h"
#include "audio/YSampleBuffer.h"
#include "audio/editor/ToolWindowTestHelpers.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/values/YValueControl.h"
#include "core/PathCodec.h"
#include "graphs/editor/YGraphEditor.h"
#include "testsupport/TestData.h"
#include "text/FrameworkRandom.h"
#include "text/YElement.h"
#include "windows/browser/LoadAudioFileDialog.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"

namespace {

// A mono 16-bit WAV file of a saw tooth at 480 Hz, 48 kHz.
std::string SawToothWav(int32_t frames)
{
    // A period is 100 frames, and 48000 / 100 gives the 480 Hz. Samples climb from -50 * 500 =
    // -25000 to 49 * 500 = 24500, which stays inside 16 bits.
    std::string data;
    for (int32_t i = 0; i < frames; ++i) {
        const int16_t v = int16_t(((i % 100) - 50) * 500);
        data.append(reinterpret_cast<const char*>(&v), 2);
    }
    // The numbers are copied as they lie in memory, which matches the WAV format's little-endian
    // fields on a little-endian machine.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts what follows it: 36 header bytes plus the samples. With 9600 frames the
    // data takes 19200 bytes, so the field holds 19236. The byte rate 96000 is 48000 frames of 2
    // bytes.
    return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(48000) + u32(96000) +
           u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

// The state that makes the next 32-bit draw of the framework's generator give the value.
uint64_t StateBeforeDraw(uint32_t value)
{
    // The inverse of the multiplier modulo 2^48 (Newton's iteration on the odd multiplier).
    uint64_t inverse = FrameworkRandom::Multiplier;
    // An odd number is its own inverse modulo 8, so the start value has 3 correct low bits. A pass
    // doubles them: 6, 12, 24, 48, 96, which covers the 48 bits needed. Wrapping at 64 bits does
    // no harm, because 2^48 divides 2^64.
    for (int32_t i = 0; i < 5; ++i)
        inverse *= 2 - FrameworkRandom::Multiplier * inverse;
    // The draw is the upper 32 bits of the 48-bit state, so the wanted value goes there and the
    // low 16 bits may be anything; zero is used.
    const uint64_t next = uint64_t(value) << 16;
    // Runs the step next = state * Multiplier + Addend backwards: subtract first, then multiply by
    // the inverse. The mask drops whatever wrapped above the state's width.
    return ((next - FrameworkRandom::Addend) * inverse) & FrameworkRandom::StateMask;
}

// Fixture that adds a sample file, a change counter on the editor and a bound audio loader to the
// tool window fixture, which supplies the generator and the editor.
class HarmonicsGeneratorWindowTest : public tooltest::ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        // The loader binding lives outside the fixture, so the previous one is kept here before it
        // is replaced and put back in TearDown; otherwise later tests would run with this one.
        savedLoader = GetAudioFileLoader();
        BindAudioFileDialogLoader();
        wavPath = dir.Write("tone.wav", SawToothWav(9600));
        editor->OnChangeEvent.Connect(&editorLog, &tooltest::EventLog::OnChange);
    }
    void TearDown() override
    {
        // The window refers to the generator and the editor, so it has to go before the base class
        // takes its own state down.
        harmonics.reset();
        BindAudioFileLoader(savedLoader);
        ToolWindowTest::TearDown();
    }
    HarmonicsGeneratorWindow& Open()
    {
        // The new window is built before the assignment destroys an old one. Tests that reopen
        // therefore reset the pointer first, so that two windows never share the generator.
        harmonics = std::make_unique<HarmonicsGeneratorWindow>(*generator, *editor);
        return *harmonics;
    }
    bool Shown(const char* id)
    {
        // An unknown id records a failure as well as returning false. Without that, a misspelt id
        // would pass the checks that expect a control to be hidden.
        YControl* control = harmonics->FindById(YString::FromLatin1(id));
        EXPECT_NE(control, nullptr) << id;
        return control != nullptr && control->IsVisible();
    }
    YString Path(const std::string& system) { return PathFromSystem(system); }

    testsupport::TempFolder dir;
    std::string wavPath;
    std::unique_ptr<HarmonicsGeneratorWindow> harmonics;
    tooltest::EventLog editorLog;
    AudioFileLoader savedLoader = nullptr;
};

TEST_F(HarmonicsGeneratorWindowTest, IsATopLevelWindowOfTheEditor)
{
    HarmonicsGeneratorWindow& window = Open();
    EXPECT_EQ(window.GetId().ToUTF8StdString(), "SignalGenerator_Harmonics_Generator");
    EXPECT_EQ(window.GetCaption().ToUTF8StdString(), "Harmonics generator");
    EXPECT_EQ(window.GetWindow(), &window);
    EXPECT_FALSE(window.TestFlag(ControlFlag::savesubcontrolstate));
    EXPECT_EQ(window.presetManager.typeName.ToUTF8StdString(), "YOscillator_HarmonicGenerator");
    // Compares addresses, not values: the marker must work directly on the generator's position,
    // since the window keeps no copy.
    EXPECT_EQ(window.positionMarker.value, &generator->SamplePosition);
    EXPECT_EQ(window.sampleGraph->gridLeft, &window.grid);
    EXPECT_EQ(window.sampleGraph->rangeMinY, -1);
    EXPECT_EQ(window.periodGraph->rangeMaxY, 1);
    ASSERT_GT(window.grid.GetCount(), 0);
    EXPECT_EQ(window.grid.GetItem(0).label.GetText().ToUTF8StdString(), "-100%");
}

TEST_F(HarmonicsGeneratorWindowTest, WithoutASampleOnlyLoadFileShowsAndSampleRatioFollowsTheAnalysedHarmonics)
{
    Open();
    EXPECT_TRUE(Shown("File"));
    for (const char* id : {"SampleRatio", "SampleAveraging", "DetectionMode", "Log", "Sample", "SamplePeriod"})
        EXPECT_FALSE(Shown(id)) << id;

    // Writing the flag directly raises no event, so UpdateAnalyzer has to be called for the
    // controls to follow.
    generator->SampleAvailable = true;
    harmonics->UpdateAnalyzer();
    EXPECT_TRUE(Shown("SampleRatio")) << "earlier analysed harmonics are in use";
    EXPECT_FALSE(Shown("Sample"));
}

TEST_F(HarmonicsGeneratorWindowTest, AStoredPathOpensOnlyASmallRegularFile)
{
    // Opening a pipe that has no writer would block, so this case would hang, not merely fail, if
    // the file type were not checked before opening.
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    // The link's own name looks like a sound file, but its target is an endless device; the
    // decision has to rest on the target.
    ASSERT_EQ(::symlink("/dev/zero", (dir / "zero-link.wav").c_str()), 0);
    ASSERT_EQ(::symlink(wavPath.c_str(), (dir / "tone-link.wav").c_str()), 0);
    const std::string sparse = dir / "huge.wav";
    {
        const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // A valid WAV start makes sure that the file is refused for its size and not for its
        // content. Extending it to 600 MiB, above the 512 MiB limit, leaves a hole and writes no
        // data.
        const std::string header = SawToothWav(16);
        ASSERT_EQ(::write(fd, header.data(), header.size()), ssize_t(header.size()));
        ASSERT_EQ(::ftruncate(fd, off_t(600) << 20), 0);
        ::close(fd);
    }
    struct Case {
        std::string path;
        bool loads;
    } cases[] = {
        {fifo, false},   {"/dev/zero", false},         {dir / "folder", false}, {dir / "zero-link.wav", false},
        {sparse, false}, {dir / "missing.wav", false}, {wavPath, true},         {dir / "tone-link.wav", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        YSampleBuffer direct;
        EXPECT_EQ(LoadStoredSample(direct, Path(c.path)), c.loads);

        harmonics.reset();
        // The constructor loads a stored path while no sample is present, so a sample left from
        // the previous case would hide the result of this one.
        generator->AnalysisSample.Clear();
        generator->SampleFilePath = Path(c.path);
        Open();
        EXPECT_EQ(generator->AnalysisSample.frames > 0, c.loads);
        EXPECT_EQ(Shown("Sample"), c.loads);
        EXPECT_EQ(generator->SampleFilePath, Path(c.path)) << "the stored path stays";
    }
}

TEST_F(HarmonicsGeneratorWindowTest, APresetNamingAMissingFileKeepsItsAnalysedHarmonics)
{
    // A second generator writes the preset, so whatever the window's generator shows afterwards
    // must have come through the preset. The fractions 0.5 and 0.25 are exact in binary, which
    // allows comparison without a tolerance.
    YSignalGenerator source;
    source.SampleAvailable = true;
    source.SampleFilePath = Path(dir / "gone.wav");
    source.SampleMagnitudes[0] = 0.5f;
    source.SampleMagnitudes[2] = 0.25f;
    source.EditedHarmonics.Slope = 0.25;
    YElement preset("Preset");
    YElementIO io{YElementIO::WriteFlag, &preset};
    source.SerializeHarmonicsGenerator(io);

    HarmonicsGeneratorWindow& window = Open();
    const int32_t changes = editorLog.changes;
    EXPECT_TRUE(window.LoadPreset(preset, nullptr));
    EXPECT_TRUE(generator->SampleAvailable);
    EXPECT_EQ(generator->SampleMagnitudes[2], 0.25f);
    EXPECT_EQ(generator->WorkingHarmonics.Slope, 0.25) << "applied";
    EXPECT_EQ(generator->AnalysisSample.frames, 0);
    EXPECT_TRUE(Shown("SampleRatio"));
    EXPECT_FALSE(Shown("SampleAveraging"));
    EXPECT_FALSE(Shown("Sample"));
    // Loading a preset counts as one edit, however many settings it changes.
    EXPECT_EQ(editorLog.changes, changes + 1);

    // The same preset naming a file that is there loads it, without analysing it.
    source.SampleFilePath = Path(wavPath);
    YElement present("Preset");
    YElementIO presentIO{YElementIO::WriteFlag, &present};
    source.SerializeHarmonicsGenerator(presentIO);
    EXPECT_TRUE(window.LoadPreset(present, nullptr));
    EXPECT_EQ(generator->AnalysisSample.frames, 9600);
    // Still the preset's value: an analysis of the loaded saw tooth would have written its own
    // levels over it.
    EXPECT_EQ(generator->SampleMagnitudes[2], 0.25f);
    EXPECT_TRUE(Shown("Sample"));
}

TEST_F(HarmonicsGeneratorWindowTest, RandomSeedNeverStoresAllOnes)
{
    HarmonicsGeneratorWindow& window = Open();
    ControlEventArgs click;
    // All ones would be -1 as a signed seed; the handler must store 0 in its place.
    FrameworkRandom::SetState(StateBeforeDraw(0xFFFFFFFFu));
    window.OnNewSeed(click);
    EXPECT_EQ(generator->Seed, 0);
    // An ordinary draw passes through unchanged: the state becomes 12345 * 65536 and its upper 32
    // bits are 12345 again.
    FrameworkRandom::SetState(StateBeforeDraw(12345));
    const int32_t changes = editorLog.changes;
    window.OnNewSeed(click);
    EXPECT_EQ(generator->Seed, 12345);
    EXPECT_EQ(editorLog.changes, changes + 1);
    EXPECT_TRUE(generator->RegenerateHarmonics);
}

TEST_F(HarmonicsGeneratorWindowTest, AveragingFollowsASquareCurveAndIsClampedWhenTheWindowOpens)
{
    double averaging = 1;
    AveragingValue value(averaging, 1, 256);
    // Half the travel squared is 0.25, so the value is 1 + 255 * 0.25 = 64.75. The array versions
    // below must agree with this single conversion.
    EXPECT_DOUBLE_EQ(value.FromPosition(0.5), 64.75);
    value.SetPosition(0.5);
    EXPECT_DOUBLE_EQ(averaging, 64.75);
    EXPECT_DOUBLE_EQ(value.GetPosition(), 0.5);
    EXPECT_EQ(value.FormatValue().ToUTF8StdString(), "64.8x");
    double positions[3] = {0, 0.5, 1};
    value.FromPositionsDoubles(positions, 3);
    EXPECT_DOUBLE_EQ(positions[1], 64.75);
    EXPECT_DOUBLE_EQ(positions[2], 256);
    float floats[2] = {0.5f, 1};
    value.FromPositionsFloats(floats, 2);
    EXPECT_FLOAT_EQ(floats[0], 64.75f);
    // The wheel moves the travel, not the value.
    value.Wheel(400);
    // 400 units at 0.00025 add 0.1 to the travel of 0.5. The tolerance allows for rounding on the
    // way through the square and its root.
    EXPECT_NEAR(value.GetPosition(), 0.6, 1e-12);

    // Stored values beyond either end, 300 and 0.5, are pulled to 256 and 1 in the generator
    // itself, because the knob's value is bound to it.
    for (const auto& [stored, kept] : {std::pair{300.0, 256.0}, std::pair{0.5, 1.0}}) {
        harmonics.reset();
        generator->SampleAveraging = stored;
        Open();
        EXPECT_EQ(generator->SampleAveraging, kept) << stored;
    }
}

TEST_F(HarmonicsGeneratorWindowTest, DetectionModeNamesReadIgnoringCaseAndUnknownOnesArePitch)
{
    int32_t mode = 0;
    std::unique_ptr<YEnumValue> value(MakeDetectionModeValue(mode));
    EXPECT_EQ(value->Default, 2);
    struct Case {
        const char* text;
        int32_t mode;
    } cases[] = {{"Quick", 0}, {"accurate BY detection", 1}, {"Accurate by pitch", 2}, {"Slow", 2}, {"", 2}};
    for (const Case& c : cases) {
        // Starting from 0 makes the fallback visible: a lookup that left the variable alone would
        // not give 2.
        mode = 0;
        value->SetFromText(YString::FromLatin1(c.text));
        EXPECT_EQ(mode, c.mode) << c.text;
    }
    EXPECT_EQ(value->FormatPosition(0.0).ToUTF8StdString(), "Quick");
    // Three modes divide the travel into two steps, so mode m sits at m / 2 and the middle one at
    // 0.5.
    EXPECT_EQ(value->FormatPosition(0.5).ToUTF8StdString(), "Accurate by detection");
    EXPECT_EQ(value->FormatPosition(1.0).ToUTF8StdString(), "Accurate by pitch");
    EXPECT_DOUBLE_EQ(value->ParsePosition(YString("Quick")), 0.0);
    EXPECT_DOUBLE_EQ(value->ParsePosition(YString("nothing")), 1.0);

    YElement definition("value");
    // An unknown name in a definition has to settle both the current mode and the default on 2.
    definition.SetAttribute("value", "Unheard of");
    mode = 0;
    value->LoadDefinition(definition);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(value->Default, 2);
}

TEST_F(HarmonicsGeneratorWindowTest, ANewFileKeepsTheAnalysisUntilTheMarkerMoves)
{
    HarmonicsGeneratorWindow& window = Open();
    window.ShowWindow();
    Pump();
    // A marker value: it survives as long as nothing analyses, and any analysis of the saw tooth
    // replaces it.
    generator->SampleMagnitudes[1] = 0.125f;
    // Queued before OnLoadFile is called, because that call returns after the dialog has closed;
    // the queued code runs while the dialog is open, picks the file and presses OK.
    RunSoon([&] {
        auto* files = dynamic_cast<YFileWindow*>(window.FindOpenDialog());
        ASSERT_NE(files, nullptr);
        files->selector->SelectPath(Path(wavPath));
        ControlEventArgs args;
        args.sender = files->okButton;
        files->okButton->ClickEvent.ExecuteImmediately(args);
    });
    ControlEventArgs click;
    window.OnLoadFile(click);
    EXPECT_EQ(generator->AnalysisSample.frames, 9600);
    EXPECT_EQ(generator->SampleFilePath, Path(wavPath));
    EXPECT_EQ(window.sampleLayer.sample, &generator->AnalysisSample);
    EXPECT_TRUE(Shown("Sample"));
    EXPECT_TRUE(Shown("SampleAveraging"));
    EXPECT_EQ(generator->SampleMagnitudes[1], 0.125f) << "loading does not analyse";

    // Running the event by hand does not move the marker, so the position is written first for the
    // handler to use.
    generator->SamplePosition = 0.5;
    MarkerChangeArgs moved;
    window.positionMarker.OnChange.ExecuteImmediately(moved);
    EXPECT_NE(generator->SampleMagnitudes[1], 0.125f) << "the marker analyses";
    EXPECT_EQ(harmonics->logEdit->GetText(), generator->AnalysisMessage);
    EXPECT_FALSE(generator->AnalysisMessage.IsEmpty());
}

TEST_F(HarmonicsGeneratorWindowTest, AParameterKnobRegeneratesAppliesAndTellsTheEditor)
{
    HarmonicsGeneratorWindow& window = Open();
    tooltest::EventLog fullness;
    generator->HarmonicsEvents[2].Connect(&fullness, &tooltest::EventLog::OnPlain);
    auto* knob = dynamic_cast<YValueControl*>(window.FindById(YString("Fullness")));
    ASSERT_NE(knob, nullptr);
    // Taken before the wheel turns, so that a regenerated table can be told from one that merely
    // had its parameter changed.
    const float before = generator->EditedHarmonics.Magnitudes[5];
    const int32_t changes = editorLog.changes;
    // Goes through the knob and not the handler, so the value binding, the parameter's event and
    // the window's edit sequence are tested together.
    knob->WheelValue(2000, ValueEnd::Value);
    EXPECT_GT(generator->EditedHarmonics.Fullness, 0.5);
    EXPECT_EQ(generator->WorkingHarmonics.Fullness, generator->EditedHarmonics.Fullness) << "applied";
    EXPECT_NE(generator->EditedHarmonics.Magnitudes[5], before) << "a new table";
    EXPECT_TRUE(generator->RegenerateHarmonics);
    EXPECT_EQ(editorLog.changes, changes + 1);
    EXPECT_EQ(fullness.order.size(), 1u) << "event 19";
}

TEST_F(HarmonicsGeneratorWindowTest, TheEditorsRandomizeChangesTheParametersWithoutAWindow)
{
    // A copy, whereas the later settings are read by reference; the fixed random state keeps the
    // outcome the same on each run.
    const HarmonicsSettings before = generator->EditedHarmonics;
    FrameworkRandom::SetState(99);
    OnRandomizeHarmonics(*generator, *editor, *editor);
    const HarmonicsSettings& after = generator->EditedHarmonics;
    // One changed parameter among the three is enough, so the test does not depend on how far a
    // particular one moves.
    EXPECT_TRUE(after.Harmonicity != before.Harmonicity || after.Slope != before.Slope ||
                after.Fullness != before.Fullness);
    EXPECT_EQ(generator->WorkingHarmonics.Slope, after.Slope);
    EXPECT_TRUE(generator->RegenerateHarmonics);
    // No window was opened and the log is new, so the total itself must be 1.
    EXPECT_EQ(editorLog.changes, 1);
}

TEST_F(HarmonicsGeneratorWindowTest, ACancelledNameQuestionWritesNothing)
{
    HarmonicsGeneratorWindow& window = Open();
    YElement preset("Preset");
    YString name;
    // The false argument asks for a name, and the cancelled question must leave the element
    // without attributes. The quiet call below skips the question and writes, with "Seed" taken as
    // the sign that settings arrived.
    EXPECT_FALSE(window.SavePreset(preset, 0, &window, false, name));
    EXPECT_EQ(preset.attributeCount, 0);
    YElement quiet("Preset");
    EXPECT_TRUE(window.SavePreset(quiet, 0, &window, true, name));
    EXPECT_NE(quiet.FindAttribute("Seed"), nullptr);
}

}  // namespace
