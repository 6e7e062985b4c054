/*
 * Drives a colour button as a user would and checks its colour, its change events and its drawing.
 * The editor tests run inside a modal loop: a callback is queued first, the click opens the
 * editor, and the callback then changes colours and ends the window while the click is still
 * waiting. Colour changes travel by posted events, so counts are read only after the queue has
 * been run. The other tests use a recording drawer or elements built in memory.
 */
#include "windows/editors/YColorSelectButton.h"

#include <gtest/gtest.h>

#include "controls/registry/ControlTypeRegistry.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "text/YElement.h"
#include "windows/editors/EditorTestHelpers.h"
#include "windows/editors/YColorEditor.h"
#include "windows/editors/YVectorEditor.h"

namespace {

using editortest::EditorTest;

class ColorSelectButtonTest : public EditorTest {
protected:
    YColorSelectButton* ShownButton(uint32_t start)
    {
        // The binding gets a value and not a variable, so the button keeps the colour in its own
        // storage and the tests read it through GetColor.
        auto* button = Show(new YColorSelectButton(window.get(), YString("tint"), YValueBinding<uint32_t>(start),
                                                   ColorButtonKind::Editor));
        changes.Connect(button->ChangedEvent);
        return button;
    }
    // Opens the editor from the button; while it runs, makes two live changes, checks that the
    // button shows the second, then ends the window with the result (-1: dismissed).
    void RunEditor(YColorSelectButton& button, int32_t result)
    {
        // Queued before the click below: the click runs the modal window's loop and comes back
        // only when the window has ended, so code placed after it would find no editor.
        RunSoon([this, &button, result] {
            YColorEditor* editor = button.GetOpenEditor();
            if (editor == nullptr) {
                ADD_FAILURE() << "no editor window";
                return;
            }
            EXPECT_EQ(editor->GetId().ToUTF8StdString(), "ColorEditor");
            EXPECT_EQ(editor->GetCaption().ToUTF8StdString(), "Select a color");
            // The start colour is fixed here, so the caller must set the button to 0xFF102030
            // before each run.
            EXPECT_EQ(editor->GetPreviousColor(), 0xFF102030u);
            // Two changes are posted before the queue runs. The count of two expected later shows
            // that they are not merged into one event.
            editor->SetColor(0xFF00FF00u, ColorBoxUpdate::Yes, PreviousUpdate::No);
            editor->PostChange();
            editor->SetColor(0x800000FFu, ColorBoxUpdate::Yes, PreviousUpdate::No);
            editor->PostChange();
            // The GUI's event tick runs the posted changes (the manual clock does not run it).
            RunSoon([this, &button, editor, result] {
                // The first drain brings the editor's changes to the button, which posts its own
                // change events in answer; those reach the counter in the second drain.
                GetGlobalEventDispatcher().Drain();
                GetGlobalEventDispatcher().Drain();  // the button's own posts
                EXPECT_EQ(button.GetColor(), 0x800000FFu);
                // Taken before the window ends, so that the event posted by the end is not among
                // the live ones.
                liveChanges = changes.count;
                if (result > 0)
                    editor->EndModal(result);
                else
                    editor->Dismiss();
            });
        });
        button.Click(YPoint{button.GetWindowOrigin().x + 2, button.GetWindowOrigin().y + 2});
        // Lets the event posted at the window's end reach the counter, which the caller's total of
        // three includes.
        Settle();
    }
    EventCounter changes;
    int32_t liveChanges = 0;
};

TEST_F(ColorSelectButtonTest, CancelRestoresTheColourAfterLiveChangesAndOkKeepsTheLast)
{
    // Only ModalOk keeps the last live colour. ModalYes is here to show that another result above
    // zero still restores the old colour, and -1 takes the Dismiss path.
    struct Case {
        int32_t result;
        uint32_t after;
    } cases[] = {{ModalCancel, 0xFF102030u}, {ModalOk, 0x800000FFu}, {ModalYes, 0xFF102030u}, {-1, 0xFF102030u}};
    YColorSelectButton* button = ShownButton(0xFF102030u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The cases share one button and the Ok case leaves it at 0x800000FF, so the start colour
        // is set again. The count is cleared afterwards to cover the editor run alone.
        button->SetColor(0xFF102030u);
        changes.count = 0;
        RunEditor(*button, c.result);
        EXPECT_EQ(liveChanges, 2);
        EXPECT_EQ(button->GetColor(), c.after);
        EXPECT_EQ(changes.count, 3);  // the two live changes and the end
        EXPECT_EQ(button->GetOpenEditor(), nullptr);
    }
}

TEST_F(ColorSelectButtonTest, SwatchClickOnlyRaisesTheClickEvent)
{
    auto* swatch = Show(
        new YColorSelectButton(window.get(), YString(), YValueBinding<uint32_t>(0xFF00FF00u), ColorButtonKind::Swatch));
    EventCounter clicks;
    clicks.Connect(swatch->ClickEvent);
    swatch->Click(YPoint{swatch->GetWindowOrigin().x + 2, swatch->GetWindowOrigin().y + 2});
    Settle();
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(swatch->GetOpenEditor(), nullptr);
}

TEST_F(ColorSelectButtonTest, PaintsAFrameAndTheColourAtTheStateAlpha)
{
    // The colour's alpha 0x20 differs from the style's 0xC0, so the result tells which one was
    // used: A0B0C0 from the colour with C0 from the style gives 0xC0A0B0C0.
    YColorSelectButton* button = ShownButton(0x20A0B0C0u);
    RecordingDrawer drawer;
    drawer.colors[StyleColor::Shape] = 0xC0445566u;
    button->Paint(drawer);
    const auto frames = drawer.Of("Rectangle");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].color, 0xC0445566u);
    EXPECT_EQ(frames[0].rect.x0, button->GetClientArea().x0 + 4);
    EXPECT_EQ(frames[0].rect.y1, button->GetClientArea().y1 - 4);
    const auto faces = drawer.Of("FillRectangle");
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].color, 0xC0A0B0C0u);
    // The frame starts 4 pixels inside the client area and is one pixel wide, so the face starts
    // at 5.
    EXPECT_EQ(faces[0].rect.x0, button->GetClientArea().x0 + 5);
    int32_t w = 0, h = 0;
    button->GetContentSize(w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
}

