#pragma once
// TestValueEntryWindow: the text-entry window of the value controls' tests (header only, tests
// only): a top-level window under the GUI root with an extension panel and a text, which raises
// its accepted event when the test says so. Bind its opener for a test's run:
//
//     BindValueEntryDialogs(ValueEntryDialogs{&TestValueEntryWindow::Open});
//     control->EnterValueByText(ValueEnd::Value);
//     TestValueEntryWindow::Last()->Accept(YString("12"));
//
// It remembers the request it was opened with, the forced cursor shape its construction saw and
// how many such windows are alive.

#include <cstdint>

#include "controls/YControl.h"
#include "controls/values/ValueEntryWindow.h"
#include "gui/WindowSystem.h"

class TestValueEntryWindow : public YControl, public ValueEntryWindow {
public:
    explicit TestValueEntryWindow(const ValueEntryRequest& given)
        : YControl(GuiRootOf(given.parent),
                   given.kind == ValueEntryKind::ValueByText ? YString("ValueByText") : YString("EditDialog")),
          request(given), text(given.text)
    {
        YWindows* windows = GetGuiObject();
        cursorAtConstruction = windows != nullptr ? windows->GetCursorType() : StdCursor::Unset;
        SetFlag(ControlFlag::autosavestate, false);
        SetFlag(ControlFlag::movetoscreencenter, false);
        InitWindow(given.parent, given.prompt);
        panel = new YControl(this, YString("Extension"));
        ++LiveCount();
        Last() = this;
    }
    ~TestValueEntryWindow() override
    {
        --LiveCount();
        if (Last() == this)
            Last() = nullptr;
    }

    // The opener to bind.
    static ValueEntryWindow* Open(const ValueEntryRequest& request) { return new TestValueEntryWindow(request); }
    static TestValueEntryWindow*& Last()
    {
        static TestValueEntryWindow* last = nullptr;
        return last;
    }
    static int32_t& LiveCount()
    {
        static int32_t count = 0;
        return count;
    }

    YControl& GetDialog() override { return *this; }
    YControl& GetExtensionPanel() override { return *panel; }
    YString GetText() override { return text; }
    void SetText(const YString& newText) override
    {
        if (newText != text)
            text = newText;
    }
    void RepaintWindow() override
    {
        ++repaints;
        InvalidateWindow();
    }

    // What the real window does when the user accepts it: the accepted event with the text.
    void Accept(const YString& accepted)
    {
        text = accepted;
        ValueTextArgs args;
        args.sender = this;
        args.text = &text;
        acceptedEvent.ExecuteImmediately(args);
    }

    ValueEntryRequest request;
    YString text;
    YControl* panel = nullptr;
    StdCursor cursorAtConstruction = StdCursor::Unset;
    int32_t repaints = 0;
};
