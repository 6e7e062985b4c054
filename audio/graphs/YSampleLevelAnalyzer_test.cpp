// The level analyser on the headless window system: the level curve of set samples (windows,
// scaling, the point limits, odd rates and values), files chosen in its file window (a WAV file,
// one at rate 0, a broken one, Cancel), and the envelope menu's "Analyse audio" button.

#include "audio/graphs/YSampleLevelAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioFileDialogBinding.h"
#include "audio/graphs/AudioGraphTools.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YKnob.h"
#include "core/PathCodec.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"
#include "graphs/tools/EnvelopeGraphMenu.h"
#include "graphs/tools/EnvelopeToolTestHelpers.h"
#include "graphs/tools/EnvelopeToolWindows.h"
#include "testsupport/AudioFixtures.h"
#include "testsupport/TestData.h"
#include "windows/browser/LoadAudioFileDialog.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

using envelopetooltest::Point;

// Counts how often a connected event fires, so a test can show that an analysis announces its
// points exactly once and that a run without usable audio announces nothing.
struct ChangeCount : YEventReceiver {
    int32_t count = 0;
    void On(ControlEventArgs&) { ++count; }
};

// Mono float samples at a rate: f(frame).
void Fill(YSampleBuffer& sample, double rate, int32_t frames, const std::function<float(int32_t)>& f)
{
    // The rate is passed on as given, so the tests can set 0, a negative number or NaN here. With
    // zero frames the loop writes nothing.
    sample.Configure(1, rate, frames, false);
    for (int32_t i = 0; i < frames; ++i)
        sample.GetChannel(0)[i] = f(i);
}

// The button under the control (at any depth) whose caption is the text.
YButton* FindButton(YControl& control, const char* caption)
{
    // Searches depth first in child order: a child is tested before its own children, and the
    // first match wins. The control passed in is not tested itself.
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i) {
        YControl* child = control.GetChildren()[i];
        // A button whose content handle is empty is passed over before its text is asked for, so
        // buttons without content do not disturb the search.
        if (auto* button = dynamic_cast<YButton*>(child);
            button != nullptr && !button->ContentHandle().IsEmpty() &&
            button->ContentHandle().GetText() == YString::FromLatin1(caption))
            return button;
        if (YButton* found = FindButton(*child, caption))
            return found;
    }
    return nullptr;
}

// A mono 32-bit float WAV file of the samples at the rate as written in its header.
std::string FloatWav(int rate, const std::vector<float>& samples)
{
    // The samples are copied byte for byte, four bytes each; 3000 samples give 12,000 bytes of
    // data.
    std::string data(samples.size() * sizeof(float), '\0');
    std::memcpy(data.data(), samples.data(), data.size());
    // Code 3 is IEEE float in the WAV format. The rate goes into the header as passed, so 0 yields
    // the file that must count as no audio.
    return testsupport::WavFile({3, 1, rate, 32}, data);
}

