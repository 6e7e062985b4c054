#pragma once
// Test support for code that opens the standard windows (header only, tests only): a
// WindowTest whose next box or dialog is answered from inside its loop by injected input, as a
// user would answer it: a text typed into its main edit ("Editor"), then a click on the button
// with an id ("Button0", "Ok", "Cancel" ...) or the Esc key. Each answered window's id, title
// and message (the "Info" label of a box, the main edit's text of a dialog before the typing)
// are recorded.
//
//     AnswerNext(DialogAnswer::Press("Button1"));          // the second button of the box
//     EXPECT_FALSE(ShowQuestionBox(*window, message, BoxDefault::Yes, YString(), ...));
//     AnswerNext(DialogAnswer::Press("Ok").Typing(YString("42")));
//     EXPECT_TRUE(ShowEditDialog(*window, title, text, ...));
//     EXPECT_EQ(Answered()[0].title, YString("Question"));
//
// A window that is still open when the answer has been delivered stays open (the input went
// where the window sent it); a test that must not hang checks the answer's result instead. The
// answer runs from the next message loop (RunSoon): the modal loop of the window it answers, or
// the test's Pump for a modeless one.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/WindowTestSupport.h"
#include "controls/standard/YCaptionedControl.h"
#include "controls/standard/YEdit.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"

struct DialogAnswer {
    // A click on the control with the id.
    static DialogAnswer Press(const char* id)
    {
        DialogAnswer answer;
        answer.button = YString::FromLatin1(id);
        return answer;
    }
    // The Esc key.
    static DialogAnswer Escape()
    {
        DialogAnswer answer;
        answer.escape = true;
        return answer;
    }
    // The Enter key.
    static DialogAnswer Enter()
    {
        DialogAnswer answer;
        answer.enter = true;
        return answer;
    }
    // The text typed into the main edit first (replacing its selection).
    DialogAnswer Typing(const YString& text) const
    {
        DialogAnswer answer = *this;
        answer.typed = text;
        answer.types = true;
        return answer;
    }

    YString button;
    YString typed;
    bool types = false;
    bool escape = false;
    bool enter = false;
};

// What the answered window showed.
struct AnsweredDialog {
    YString id;
    YString title;
    YString message;
    bool found = false;
};

// The newest open dialog of the GUI, modal or modeless; null when none is open.
inline YControl* FindNewestOpenDialog()
{
    YWindows* gui = GetGuiObject();
    if (gui == nullptr)
        return nullptr;
    const std::vector<GuiControl*>& windows = gui->GetTopLevelWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        YControl* window = (*it)->GetControl();
        if (window != nullptr && window->TestFlag(ControlFlag::IsDialog) && window->TestFlag(ControlFlag::WindowOpen))
            return window;
    }
    return nullptr;
}

// A window system that makes no native windows: every window's ShowModal answers 2 at once.
class NoNativeWindowSystem : public YHeadlessWindowSystem {
public:
    void CreateNativeWindow(GuiControl*, const YString&, const WindowOptions&) override {}
};

class StandardWindowsTest : public WindowTest {
protected:
    // The GUI again, on a system that makes no native windows (the test's windows go first).
    void RestartWithoutNativeWindows()
    {
        StopGui();
        auto made = std::make_unique<NoNativeWindowSystem>();
        made->GetDisplay().SetClock(&clock);
        system = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
    }

    // A main window (400 x 300), shown: the owner the boxes and dialogs open over.
    std::unique_ptr<YControl> ShowMainWindow()
    {
        std::unique_ptr<YControl> window = NewWindow("main", YPoint{400, 300});
        window->ShowWindow();
        Pump();
        return window;
    }

    YControl* FindOpenDialog() { return FindNewestOpenDialog(); }

    // From the next message loop: the open dialog, which must be a T, is inspected, then
    // answered.
    template <class T>
    void InspectThenAnswer(std::function<void(T& dialog)> inspect, const DialogAnswer& answer)
    {
        RunSoon([this, inspect, answer] {
            auto* dialog = dynamic_cast<T*>(FindOpenDialog());
            if (dialog == nullptr)
                ADD_FAILURE() << "no dialog of the kind expected is open";
            else
                inspect(*dialog);
            Answer(answer);
        });
    }
    // Answers the next box or dialog from the next message loop.
    void AnswerNext(const DialogAnswer& answer)
    {
        RunSoon([this, answer] { Answer(answer); });
    }
    // Answers the open dialog now (a modeless one; its effects follow at the next Pump).
    void Answer(const DialogAnswer& answer)
    {
        AnsweredDialog record;
        YControl* dialog = FindOpenDialog();
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog is open to answer";
            answered.push_back(record);
            return;
        }
        record.found = true;
        record.id = dialog->GetId();
        record.title = dialog->GetCaptionText();
        if (auto* info = dynamic_cast<YCaptionedControl*>(dialog->FindById(YString("Info"))))
            record.message = info->ContentHandle().IsEmpty() ? YString() : info->ContentHandle().GetText();
        auto* edit = dynamic_cast<YEdit*>(dialog->FindById(YString("Editor")));
        if (edit != nullptr && record.message.IsEmpty())
            record.message = edit->GetText();
        answered.push_back(record);
        if (answer.types) {
            if (edit == nullptr)
                ADD_FAILURE() << "the dialog has no edit to type into";
            else
                TypeInto(*dialog, answer.typed);
        }
        if (answer.escape)
            PressKey(*dialog, vk::Escape);
        if (answer.enter)
            PressKey(*dialog, vk::Enter);
        if (!answer.button.IsEmpty())
            ClickOn(*dialog, answer.button);
    }

    const std::vector<AnsweredDialog>& Answered() const { return answered; }

    // Injected input to a window: characters, a key press and a click on a control by its id.
    void TypeInto(YControl& window, const YString& text)
    {
        const std::u16string units = text.ToU16String();
        for (char16_t unit : units) {
            platform::NativeMessage message;
            message.window = Native(window);
            message.code = platform::NativeMessageCode::Char;
            message.character = uint16_t(unit);
            Display().Inject(message);
        }
    }
    void PressKey(YControl& window, int32_t key, uint8_t keyState = 0)
    {
        for (platform::NativeMessageCode code :
             {platform::NativeMessageCode::KeyDown, platform::NativeMessageCode::KeyUp}) {
            platform::NativeMessage message;
            message.window = Native(window);
            message.code = code;
            message.key = key;
            message.keyState = keyState;
            Display().Inject(message);
        }
    }
    void ClickOn(YControl& window, const YString& id)
    {
        YControl* target = window.FindById(id);
        if (target == nullptr) {
            ADD_FAILURE() << "no control " << id.ToUTF8StdString() << " to press";
            return;
        }
        // A user's click comes after the guard that drops clicks just after a window closed.
        clock.Advance(ClickPause);
        const YPoint origin = target->GetWindowOrigin();
        const YPoint at{origin.x + target->GetSize().x / 2, origin.y + target->GetSize().y / 2};
        for (platform::NativeMessageCode code :
             {platform::NativeMessageCode::MouseMove, platform::NativeMessageCode::LeftButtonDown,
              platform::NativeMessageCode::LeftButtonUp}) {
            platform::NativeMessage message;
            message.window = Native(window);
            message.code = code;
            message.x = at.x;
            message.y = at.y;
            message.keyState = code == platform::NativeMessageCode::LeftButtonDown ? platform::KeyStateLeftButton : 0;
            Display().Inject(message);
        }
    }

private:
    static constexpr uint32_t ClickPause = 1000;  // ms, longer than the click guard
    std::vector<AnsweredDialog> answered;
};
