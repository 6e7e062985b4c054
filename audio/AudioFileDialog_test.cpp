// The load-audio dialog with the audio layer's loader, on the headless window system: the
// window it opens, a FLAC file chosen and loaded into the buffer, a broken file, Cancel, and the
// loader left unbound.

#include "audio/AudioFileDialogBinding.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "audio/YSampleBuffer.h"
#include "controls/standard/YButton.h"
#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "testsupport/TestData.h"
#include "windows/browser/LoadAudioFileDialog.h"
#include "windows/browser/YFileListBox.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

// A mono FLAC file of a quiet saw tooth at 44.1 kHz, written by the buffer's own encoder.
std::string SawToothFlac(int32_t frames)
{
    YSampleBuffer saw;
    saw.Configure(1, 44100.0, frames, false);
    float* samples = saw.GetChannel(0);
    // A ramp from 0 to 0.49 that restarts every 50 frames, which is 882 Hz at this rate.
    for (int32_t i = 0; i < frames; ++i)
        samples[i] = float(i % 50) / 100.0f;
    YMemoryStream encoded;
    saw.SaveFLAC(encoded);
    // The length is passed explicitly because encoded audio can contain zero bytes, at which a
    // plain C string would end.
    return std::string(reinterpret_cast<const char*>(encoded.GetData()), size_t(encoded.GetLength()));
}

// Runs the real dialog against a temporary folder with one good audio file, one broken one and one
// text file. The loader binding is shared by the whole process, so the fixture saves it and puts
// it back.
class AudioFileDialogTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        owner = ShowMainWindow();
        // Has to come before the bind below, or TearDown would restore the test's own loader.
        saved = GetAudioFileLoader();
        BindAudioFileDialogLoader();
        dir.Write("Samples/tone.flac", SawToothFlac(600));
        dir.Write("Samples/broken.wav", "RIFF, but nothing of a wave file");
        dir.Write("Samples/notes.txt", "not audio");
    }
    void TearDown() override
    {
        // Also undoes the null loader that one test binds.
        BindAudioFileLoader(saved);
        // The main window goes before the base fixture is torn down.
        owner.reset();
        StandardWindowsTest::TearDown();
    }
    YString Path(const std::string& relative) { return PathFromSystem(dir / relative); }

    // Runs the dialog; from inside the file window's loop, inside sees the window, which is
    // cancelled afterwards when still open. Boxes opened after it are answered by their first
    // button.
    bool RunDialog(YSampleBuffer& buffer, const YString& title, const YString& name, YString* chosen,
                   const std::function<void(YFileWindow&)>& inside)
    {
        // Queued before the dialog is opened, since LoadAudioFileDialog does not return until its
        // window has closed. The queued function holds its own copy of inside; locals that inside
        // refers to stay alive, because RunDialog returns after the dialog has ended.
        RunSoon([this, inside] {
            auto* window = dynamic_cast<YFileWindow*>(FindOpenDialog());
            if (window == nullptr) {
                ADD_FAILURE() << "no file window opened";
                return;
            }
            inside(*window);
            // Lets work started by inside finish first. Escape is then sent only if the window is
            // still open and not already closing, so a choice made with "Ok" is not cancelled.
            Pump();
            if (window->TestFlag(ControlFlag::WindowOpen) && !window->IsModalEndRequested())
                PressKey(*window, vk::Escape);
        });
        return LoadAudioFileDialog(*owner, buffer, title, name, chosen, Path("Samples"));
    }
    // Chooses the file and presses "Ok"; an error box that follows is answered.
    std::function<void(YFileWindow&)> Choose(const char* file)
    {
        return [this, file](YFileWindow& window) {
            window.selector->SelectPath(Path(std::string("Samples/") + file));
            // The answer must be in place before the click, because an error box would wait for it
            // in its own loop. When the load succeeds no box appears, and Answered() stays empty.
            AnswerNext(DialogAnswer::Press("Button0"));
            ControlEventArgs args;
            args.sender = window.okButton;
            // Raises the button's click event directly, with the button as sender, in place of a
            // simulated mouse press.
            window.okButton->ClickEvent.ExecuteImmediately(args);
        };
    }

    std::unique_ptr<YControl> owner;
    testsupport::TempFolder dir;
    AudioFileLoader saved = nullptr;
};

}  // namespace