// Gives each test a main window, an editor over an envelope of two points and a folder for audio
// files. The envelope spans x 2 to 4 and y -1 to 1 instead of 0 to 1, so a level curve that was
// not mapped to MinX and MinY would fail the checks.
class LevelAnalyserTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        owner = ShowMainWindow();
        // The file loader is shared by the whole program, so the current one is read before the
        // next call replaces it, and TearDown puts it back for later tests.
        savedLoader = GetAudioFileLoader();
        BindAudioFileDialogLoader();
        envelope.MinX = 2;
        envelope.MaxX = 4;
        envelope.MinY = -1;
        envelope.MaxY = 1;
        EnvelopePoint first(2, 0.5);
        first.Flags = EnvelopePoint::EndPointFlags;
        EnvelopePoint last(4, -0.5);
        last.Flags = EnvelopePoint::EndPointFlags;
        envelope.AppendPoint(first);
        envelope.AppendPoint(last);
        editor = new EnvelopeEditor(owner.get(), YString("Shape"), &envelope, YString(), 0, 0);
        editor->OnChangeEvent.Connect(&changes, &ChangeCount::On);
        // Taken once both points are in place; tests that expect an untouched envelope compare
        // with this copy.
        old = Points();
    }
    void TearDown() override
    {
        BindAudioFileLoader(savedLoader);
        // The windows must go here, while envelope and changes still exist: the editor refers to
        // both. Left to the destructor, owner would be destroyed after them, since it is declared
        // first.
        owner.reset();
        StandardWindowsTest::TearDown();
    }
    std::vector<Point> Points() const { return envelopetooltest::PointsOf(envelope); }
    std::unique_ptr<YSampleLevelAnalyzer> Open()
    {
        return std::make_unique<YSampleLevelAnalyzer>(owner.get(), editor->graph);
    }
    // Runs "Load file"; inside the file window, the file (empty: none) is chosen with "Ok", else
    // the window is left with Esc. The error box that a failed load shows is answered.
    void Load(YSampleLevelAnalyzer& analyser, const std::string& file, bool fails = false)
    {
        // OnLoadFile opens a modal window and returns when that window closes, so the answer is
        // queued before the call. Queued after it, the answer would come too late to close the
        // window.
        RunSoon([this, file, fails] {
            auto* window = dynamic_cast<YFileWindow*>(FindOpenDialog());
            if (window == nullptr) {
                ADD_FAILURE() << "no file window opened";
                return;
            }
            if (file.empty()) {
                PressKey(*window, vk::Escape);
                return;
            }
            window->selector->SelectPath(PathFromSystem(dir / file));
            // The error box appears while the click on "Ok" is being handled, so its answer has to
            // be waiting before the click is sent.
            if (fails)
                AnswerNext(DialogAnswer::Press("Button0"));
            ControlEventArgs args;
            args.sender = window->okButton;
            window->okButton->ClickEvent.ExecuteImmediately(args);
        });
        ControlEventArgs args;
        args.sender = analyser.loadButton;
        analyser.OnLoadFile(args);
    }

    std::unique_ptr<YControl> owner;
    YEnvelope envelope;
    EnvelopeEditor* editor = nullptr;
    ChangeCount changes;
    std::vector<Point> old;
    testsupport::TempFolder dir;
    AudioFileLoader savedLoader = nullptr;
};

// A new analyser holds no audio, so calling Analyse must neither change the points nor fire a
// change. The checks before it pin the ids, the caption and the range of Detail: 0.1 ms to 1 s,
// starting at 10 ms.
TEST_F(LevelAnalyserTest, TheWindowOpensWithoutAudioAndTheGraphHidden)
{
    auto analyser = Open();
    EXPECT_EQ(analyser->GetId(), YString("SampleLevelAnalyzer"));
    EXPECT_EQ(analyser->GetCaptionText(), YString("Convert audio level into graph"));
    EXPECT_EQ(analyser->loadButton->GetId(), YString("File"));
    EXPECT_EQ(analyser->detail.GetValue(), 0.01);
    EXPECT_EQ(analyser->detail.Min, 0.0001);
    EXPECT_EQ(analyser->detail.Max, 1);
    EXPECT_EQ(analyser->detailKnob->GetValueDescriptor(), &analyser->detail);
    EXPECT_FALSE(analyser->graphEditor->TestFlag(ControlFlag::Visible));
    EXPECT_EQ(analyser->start, 0);
    EXPECT_EQ(analyser->end, 1);
    analyser->Analyse();
    EXPECT_EQ(Points(), old) << "no audio, no analysis";
    EXPECT_EQ(changes.count, 0);
}

