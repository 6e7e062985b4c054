// The caption controls of the textured style, on a small package whose window frame has a
// large caption 24 high with content borders 2, 3, 4 and 5 (top, bottom, left, right) and a
// small caption 16 high with borders 1, 1, 6 and 7: the row of caption buttons, the caption
// items' buttons and their holders, the text area's width, the caption size and the caption text.

#include "styles/captions/CaptionControls.h"

#include "controls/YControlAttachment.h"
#include "controls/standard/YButton.h"
#include "core/KeywordSwitch.h"
#include "controls/layouts/YLineLayouts.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/fonts/YFont.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "styles/captions/CaptionFrame.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using styletest::TestPackage;

YElement& Child(YElement& parent, const char* name)
{
    return *parent.GetOrAddSubItem(YString::FromLatin1(name));
}

void Borders(YElement& variant, int32_t height, int32_t top, int32_t bottom, int32_t left, int32_t right)
{
    variant.SetAttribute("captionheight", height);
    variant.SetAttribute("contenttopborder", top);
    variant.SetAttribute("contentbottomborder", bottom);
    variant.SetAttribute("contentleftborder", left);
    variant.SetAttribute("contentrightborder", right);
    variant.SetAttribute("resizeleftborder", 0);
    variant.SetAttribute("resizerightborder", 0);
}

class CaptionControlsTest : public fonttest::FontTest {
protected:
    void SetUp() override
    {
        fonttest::FontTest::SetUp();
        YElement& frame = Child(package.root, "window");
        Borders(Child(frame, "largecaption"), 24, 2, 3, 4, 5);
        Borders(Child(frame, "smallcaption"), 16, 1, 1, 6, 7);
        style.SetPackage(package.Build());
        style.ReadDefinition(nullptr);
        NewWindow();
    }
    void TearDown() override
    {
        owned.reset();
        fonttest::FontTest::TearDown();
    }

    YControl& Window() { return *owned; }
    // A top-level window 300 x 200 with a large caption and help of its own.
    void NewWindow()
    {
        owned.reset();
        owned = std::make_unique<YControl>(nullptr, YString("window"));
        YControl& w = *owned;
        w.SetWindowStyle(&style);
        w.SetControlType(ControlKind::Window);
        w.SetCaptionType(CaptionKind::Large);
        w.SetSize(YPoint{300, 200});
        w.SetHelpText(YString("Help of the window"));
    }

    CaptionDecoration& Decoration()
    {
        style.CreateCaptionControls(&Window());
        CaptionDecoration* decoration = FindCaptionDecoration(Window());
        EXPECT_NE(decoration, nullptr);
        return *decoration;
    }
    // The ids of the row's visible controls, left to right (the row is placed from its end).
    std::vector<std::string> Row()
    {
        CaptionDecoration& d = Decoration();
        std::vector<std::string> ids;
        YLayout& row = *d.panel->GetLayouts()[0];
        for (int32_t i = 0; i < row.controls.GetCount(); ++i) {
            auto* control = static_cast<YControl*>(row.controls[i]);
            if (control->TestFlag(ControlFlag::Visible))
                ids.push_back(control == d.panel->textArea ? "text" : control->GetId().ToUTF8StdString());
        }
        return ids;
    }
    YControlAttachment* AddItem(const char* id, int8_t key, uint32_t extraFlags = 0)
    {
        auto* item =
            new YControlAttachment(YString::FromLatin1(id), MakeTextPainter(YString::FromLatin1(id), TextLayout::Left),
                                   ItemSwitch::Plain, BoolBinding());
        item->orderKey = key;
        item->flags |= extraFlags;
        Window().AddAttachment(item);
        return item;
    }

    TestPackage package;
    YTexturedStyles style;
    std::unique_ptr<YControl> owned;
};