TEST_F(AudioFileDialogTest, TheLoaderReadsTheFileAndNamesTheBuffer)
{
    YSampleBuffer buffer;
    // Calls the bound loader without the dialog, so a failure here points to the reader or the
    // naming and not to the window.
    GetAudioFileLoader()(buffer, Path("Samples/tone.flac"));
    EXPECT_EQ(buffer.frames, 600);
    EXPECT_EQ(buffer.name, Path("Samples/tone.flac"));

    YSampleBuffer broken;
    broken.name = YString("before");
    EXPECT_THROW(GetAudioFileLoader()(broken, Path("Samples/broken.wav")), YException);
    EXPECT_EQ(broken.name, YString("before")) << "a failed read leaves the name";
}

TEST_F(AudioFileDialogTest, EmptyTitleAndNameGiveTheDefaults)
{
    YSampleBuffer buffer;
    YString id, caption;
    int32_t listed = -1;
    // The values are collected while the window is open, for checking after the dialog has
    // returned.
    EXPECT_FALSE(RunDialog(buffer, YString(), YString(), nullptr, [&](YFileWindow& window) {
        id = window.GetId();
        caption = window.GetCaptionText();
        listed = window.selector->GetFileList()->GetCount();
    }));
    EXPECT_EQ(id, YString("File_LoadAudio"));
    EXPECT_EQ(caption, YString("Load audio file"));
    EXPECT_EQ(listed, 2) << "the audio file types: not the text file";
    EXPECT_EQ(buffer.frames, 0) << "Cancel leaves the buffer";
    EXPECT_TRUE(Answered().empty());

    // The given name becomes the part of the window's id after "File_", and the title is used as
    // it is.
    RunDialog(buffer, YString("Pick a take"), YString("Takes"), nullptr, [&](YFileWindow& window) {
        id = window.GetId();
        caption = window.GetCaptionText();
    });
    EXPECT_EQ(id, YString("File_Takes"));
    EXPECT_EQ(caption, YString("Pick a take"));
}

TEST_F(AudioFileDialogTest, AChosenFlacFileIsLoadedAndNamesTheBuffer)
{
    YSampleBuffer buffer;
    YString chosen;
    EXPECT_TRUE(RunDialog(buffer, YString(), YString(), &chosen, Choose("tone.flac")));
    EXPECT_EQ(buffer.frames, 600);
    // The rate comes from the FLAC stream written by SawToothFlac, so this shows that the file was
    // really decoded.
    EXPECT_EQ(buffer.sampleRate, 44100.0);
    EXPECT_EQ(buffer.name, Path("Samples/tone.flac"));
    EXPECT_EQ(chosen, Path("Samples/tone.flac"));
    EXPECT_TRUE(Answered().empty());
}

TEST_F(AudioFileDialogTest, ABrokenFileShowsTheErrorWithThePath)
{
    YSampleBuffer buffer;
    buffer.name = YString("before");
    YString chosen;
    // The dialog reports false although "Ok" was pressed: its result tells whether the load
    // succeeded, not whether a file was chosen.
    EXPECT_FALSE(RunDialog(buffer, YString(), YString(), &chosen, Choose("broken.wav")));
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(Answered()[0].title, YString("Error"));
    EXPECT_EQ(Answered()[0].message, YString("Error loading file \"") + Path("Samples/broken.wav") + YString("\"."));
    EXPECT_EQ(buffer.name, YString("before"));
    EXPECT_EQ(chosen, Path("Samples/broken.wav")) << "the chosen path is given even when the load fails";
}

TEST_F(AudioFileDialogTest, AnUnboundLoaderIsAFailedLoad)
{
    // Replaces the loader that SetUp bound. The chosen file is a good one, so the failure can only
    // come from the missing loader, and the user sees the same message as for a broken file.
    BindAudioFileLoader(nullptr);
    YSampleBuffer buffer;
    EXPECT_FALSE(RunDialog(buffer, YString(), YString(), nullptr, Choose("tone.flac")));
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(Answered()[0].message, YString("Error loading file \"") + Path("Samples/tone.flac") + YString("\"."));
    EXPECT_EQ(buffer.frames, 0);
}