// Start and End keep their initial 0 and 1, so one of the three seconds is measured: 48000 frames
// in windows of 480 give 100 points. They lie 0.02 apart, from x = 2 to x = 3.98, one window short
// of MaxX.
TEST_F(LevelAnalyserTest, ThreeSecondsGiveAHundredPointsOverTheFirstSecondScaledToTheLoudest)
{
    auto analyser = Open();
    // Window k (480 frames) peaks at (k + 1) / 200 in its last frame, window 40 at 1.
    Fill(analyser->sample, 48000, 3 * 48000, [](int32_t i) {
        // The peak sits in the last frame of its window, so a window that ended one frame early
        // would read 0. Window 40 has a negative peak, which shows that the size of a sample
        // counts and not its sign.
        const int32_t k = i / 480;
        if (i % 480 != 479)
            return 0.0f;
        return k == 40 ? -1.0f : float(k + 1) / 200;
    });
    analyser->UpdateAfterLoad();
    analyser->Analyse();
    ASSERT_EQ(envelope.GetPointCount(), 100);
    for (int32_t k = 0; k < 100; ++k) {
        const EnvelopePoint& p = envelope.GetPoint(k);
        EXPECT_NEAR(p.x, 2 + 2.0 * k / 100, 1e-12) << k;
        // The loudest peak is 1, so scaling changes nothing and y is 2 · level - 1. Window 0 peaks
        // at 1 / 200 = 0.005 and lands on -0.99.
        const double level = k == 40 ? 1.0 : double(float(k + 1) / 200);
        EXPECT_NEAR(p.y, 2 * level - 1, 1e-6) << k;
        EXPECT_EQ(p.Flags, EnvelopePoint::NewPointFlags) << k;
    }
    // Compared exactly, without a tolerance: the loudest window has to land on MaxY itself.
    EXPECT_EQ(envelope.GetPoint(40).y, envelope.MaxY);
    EXPECT_EQ(changes.count, 1) << "one change per analysis";
    EXPECT_TRUE(analyser->graphEditor->TestFlag(ControlFlag::Visible));
    EXPECT_EQ(analyser->graphEditor->rangeMaxX, 3);
    EXPECT_EQ(analyser->endMarker.maxX, 3);
    EXPECT_EQ(analyser->end, 1) << "the markers keep their places";
}

// Runs a table of cases, each with its own audio, markers and Detail. A row with points = -1
// expects no analysis at all; a row with 0 expects one that empties the envelope and still
// announces a change.
TEST_F(LevelAnalyserTest, MarkersDetailAndOddSamplesShapeThePoints)
{
    // Used as a negative sample among samples of 1. Counted as the largest float, it takes the
    // top, and 1 divided by it is practically 0, hence the expected heights -1 and 1.
    const double inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        double rate;
        int32_t frames;
        std::function<float(int32_t)> f;
        double start, end, detail;
        // Heights after scaling to the row's own loudest window. In the row with the short last
        // window, 0.2 / 0.8 = 0.25 gives 2 · 0.25 - 1 = -0.5, and the window holding 0.8 gives 1.
        std::vector<double> ys;  // empty with points: not compared
        int32_t points;          // -1: the old points stay
    } cases[] = {
        {"silence lands on MinY", 1000, 1000, [](int32_t) { return 0.0f; }, 0, 0.5, 0.1, {-1, -1, -1, -1, -1}, 5},
        // Windows of 100 at 0, 100, ..., 1000; the last one holds the 50 frames left.
        {"a short last window",
         1000,
         1050,
         [](int32_t i) { return i == 1049 ? 0.8f : 0.2f; },
         0,
         5,
         0.1,
         {-0.5, -0.5, -0.5, -0.5, -0.5, -0.5, -0.5, -0.5, -0.5, -0.5, 1},
         11},
        {"End before Start leaves no point", 1000, 1000, [](int32_t) { return 0.5f; }, 0.6, 0.2, 0.1, {}, 0},
        {"Start and End at the same place", 1000, 1000, [](int32_t) { return 0.5f; }, 0.3, 0.3, 0.1, {}, 0},
        {"a window below one sample counts as one",
         4000,
         8,
         [](int32_t i) { return float(i) / 7; },
         0,
         1,
         0.0001,
         {-1, -1 + 2.0 / 6, -1 + 4.0 / 6, 0, -1 + 8.0 / 6, -1 + 10.0 / 6, 1},
         7},
        {"NaN samples count as nothing",
         1000,
         200,
         [nan](int32_t i) { return i < 100 ? nan : 0.25f; },
         0,
         1,
         0.1,
         {-1, 1},
         2},
        {"an infinite sample is the largest float",
         1000,
         200,
         [inf](int32_t i) { return i == 150 ? float(-inf) : 1.0f; },
         0,
         1,
         0.1,
         {-1, 1},
         2},
        {"rate 0 is no audio", 0, 1000, [](int32_t) { return 0.5f; }, 0, 1, 0.01, {}, -1},
        {"a negative rate is no audio", -48000, 1000, [](int32_t) { return 0.5f; }, 0, 1, 0.01, {}, -1},
        {"a rate below 1 Hz is no audio", 0.5, 1000, [](int32_t) { return 0.5f; }, 0, 1, 0.01, {}, -1},
        {"a NaN rate is no audio", std::nan(""), 1000, [](int32_t) { return 0.5f; }, 0, 1, 0.01, {}, -1},
        {"no frames is no audio", 1000, 0, [](int32_t) { return 0.5f; }, 0, 1, 0.01, {}, -1},
    };
    for (const Case& c : cases) {
        // The counter belongs to the fixture and would otherwise add up over the rows.
        changes.count = 0;
        auto analyser = Open();
        Fill(analyser->sample, c.rate, c.frames, c.f);
        analyser->start = c.start;
        analyser->end = c.end;
        // Writing the markers and the binding directly recomputes nothing. The one change expected
        // below comes from the explicit call of Analyse.
        analyser->detail.Binding.Assign(c.detail);
        analyser->UpdateAfterLoad();
        analyser->Analyse();
        // A result of 0 points still shows the graph, because the audio itself is measurable; the
        // rows with -1 hide it.
        EXPECT_EQ(analyser->graphEditor->TestFlag(ControlFlag::Visible), c.points >= 0) << c.name;
        if (c.points < 0) {
            EXPECT_EQ(Points(), old) << c.name;
            EXPECT_EQ(changes.count, 0) << c.name;
            continue;
        }
        EXPECT_EQ(changes.count, 1) << c.name;
        // Stops the test when the count is wrong, since the next loop reads points by the expected
        // index.
        ASSERT_EQ(envelope.GetPointCount(), c.points) << c.name;
        for (size_t i = 0; i < c.ys.size(); ++i)
            EXPECT_NEAR(envelope.GetPoint(int32_t(i)).y, c.ys[i], 1e-6) << c.name << ", point " << i;
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
            EXPECT_TRUE(std::isfinite(envelope.GetPoint(i).y)) << c.name;
        // Each case starts from the two old points again.
        envelope.DeleteAllPoints();
        // The flags are copied along with the position, because a later row with points = -1
        // compares the envelope with old again.
        for (const Point& p : old) {
            EnvelopePoint point(p.x, p.y);
            point.Flags = p.flags;
            envelope.AppendPoint(point);
        }
    }
}

