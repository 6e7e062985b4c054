#pragma once
// The fixture of the display checks that work the envelope menu's tool windows by real input on
// a private X server: an envelope editor with its menu, clicks of xdotool's pointer, and acts run
// inside the modal loop of the next window that opens.
//
//     ASSERT_NO_FATAL_FAILURE(ShowMenu());
//     WhenOpen([this](YControl& window) { ClickOk(window); });
//     Click(*menu, *menu->stepSequencerButton);
//
// Include it after the headers it does not bring: it brings the display fixture and with it
// Xlib, whose macros would break them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/graphs/AudioGraphTools.h"
#include "controls/WindowTestSupport.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "core/Utf8.h"
#include "graphs/tools/EnvelopeGraphMenu.h"
#include "testsupport/TestData.h"
#include "windows/browser/YFileListBox.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"
// The display fixture last: it brings Xlib.
#include "styles/testsupport/StyledDisplayTest.h"

class EnvelopeToolWindowsDisplayTest : public testsupport::StyledDisplayTest {
protected:
    void ReleaseWindows() override
    {
        menu.reset();
        owner.reset();
    }

    // The pointer away from every window (no hover, which headless has not), the focused edit's
    // cursor shown and the others' hidden, then everything painted without taking a blink tick.
    void Settle(YControl& window)
    {
        if (x != nullptr) {
            XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, screen.width - 1, screen.height - 1);
            XSync(x, False);
        }
        Pump();
        std::vector<YControl*> pending{&window};
        while (!pending.empty()) {
            YControl* control = pending.back();
            pending.pop_back();
            if (auto* edit = dynamic_cast<YEdit*>(control))
                edit->BlinkPhase = edit == window.GetFocusedControl() ? 1 : 0;
            for (int32_t i = 0; i < control->GetChildren().GetCount(); ++i)
                pending.push_back(control->GetChildren()[i]);
        }
        window.InvalidateTree();
        window.UpdateWindow();
        if (x11 != nullptr) {
            XSync(x11->GetDisplay().GetXDisplay(), False);
            XSync(x, False);
        }
    }

    // On X11 at scale 1: an envelope editor over the points (three at 0.5 when none are given)
    // and the envelope menu of all of them, with the tool windows bound; the menu is shown
    // (modeless) when show is true, else left for the test to show.
    void ShowMenu(std::vector<EnvelopePoint> at = {}, bool show = true)
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(96));
        MakeBuiltInStyle();
        BindAudioGraphTools();
        const YPoint size{380, 260};
        owner = MakeTestWindow(Root(), *style, YString("envelope"), YPoint{20, 20}, size, size);
        editor = static_cast<EnvelopeEditor*>(MakeEnvelopeEditorControl(*owner));
        owner->SetClientControl(editor);
        if (at.empty())
            at = {EnvelopePoint(0, 0.5), EnvelopePoint(0.5, 0.5), EnvelopePoint(1, 0.5)};
        YEnvelope& points = *editor->graph.GetEnvelope();
        points.DeleteAllPoints();
        for (const EnvelopePoint& point : at)
            points.AppendPoint(point);
        editor->graph.NotifyChanged();
        owner->ShowWindow();
        Pump();
        std::vector<EnvelopePoint*> targets;
        for (int32_t i = 0; i < points.GetPointCount(); ++i)
            targets.push_back(&points.GetPoint(i));
        menu = std::make_unique<YEnvelopeGraphMenu>(*editor->editor, editor->graph, YPoint{40, 40}, targets, true);
        menu->SetWindowStyle(style.get());
        if (!show)
            return;
        menu->ShowWindow();
        menu->MoveNativeWindowTo(YPoint{420, 20});
        Pump();
    }
    YEnvelope& Points() { return *editor->graph.GetEnvelope(); }

    // A click of the real pointer at the middle of the control, or at a point inside it.
    void Click(YControl& window, YControl& control, YPoint at = YPoint{-1, -1})
    {
        const YPoint origin = control.GetWindowOrigin();
        if (at.x < 0)
            at = YPoint{control.GetSize().x / 2, control.GetSize().y / 2};
        Xdotool({"mousemove", "--window", WindowId(window), std::to_string(origin.x + at.x),
                 std::to_string(origin.y + at.y), "click", "1"});
    }
    // A click on the caption button of the window's item with the id.
    void ClickItem(YControl& window, const char* id)
    {
        YControl* button = nullptr;
        for (int32_t i = 0; i < window.GetControlAttachments().GetCount(); ++i)
            if (window.GetControlAttachments()[i]->id == YString::FromLatin1(id))
                button = window.GetControlAttachments()[i]->button;
        ASSERT_NE(button, nullptr) << id;
        Click(window, *button);
    }
    // The window is mapped (and its ancestors are) on the server.
    static bool IsMapped(Display* display, Window window)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }
    bool IsShown(YControl& window)
    {
        return IsMapped(x11->GetDisplay().GetXDisplay(), static_cast<Window>(x11->GetNativeHandle(&window)));
    }
    // The act runs inside the modal loop of the next window opened other than the one passed
    // (and, unless withMenu, the menu), once that window is on the screen.
    void WhenOpen(std::function<void(YControl& window)> act, YControl* besides = nullptr, bool withMenu = false)
    {
        WhenShown(
            [this, besides, withMenu]() -> YControl* {
                YControl* window = FindNewestOpenDialog();
                return (withMenu || window != menu.get()) && window != besides ? window : nullptr;
            },
            std::move(act));
    }
    // The first button of the window whose modal value is the value (1 "Ok").
    static YButton* ModalButton(YControl& window, int32_t value)
    {
        std::vector<YControl*> pending{&window};
        while (!pending.empty()) {
            YControl* control = pending.front();
            pending.erase(pending.begin());
            if (auto* button = dynamic_cast<YButton*>(control); button != nullptr && button->ModalValue == value)
                return button;
            for (int32_t i = 0; i < control->GetChildren().GetCount(); ++i)
                pending.push_back(control->GetChildren()[i]);
        }
        return nullptr;
    }
    void ClickOk(YControl& window, int32_t value = 1)
    {
        YButton* ok = ModalButton(window, value);
        ASSERT_NE(ok, nullptr);
        Click(window, *ok);
    }

    void Key(YControl& window, const char* name) { Xdotool({"key", "--window", WindowId(window), name}); }
    // The folder typed into the file window's path field and taken with Enter.
    void TypeFolder(YFileWindow& window, const std::string& path)
    {
        Click(window, *window.pathField);
        Key(window, "ctrl+a");
        XdotoolLive({"type", "--delay", "10", path});
        Key(window, "Return");
    }
    // A click on the file's row in the file window's list.
    void ClickFile(YFileWindow& window, const std::string& name)
    {
        YFileListBox& list = *window.selector->GetFileList();
        const int32_t index = list.FindByName(DecodeUTF8(name));
        ASSERT_GE(index, 0) << name;
        const YRect row = list.GetItemRect(index);
        Click(window, list, YPoint{(row.x0 + row.x1) / 2, (row.y0 + row.y1) / 2});
    }
    // The menu's "Import CSV" clicked; in its file window the file of the folder chosen by the
    // typed folder and a click on its row, "Replace existing points" clicked off unless replace,
    // Ok, and the information box closed.
    void ImportFromMenu(const std::string& path, const std::string& name, bool replace)
    {
        WhenOpen([this, path, name, replace](YControl& window) {
            auto& files = dynamic_cast<YFileWindow&>(window);
            TypeFolder(files, path);
            ASSERT_NO_FATAL_FAILURE(ClickFile(files, name));
            if (!replace) {
                YControl* box = window.FindById(YString("Replace"));
                ASSERT_NE(box, nullptr);
                Click(window, *box);
            }
            WhenOpen([this](YControl& box) { ClickOk(box, ModalButton(box, 1) != nullptr ? 1 : 0); }, &window);
            Click(window, *files.okButton);
        });
        Click(*menu, *menu->importButton);
    }

    testsupport::TempFolder folder{"quarrio-csv-"};
    std::unique_ptr<YControl> owner;
    EnvelopeEditor* editor = nullptr;
    std::unique_ptr<YEnvelopeGraphMenu> menu;
};