TEST_F(CaptionControlsTest, TheRowShowsTheButtonsTheWindowAllows)
{
    struct Case {
        const char* name;
        std::function<void(YControl& window)> setUp;
        std::vector<std::string> row;
    };
    YControl owner(nullptr, YString("owner"));
    const auto modal = [&](YControl& w, YControl* by, bool modeless) {
        w.GetControlWindow()->SetOwner(by);
        w.SetFlag(ControlFlag::IsDialog, true);
        w.SetFlag(ControlFlag::Modeless, modeless);
    };
    const Case cases[] = {
        {"default", [](YControl&) {}, {"text", "Help", "Minimize", "Maximize", "Close"}},
        {"collapsable",
         [](YControl& w) { w.SetFlag(ControlFlag::collapsable, true); },
         {"text", "Help", "Collapse", "Minimize", "Maximize", "Close"}},
        {"parent's help",
         [](YControl& w) { w.SetFlag(ControlFlag::UseParentHelp, true); },
         {"text", "Minimize", "Maximize", "Close"}},
        {"fixed size",
         [](YControl& w) {
             w.SetFlag(ControlFlag::ResizableX, false);
             w.SetFlag(ControlFlag::ResizableY, false);
         },
         {"text", "Help", "Minimize", "Close"}},
        {"hosted", [](YControl& w) { w.SetFlag(ControlFlag::Hosted, true); }, {"text", "Help", "Maximize", "Close"}},
        {"close only", [](YControl& w) { w.SetCaptionButtons(1); }, {"text", "Close"}},
        // A modal window of an owner is the owner's dialog; the main window, modal without an
        // owner, and a modeless window of an owner keep both buttons.
        {"modal with an owner", [&](YControl& w) { modal(w, &owner, false); }, {"text", "Help", "Close"}},
        {"modal without an owner",
         [&](YControl& w) { modal(w, nullptr, false); },
         {"text", "Help", "Minimize", "Maximize", "Close"}},
        {"modeless with an owner",
         [&](YControl& w) { modal(w, &owner, true); },
         {"text", "Help", "Minimize", "Maximize", "Close"}},
    };
    for (const Case& c : cases) {
        NewWindow();
        c.setUp(*owned);
        EXPECT_EQ(Row(), c.row) << c.name;
        EXPECT_EQ(Decoration().buttonCount, int32_t(c.row.size()) - 1) << c.name;
        owned->GetControlWindow()->SetOwner(nullptr);  // the owner goes first
    }
}

TEST_F(CaptionControlsTest, ThePanelFollowsTheCaptionKindAndBorders)
{
    CaptionDecoration& d = Decoration();
    CaptionPanel& panel = *d.panel;
    EXPECT_TRUE(panel.TestFlag(ControlFlag::overlaycontrol));
    EXPECT_TRUE(panel.HasCaptionStrip());
    EXPECT_TRUE(panel.textArea->HasCaptionStrip());
    EXPECT_EQ(panel.GetPosition(), (YPoint{4, 2}));
    EXPECT_EQ(panel.GetSize(), (YPoint{300 - 4 - 5, 24 - 2 - 3}));

    Window().SetCaptionType(CaptionKind::None);
    style.CreateCaptionControls(&Window());
    EXPECT_FALSE(panel.TestFlag(ControlFlag::Visible)) << "no caption: the panel hides";

    Window().SetCaptionType(CaptionKind::Small);
    style.CreateCaptionControls(&Window());
    EXPECT_TRUE(panel.TestFlag(ControlFlag::Visible));
    EXPECT_EQ(panel.GetPosition(), (YPoint{6, 1}));
    EXPECT_EQ(panel.GetSize(), (YPoint{300 - 6 - 7, 16 - 1 - 1}));
    EXPECT_EQ(FindCaptionDecoration(Window()), &d) << "one decoration per window";

    // The minimal width of the panel is the caption's width, borders included.
    const YPoint size = style.GetCaptionSize(&Window());
    EXPECT_EQ(size.x, panel.GetMinimalSize().x);
    EXPECT_GT(size.x, 6 + 7);
}

TEST_F(CaptionControlsTest, ItemsAreOrderedByKeyAndGetTheirGaps)
{
    AddItem("Late", 10, YControlAttachment::GapRight);
    AddItem("Early", -100, YControlAttachment::GapRight);
    AddItem("Middle", 0, YControlAttachment::GapRight);
    // The first item never has a gap; every later one with the flag has an 8-pixel spacer after it.
    EXPECT_EQ(Row(), (std::vector<std::string>{"text", "Early", "Middle", "", "Late", "", "Help", "Minimize",
                                               "Maximize", "Close"}));
    CaptionDecoration& d = Decoration();
    auto* middle = static_cast<CaptionButton*>(style.GetCaptionItemButton(Window().GetControlAttachments()[1]));
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(middle->spacer, nullptr);
    EXPECT_EQ(middle->spacer->GetMinClientSize(), (YPoint{8, 1}));
    EXPECT_FALSE(middle->spacer->TestFlag(ControlFlag::tabstop)) << "the focus never rests on a gap";
    EXPECT_EQ(middle->Kind(), ControlKind::CaptionButton);
    EXPECT_EQ(middle->panel, d.panel);
    EXPECT_EQ(Window().GetControlAttachments()[1]->button, middle);

    // Again: the same buttons, no second spacer.
    const int32_t children = d.panel->GetChildren().GetCount();
    style.CreateCaptionControls(&Window());
    EXPECT_EQ(d.panel->GetChildren().GetCount(), children);
}