TEST_F(LevelAnalyserTest, PointsStayWithinTheirLimitsAndStillCoverThePart)
{
    auto analyser = Open();
    // 60 s at 48 kHz with Detail 0.1 ms would make 576,000 windows of 5 samples.
    Fill(analyser->sample, 48000, 60 * 48000, [](int32_t i) { return float(i % 7) / 7; });
    analyser->end = 60;
    analyser->detail.Binding.Assign(0.0001);
    analyser->UpdateAfterLoad();
    analyser->Analyse();
    // The part has 2,880,000 frames. Divided by 65536 that is 43.9, so the windows grow to 44
    // frames and about 65,455 points result: below the limit, but within 100 of it.
    const int32_t n = envelope.GetPointCount();
    EXPECT_LE(n, YSampleLevelAnalyzer::MaximumPoints);
    EXPECT_GT(n, YSampleLevelAnalyzer::MaximumPoints - 100);
    EXPECT_EQ(envelope.GetPoint(0).x, envelope.MinX);
    // The last point must lie within two spacings of MaxX. This shows that the windows were
    // widened to cover the whole part, not that the curve was cut off at the limit.
    const double spacing = envelope.GetPoint(1).x - envelope.GetPoint(0).x;
    EXPECT_GT(envelope.GetPoint(n - 1).x, envelope.MaxX - 2 * spacing) << "the points reach near MaxX";

    // The second analysis has to replace the earlier points, not add to them, so exactly ten
    // remain.
    editor->graph.maximumPoints = 10;
    analyser->Analyse();
    EXPECT_EQ(envelope.GetPointCount(), 10) << "appending stops at the graph's maximum";
}

