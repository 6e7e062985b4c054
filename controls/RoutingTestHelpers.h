#pragma once
// Test support for the routing, pointer and drag-and-drop tests (tests only): a GUI module on
// the headless window system with a root control, windows and children placed by hand (no
// layout pass: each control's window origin, visible and active areas are its rectangle), a
// control that records what it receives, and a counter of queued click events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/ControlDialogs.h"
#include "controls/YControl.h"
#include "core/YEvent.h"
#include "gui/GuiTestSupport.h"

// A control that records the messages its OnMessage sees and the drag-and-drop calls.
class RecordingControl : public YControl {
public:
    using YControl::YControl;

    int32_t OnMessage(ControlMessage& message) override
    {
        received.push_back(message.type);
        if (onMessage)
            onMessage(message);
        return YControl::OnMessage(message);
    }
    bool DragOver(YControl* source, const YString& data, const YPoint& point) override
    {
        calls.push_back("DragOver");
        lastPoint = point;
        if (acceptsDrop)
            return true;
        return YControl::DragOver(source, data, point);
    }
    bool Drop(YControl* source, const YString& data, const YPoint& point) override
    {
        calls.push_back("Drop " + data.ToUTF8StdString());
        lastPoint = point;
        if (onDrop) {
            // The handler may delete this control: nothing of it is touched afterwards.
            bool accepted = acceptsDrop;
            auto handler = onDrop;
            handler(source);
            return accepted;
        }
        if (acceptsDrop)
            return true;
        return YControl::Drop(source, data, point);
    }
    void DragFinished(YControl* target, const YString&, const YPoint& point, bool accepted) override
    {
        calls.push_back(std::string("DragFinished ") + (accepted ? "accepted" : "refused"));
        finishedTarget = target;
        lastPoint = point;
    }
    bool AcceptFiles(const YStringArray& files) override
    {
        calls.push_back("AcceptFiles " + std::to_string(files.GetCount()));
        return acceptFiles;
    }
    int32_t Count(int32_t type) const { return int32_t(std::count(received.begin(), received.end(), type)); }

    std::vector<int32_t> received;
    std::vector<std::string> calls;
    std::function<void(ControlMessage&)> onMessage;
    std::function<void(YControl* source)> onDrop;
    YControl* finishedTarget = nullptr;
    YPoint lastPoint{-1, -1};
    bool acceptsDrop = false;
    bool acceptFiles = true;
};

// Counts the calls of an event's handler and keeps the last argument record.
class EventCounter : public YEventReceiver {
public:
    void Connect(YEvent<ControlEventArgs>& event) { event.Connect(this, &EventCounter::OnEvent); }
    void OnEvent(ControlEventArgs& args)
    {
        ++count;
        last = args;
    }
    int32_t count = 0;
    ControlEventArgs last;
};

// A message for the window at a point of it (window coordinates), and the same routed from it.
inline ControlMessage MakeControlMessage(YControl* window, int32_t type, int32_t x = 0, int32_t y = 0,
                                         uint8_t keyState = 0, int32_t key = 0)
{
    ControlMessage message;
    message.target = window;
    message.type = type;
    message.x = x;
    message.y = y;
    message.keyState = keyState;
    message.key = key;
    return message;
}
inline int32_t RouteControlMessage(YControl* window, int32_t type, int32_t x = 0, int32_t y = 0, uint8_t keyState = 0,
                                   int32_t key = 0)
{
    ControlMessage message = MakeControlMessage(window, type, x, y, keyState, key);
    return window->RouteMessage(message);
}

class RoutingTest : public HeadlessGuiTest {
protected:
    void SetUp() override
    {
        HeadlessGuiTest::SetUp();
        root.reset(YControl::CreateRootControl(*module));
        BindControlDialogs({});
    }
    void TearDown() override
    {
        BindControlDialogs({});
        for (YControl* window : windows) {
            if (window->TestFlag(ControlFlag::HasNativeWindow))
                system->CloseNativeWindow(window);
            delete window;
        }
        windows.clear();
        root.reset();
        GetGlobalEventDispatcher().Drain();
        HeadlessGuiTest::TearDown();
    }

    // A window of the size without native window; it does not take the focus itself.
    RecordingControl* MakeWindow(int32_t width = 200, int32_t height = 100, const char* id = "window")
    {
        auto* window = new RecordingControl(root.get(), GuiText(id));
        windows.push_back(window);
        window->SetFlag(ControlFlag::tabstop, false);
        window->SetPosition(YPoint{100, 100});
        window->SetSize(YPoint{width, height});
        window->SetVisibleArea(YRect{0, 0, width - 1, height - 1});
        window->SetClientArea(window->GetVisibleArea());
        window->SetActiveArea(window->GetVisibleArea());
        return window;
    }
    // Gives the window a native window at its position, shown unless told otherwise.
    void GiveNativeWindow(YControl* window, bool show = true)
    {
        system->CreateNativeWindow(window, YString("test"),
                                   {.position = window->GetPosition(), .size = window->GetSize()});
        if (show) {
            system->ShowWindow(window);
            for (int32_t i = 0; i < 10 && system->ProcessPendingMessages() > 0; ++i) {
            }
        }
    }
    // A child placed at (x, y) in its parent with the size; its areas are its rectangle.
    template <class Control = RecordingControl>
    Control* AddChild(YControl* parent, const char* id, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        auto* child = new Control(parent, GuiText(id));
        child->SetPosition(YPoint{x, y});
        child->SetSize(YPoint{width, height});
        child->SetWindowOrigin(YPoint{parent->GetWindowOrigin().x + x, parent->GetWindowOrigin().y + y});
        child->SetVisibleArea(YRect{0, 0, width - 1, height - 1});
        child->SetClientArea(child->GetVisibleArea());
        child->SetActiveArea(child->GetVisibleArea());
        return child;
    }
    // Puts the pointer at a point of the window (window coordinates).
    void PointAt(YControl* window, int32_t x, int32_t y)
    {
        Display().MovePointer(platform::NativePoint{window->GetPosition().x + x, window->GetPosition().y + y});
    }

    static ControlMessage Message(YControl* window, int32_t type, int32_t x = 0, int32_t y = 0, uint8_t keyState = 0,
                                  int32_t key = 0)
    {
        return MakeControlMessage(window, type, x, y, keyState, key);
    }
    static int32_t Route(YControl* window, int32_t type, int32_t x = 0, int32_t y = 0, uint8_t keyState = 0,
                         int32_t key = 0)
    {
        return RouteControlMessage(window, type, x, y, keyState, key);
    }
    static int32_t Key(YControl* window, int32_t key, uint8_t keyState = 0)
    {
        return Route(window, MessageKeyDown, 0, 0, keyState, key);
    }

    std::unique_ptr<YControl> root;
    std::vector<YControl*> windows;
};