// Tab reaches the buttons as the row shows them, also a button made after the ones it stands
// before: the items' buttons that take clicks and Help are Tab stops, the gaps, a button that
// ignores the mouse and the window-manager buttons are not.
TEST_F(CaptionControlsTest, TabStopsFollowTheRowFromLeftToRight)
{
    AddItem("Late", 10, YControlAttachment::GapRight);
    AddItem("Middle", 0);
    Decoration();
    AddItem("Early", -100);
    AddItem("Label", 5, YControlAttachment::IgnoresMouse);
    style.CreateCaptionControls(&Window());
    CaptionDecoration& d = Decoration();
    std::vector<std::string> stops;
    for (int32_t i = 0; i < d.panel->GetChildren().GetCount(); ++i) {
        YControl* child = d.panel->GetChildren()[i];
        if (child->TestFlag(ControlFlag::tabstop) && child->TestFlag(ControlFlag::Visible))
            stops.push_back(child->GetId().ToUTF8StdString());
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"Early", "Middle", "Late", "Help"}));
}

TEST_F(CaptionControlsTest, ItemFlagsReachTheirButtons)
{
    bool on = true;
    auto* item = new YControlAttachment(YString("Invert"), MakeTextPainter("Invert", TextLayout::Left),
                                        ItemSwitch::Switchable, BoolBinding::To(on));
    item->flags = YControlAttachment::Visible | YControlAttachment::Switchable | YControlAttachment::NoBackground |
                  YControlAttachment::EnabledWithSubControls | YControlAttachment::Enabled |
                  YControlAttachment::UpperCase | YControlAttachment::FullContentAlpha;
    Window().AddAttachment(item);
    auto* dim = AddItem("Dim", 1, YControlAttachment::IgnoresMouse);
    dim->flags &= ~YControlAttachment::Enabled;
    Window().SetFlag(ControlFlag::EnabledSubControls, false);
    Decoration();

    auto* invert = static_cast<YButton*>(item->button);
    ASSERT_NE(invert, nullptr);
    EXPECT_EQ(invert->Kind(), ControlKind::NoBackground) << "no background";
    EXPECT_FALSE(invert->TestFlag(ControlFlag::Enabled)) << "the window's sub-controls are not enabled";
    EXPECT_TRUE(invert->TestFlag(ControlFlag::UpperCaseText));
    EXPECT_EQ(invert->ContentAlpha, 255);
    EXPECT_TRUE(invert->IsOn()) << "bound to the item's bool";
    on = false;
    EXPECT_FALSE(invert->IsOn());
    EXPECT_FALSE(invert->TestFlag(ControlFlag::tabstop));

    auto* dimButton = static_cast<YButton*>(dim->button);
    ASSERT_NE(dimButton, nullptr);
    EXPECT_EQ(dimButton->Kind(), ControlKind::CaptionButton);
    EXPECT_EQ(dimButton->ContentAlpha, 180);
    EXPECT_FALSE(dimButton->TestFlag(ControlFlag::Enabled));
    EXPECT_TRUE(dimButton->TestFlag(ControlFlag::MouseTransparent));

    Window().SetFlag(ControlFlag::EnabledSubControls, true);
    style.CreateCaptionControls(&Window());
    EXPECT_TRUE(invert->TestFlag(ControlFlag::Enabled));
}

TEST_F(CaptionControlsTest, ASwitchThatTurnsTheSubControlsOffStaysUsable)
{
    // An item like the "Enable" switch that turns the window's contents off, and one that goes
    // with them.
    YControlAttachment* keeps = AddItem("Enable", 10);
    keeps->flags &= ~YControlAttachment::EnabledWithSubControls;
    YControlAttachment* follows = AddItem("Wrap", 0);
    auto* content = new YControl(&Window(), YString("content"));
    Window().SetFlag(ControlFlag::EnabledSubControls, false);
    Decoration();
    ASSERT_NE(keeps->button, nullptr);
    ASSERT_NE(follows->button, nullptr);
    EXPECT_TRUE(keeps->button->IsEffectivelyEnabled()) << "it can turn the contents on again";
    EXPECT_FALSE(follows->button->IsEffectivelyEnabled());
    EXPECT_FALSE(content->IsEffectivelyEnabled());

    Window().SetFlag(ControlFlag::EnabledSubControls, true);
    style.CreateCaptionControls(&Window());
    EXPECT_TRUE(follows->button->IsEffectivelyEnabled());
}