// At 1000 Hz a window of 10 ms holds 10 frames, so the loud frame 420 falls into window 42. The
// other windows reach 0.125 / 0.5 = 0.25 of the peak, which maps to -0.5.
TEST_F(LevelAnalyserTest, AChosenFileIsAnalysedAndShown)
{
    std::vector<float> samples(3000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = i == 420 ? 0.5f : 0.125f;
    dir.Write("tone.wav", FloatWav(1000, samples));
    auto analyser = Open();
    Load(*analyser, "tone.wav");
    EXPECT_TRUE(Answered().empty()) << "no error box";
    ASSERT_EQ(analyser->sample.frames, 3000);
    EXPECT_EQ(analyser->waveform.sample, &analyser->sample);
    EXPECT_TRUE(analyser->graphEditor->TestFlag(ControlFlag::Visible));
    EXPECT_EQ(analyser->graphEditor->rangeMaxX, 3);
    EXPECT_EQ(analyser->startMarker.maxX, 3);
    // The first second in windows of 10 ms: 100 points, window 42 the loudest.
    ASSERT_EQ(envelope.GetPointCount(), 100);
    EXPECT_EQ(envelope.GetPoint(42).y, 1);
    EXPECT_NEAR(envelope.GetPoint(41).y, -0.5, 1e-6);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(LevelAnalyserTest, CancelARateZeroFileAndABrokenOneLeaveTheEnvelope)
{
    dir.Write("rate0.wav", FloatWav(0, std::vector<float>(500, 0.5f)));
    dir.Write("broken.wav", "RIFF, but nothing of a wave file");
    for (const char* file : {"", "rate0.wav", "broken.wav"}) {
        auto analyser = Open();
        // The analyser starts with measurable audio and a visible graph, so the checks below prove
        // that loading dropped the old audio and hid the graph.
        Fill(analyser->sample, 1000, 100, [](int32_t) { return 0.5f; });
        analyser->UpdateAfterLoad();
        // The file with rate 0 loads without an error box and merely counts as no audio; of the
        // three, the broken file alone needs an answer queued.
        Load(*analyser, file, file == std::string("broken.wav"));
        EXPECT_EQ(Points(), old) << file;
        EXPECT_EQ(changes.count, 0) << file;
        EXPECT_FALSE(analyser->graphEditor->TestFlag(ControlFlag::Visible)) << file;
        EXPECT_EQ(analyser->waveform.sample, nullptr) << file << ": the old audio is gone";
    }
    ASSERT_EQ(Answered().size(), 1u) << "the broken file's error box";
    EXPECT_NE(Answered()[0].message.ToUTF8StdString().find("broken.wav"), std::string::npos);
}

// The menu holds pointers to the envelope's two points, which the analysis replaces. It has to
// gather its targets again afterwards, or it would keep pointers to points that are gone.
TEST_F(LevelAnalyserTest, TheMenuButtonOpensTheAnalyserOverTheMenuAndGathersTheTargetsAgain)
{
    BindAudioGraphTools();
    std::vector<EnvelopePoint*> targets = {&envelope.GetPoint(0), &envelope.GetPoint(1)};
    YEnvelopeGraphMenu menu(*editor->editor, editor->graph, YPoint{0, 0}, targets, true);
    YButton* button = FindButton(menu, "Analyse audio");
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->GetHelpText().ToUTF8StdString().find("<name>Analyse audio</name> lets you analyse"),
              std::string::npos);

    YControl* shownOwner = nullptr;
    // The locals may be captured by reference because OnAnalyseAudio returns after the window has
    // closed, so they are still alive when this runs.
    RunSoon([&] {
        auto* analyser = dynamic_cast<YSampleLevelAnalyzer*>(FindOpenDialog());
        if (analyser == nullptr) {
            ADD_FAILURE() << "the analyser did not open";
            return;
        }
        shownOwner = analyser->GetOwner();
        // 1000 frames at 1000 Hz with the initial Detail of 10 ms make the 100 points expected
        // below.
        Fill(analyser->sample, 1000, 1000, [](int32_t i) { return float(i) / 1000; });
        analyser->UpdateAfterLoad();
        analyser->Analyse();
        Answer(DialogAnswer::Enter());
    });
    ControlEventArgs args;
    args.sender = button;
    menu.OnAnalyseAudio(args);
    EXPECT_EQ(shownOwner, &menu);
    ASSERT_EQ(envelope.GetPointCount(), 100);
    ASSERT_EQ(menu.targetPoints.size(), 100u) << "the targets name the new points";
    EXPECT_EQ(menu.targetPoints[99], &envelope.GetPoint(99));
    // Hands over an empty set of tool windows, so that the binding made at the start does not
    // reach into later tests.
    BindEnvelopeToolWindows({});
}

}  // namespace