TEST_F(ColorSelectButtonTest, ColourComesFromPropertiesAndWindowState)
{
    YColorSelectButton* button = ShownButton(0xFFFFFFFFu);
    YElement node("colorselectbutton");
    // The text has alpha last and the number has it first: 11, 22, 33 and alpha 44 become
    // 0x44112233.
    node.SetAttribute("color", YString("11223344"));
    button->LoadProperties(node);
    EXPECT_EQ(button->GetColor(), 0x44112233u);

    YElement state;
    button->SaveWindowState(state);
    EXPECT_EQ(state.GetAttributeText("color").ToUTF8StdString(), "11223344");
    YElement empty;
    button->LoadWindowState(empty);
    EXPECT_EQ(button->GetColor(), 0x44112233u);
    YElement other;
    // Text that is no hex number does not keep the current colour as a missing attribute does: it
    // gives opaque black.
    other.SetAttribute("color", YString("zz"));
    button->LoadWindowState(other);
    EXPECT_EQ(button->GetColor(), 0xFF000000u);
}

TEST_F(ColorSelectButtonTest, LayoutTypesBuildTheEditors)
{
    YElement layout("container");
    YElement* button = layout.AddChild(YString("colorselectbutton"));
    // Six digits carry no alpha, and the colour comes out opaque: 0xFFFF0000.
    button->SetAttribute("color", YString("FF0000"));
    layout.AddChild(YString("coloreditor"));
    YElement* vector = layout.AddChild(YString("vector2deditor"));
    // Loading makes the vector unit length, so (0, 2) is expected back as (0, 1).
    vector->SetAttribute("value", YString("0;2"));
    layout.AddChild(YString("vector2deditor"));  // without "value": the zero vector
    auto panel = std::make_unique<YControl>(window.get(), YString("panel"));
    panel->LoadProperties(layout);
    ASSERT_EQ(panel->GetChildren().GetCount(), 4);
    // Children are made in the order of the layout's elements, so the index tells which element
    // each came from.
    auto* made = dynamic_cast<YColorSelectButton*>(panel->GetChildren()[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ButtonKind, ColorButtonKind::Editor);
    EXPECT_EQ(made->GetColor(), 0xFFFF0000u);
    auto* editor = dynamic_cast<YColorEditor*>(panel->GetChildren()[1]);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetStoredColor(), 0xFFFFFFFFu);
    auto* pointed = dynamic_cast<YVectorEditor*>(panel->GetChildren()[2]);
    ASSERT_NE(pointed, nullptr);
    EXPECT_EQ(pointed->GetVector(), (YPointD{0, 1}));
    auto* unset = dynamic_cast<YVectorEditor*>(panel->GetChildren()[3]);
    ASSERT_NE(unset, nullptr);
    EXPECT_EQ(unset->GetVector(), (YPointD{0, 0}));
    EXPECT_NE(GetControlTypeRegistry().FindControlType(YString("vector2deditor")), nullptr);
}

}  // namespace