TEST_F(CaptionControlsTest, HoldersOwnTheItemsButtons)
{
    YControlAttachment* item = AddItem("Item", 0);
    CaptionDecoration& d = Decoration();
    YControl* button = style.GetCaptionItemButton(item);
    ASSERT_NE(button, nullptr);
    const int32_t children = d.panel->GetChildren().GetCount();

    // Destroying the item destroys its button, which leaves the panel.
    Window().GetControlAttachments().RemoveAt(0);
    delete item;
    EXPECT_EQ(d.panel->GetChildren().GetCount(), children - 1);

    // Removing the caption controls destroys the buttons first and forgets them in the items.
    YControlAttachment* second = AddItem("Second", 0);
    style.CreateCaptionControls(&Window());
    ASSERT_NE(second->button, nullptr);
    style.RemoveCaptionControls(&Window());
    EXPECT_EQ(second->button, nullptr);
    EXPECT_EQ(style.GetCaptionItemButton(second), nullptr);
    EXPECT_EQ(FindCaptionDecoration(Window()), nullptr);
    EXPECT_EQ(Window().GetChildren().GetCount(), 0);

    // A caption button deleted with its panel is forgotten by its holder (no second delete).
    style.CreateCaptionControls(&Window());
    delete FindCaptionDecoration(Window())->panel;
    EXPECT_EQ(style.GetCaptionItemButton(second), nullptr);
    Window().GetTaggedData().Remove(CaptionDecorationTag);
}

TEST_F(CaptionControlsTest, TheTextAreaAsksForTheCaptionWidthAndEight)
{
    Window().SetCaption(YString("Settings"), Window().GetCaptionType());
    CaptionDecoration& d = Decoration();
    YFont* font = style.GetFont(StyleFont::Normal, nullptr, 0);
    ASSERT_NE(font, nullptr);
    int32_t width = 0;
    int32_t height = 7;
    d.panel->textArea->GetContentSize(width, height);
    EXPECT_EQ(width, font->GetTextExtent(YString("Settings")).first + 8);
    EXPECT_EQ(height, 7) << "the height is the caller's";
}

TEST_F(CaptionControlsTest, ForwardEventQueuedAndImmediate)
{
    struct Receiver : YEventReceiver {
        void On(EventArgument& args) { calls.push_back(args.extra); }
        std::vector<intptr_t> calls;
    } receiver;
    YEvent<EventArgument> target;
    target.Connect(&receiver, &Receiver::On);

    ControlEventArgs args;
    args.extra = 5;
    EXPECT_TRUE(ForwardEvent(target, args));
    EXPECT_EQ(receiver.calls, (std::vector<intptr_t>{5}));

    EventDispatcher dispatcher;
    args.dispatcher = &dispatcher;
    args.extra = 6;
    EXPECT_TRUE(ForwardEvent(target, args));
    EXPECT_EQ(receiver.calls.size(), 1u) << "queued, not run";
    dispatcher.Drain();
    EXPECT_EQ(receiver.calls, (std::vector<intptr_t>{5, 6}));

    YEvent<EventArgument> unheard;
    EXPECT_FALSE(ForwardEvent(unheard, args));
}

TEST_F(CaptionControlsTest, CaptionTextInTheFreeArea)
{
    Window().SetCaption(YString("Settings"), Window().GetCaptionType());
    CaptionDecoration& d = Decoration();
    Window().RecalcLayout();
    d.panel->UpdateVisualState();
    const YControl& area = *d.panel->textArea;
    ASSERT_GT(area.GetSize().x, 0);

    RecordingDrawer drawer;
    PaintCaption(style, Window(), Window().GetCaptionType(), drawer);
    const auto texts = drawer.Of("AlignedTextOutDirect");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Settings");
    // Centred in the free area, moved by the panel's position.
    YFont* font = style.GetFont(StyleFont::Normal, nullptr, 0);
    const int32_t free = area.GetSize().x - font->GetTextWidth(YString("Settings"));
    EXPECT_EQ(texts[0].rect.x0, 4 + area.GetPosition().x + free / 2);
    EXPECT_EQ(texts[0].rect.y0, 2 + area.GetPosition().y);
    EXPECT_EQ(texts[0].color, 0xFFFFFFFFu) << "white while not inverted";
    EXPECT_EQ(drawer.GetClip(), (YRect{0, 0, 999, 999})) << "the clip is given back";

    // No room left for the text: nothing painted.
    drawer.calls.clear();
    d.panel->textArea->SetSize(YPoint{0, 19});
    PaintCaption(style, Window(), Window().GetCaptionType(), drawer);
    EXPECT_EQ(drawer.Count("AlignedTextOutDirect"), 0);

    // No caption: no text.
    PaintCaption(style, Window(), CaptionKind::None, drawer);
    EXPECT_EQ(drawer.Count("AlignedTextOutDirect"), 0);
}

// A caption strip whose image is inverted: the text is painted black, the style leaves the
// window's inversion as it was and answers the strip's, and the window's background paint keeps
// it for what the window paints after the style.
TEST_F(CaptionControlsTest, AnInvertedCaptionStripIsAnsweredNotWrittenIntoTheWindow)
{
    Child(Child(Child(package.root, "window"), "largecaption"), "normal").SetAttribute("inversion", "Inverted");
    style.SetPackage(package.Build());
    style.ReadDefinition(nullptr);
    NewWindow();
    Window().SetCaption(YString("Settings"), Window().GetCaptionType());
    CaptionDecoration& d = Decoration();
    Window().RecalcLayout();
    d.panel->UpdateVisualState();

    RecordingDrawer drawer;
    EXPECT_EQ(PaintCaption(style, Window(), Window().GetCaptionType(), drawer), std::optional<bool>(true));
    const auto texts = drawer.Of("AlignedTextOutDirect");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].color, 0xFF000000u) << "black on the inverted strip";
    EXPECT_FALSE(Window().GetInvertedContent()) << "the style wrote into the window";

    drawer.calls.clear();
    Window().PaintBackground(drawer);
    EXPECT_EQ(drawer.Of("AlignedTextOutDirect").size(), 1u);
    EXPECT_TRUE(Window().GetInvertedContent()) << "the window keeps the strip's inversion for its own paint";
}

TEST_F(CaptionControlsTest, AnItemsTextKeepsItsLinesInALowBar)
{
    // The button's content, measured alone, and the button's client rows at a height.
    AddItem("Warm pad", 1);
    Decoration();
    YControl& button = *GetCaptionItemButton(*Window().GetControlAttachments()[0]);
    int32_t width = 0;
    int32_t line = 0;
    button.GetContentSize(width, line);
    ASSERT_GT(line, 4);
    const auto clientAt = [&](int32_t height) {
        button.SetSize(YPoint{width + 10, height});
        button.ComputeAreas();
        return button.GetClientArea();
    };
    struct Case {
        const char* name;
        int32_t height;
        int32_t top;
        int32_t bottom;
    };
    const Case cases[] = {
        {"room to spare: the style's borders of 2", line + 6, 2, line + 3},
        {"room for the line alone: no borders", line, 0, line - 1},
        {"three rows short: one from the top, two from the bottom", line + 1, 1, line},
        {"lower than the line: the whole button", line - 3, 0, line - 4},
    };
    for (const Case& c : cases) {
        const YRect client = clientAt(c.height);
        EXPECT_EQ(client.y0, c.top) << c.name;
        EXPECT_EQ(client.y1, c.bottom) << c.name;
        EXPECT_EQ(client.x0, 2) << c.name << ": the sides keep their borders";
    }
}

}  // namespace

// The collapse button shows whether the area is open (the collapse image) or closed (the
// chevron that opens it); the maximize button is a switch whose switched face is the style's
// restore image, shown while the window is maximized.
TEST_F(CaptionControlsTest, TheCollapseAndMaximizeButtonsShowTheirState)
{
    NewWindow();
    Window().SetFlag(ControlFlag::collapsable, true);
    CollapsedBinding collapsed;
    collapsed.own = false;
    collapsed.value = &collapsed.own;
    collapsed.set = true;
    Window().SetCollapsedSource(collapsed);
    ASSERT_NE(Decoration().collapse, nullptr);
    const StdIcon open = Decoration().collapse->ContentHandle()->GetStdIcon();
    Window().SetCollapsed(true);
    const StdIcon closed = Decoration().collapse->ContentHandle()->GetStdIcon();
    EXPECT_EQ(open, StdIcon::Collapse);
    EXPECT_EQ(closed, StdIcon::DownThin);

    NewWindow();
    CaptionButton* maximize = Decoration().maximize;
    ASSERT_NE(maximize, nullptr);
    EXPECT_NE(maximize->ButtonFlags & YButton::Switchable, 0);
    const bool hasRestore = style.GetStdIcon(StdIcon::Unmaximize, &Window(), 0) != nullptr;
    EXPECT_EQ(maximize->GetContent(nullptr, 0, 0)->GetStdIcon(), StdIcon::FullScreen);
    maximize->SetSwitched(true);
    EXPECT_EQ(maximize->GetContent(nullptr, 0, 0)->GetStdIcon(),
              hasRestore ? StdIcon::Unmaximize : StdIcon::FullScreen);
}
