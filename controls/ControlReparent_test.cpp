#include "controls/ControlReparent.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/WindowTestSupport.h"
#include "controls/YLayout.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YPanel.h"
#include "core/YException.h"

namespace {

// A headless system whose destruction of a native window reports a failure while `failClose`
// is set (after its own bookkeeping, which stays consistent).
class FailingCloseSystem : public YHeadlessWindowSystem {
public:
    void CloseNativeWindow(GuiControl* control) override
    {
        YHeadlessWindowSystem::CloseNativeWindow(control);
        if (failClose)
            ThrowException(YString("cannot destroy the window"));
    }
    bool failClose = false;
};

class ReparentTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        BuildMain();
    }
    // A shown window with three controls in one layout; the page is the middle one.
    void BuildMain()
    {
        pages.clear();
        main = NewWindow("main", {400, 300});
        main->ShowWindow();
        layout = new YLayout(main.get());
        for (const char* id : {"a", "b", "c"}) {
            auto* control = new YControl(main.get(), YString::FromLatin1(id));
            layout->AddControl(control);
            pages.push_back(control);
        }
        page = pages[1];
        page->SetControlType(ControlKind::Panel);
        page->SetCaptionType(CaptionKind::Small);
        page->SetCaption(YString("Page"), page->GetCaptionType());
    }
    void TearDown() override
    {
        main.reset();
        WindowTest::TearDown();
    }
    std::vector<YControl*> Listed() const
    {
        std::vector<YControl*> listed;
        for (int32_t i = 0; i < layout->controls.GetCount(); ++i)
            listed.push_back(layout->controls[i]);
        return listed;
    }

    std::unique_ptr<YControl> main;
    YLayout* layout = nullptr;
    std::vector<YControl*> pages;
    YControl* page = nullptr;
};

}  // namespace

TEST_F(ReparentTest, DetachMakesAWindowAndUndoPutsThePageBackInItsPlace)
{
    ControlReparent reparent;
    reparent.Detach(page, main.get(), YString(""));
    EXPECT_TRUE(page->IsWindow());
    EXPECT_EQ(page->GetParent(), nullptr);
    EXPECT_EQ(page->GetOwner(), main.get());
    EXPECT_TRUE(page->HasNativeWindow());
    EXPECT_TRUE(page->TestFlag(ControlFlag::Visible));
    EXPECT_TRUE(page->IsReparented());
    EXPECT_EQ(page->GetCaption(), YString("Page"));  // its own caption when none is given
    EXPECT_EQ(Listed(), (std::vector<YControl*>{pages[0], pages[2]}));
    EXPECT_EQ(reparent.layoutIndex, 1);

    page->SetControlType(ControlKind::Window);  // a window while it is out
    page->SetCaptionType(CaptionKind::Large);
    reparent.Undo();
    EXPECT_EQ(reparent.control, nullptr);
    EXPECT_EQ(page->GetParent(), main.get());
    EXPECT_EQ(page->GetWindow(), main.get());
    EXPECT_FALSE(page->HasNativeWindow());
    EXPECT_EQ(Listed(), pages);
    EXPECT_EQ(page->Kind(), ControlKind::Panel);
    EXPECT_EQ(page->GetCaptionType(), CaptionKind::Small);
    EXPECT_TRUE(page->TestFlag(ControlFlag::Visible));
    EXPECT_FALSE(page->IsReparented());
    EXPECT_EQ(main->GetAttachedWindows().GetCount(), 0);
    EXPECT_FALSE(GetGuiObject()->IsTopLevelWindow(page));
    EXPECT_TRUE(reparent.hasWindowRect);

    // The next detachment opens the window where the last one was.
    YRect last = reparent.windowRect;
    reparent.Detach(page, main.get(), YString("Torn off"));
    EXPECT_EQ(page->GetCaption(), YString("Torn off"));
    EXPECT_EQ(NativeRect(*page).x0, last.x0);
    reparent.Undo();
    EXPECT_EQ(Listed(), pages);
}

TEST_F(ReparentTest, AFirstDetachmentOpensAWindowThatShowsAScrolledPageWholeOverItsOwner)
{
    // Content of the heights below in a page that scrolls it: the window is as tall as the
    // content asks, up to the work area's height, with the caption and close button of a window.
    const YRect area = system->GetWorkArea(main.get());
    ASSERT_FALSE(area.IsEmpty());
    const int32_t areaHeight = area.y1 - area.y0 + 1;
    main->MoveNativeWindowTo(YPoint{760, 390});  // in the middle of the screen
    for (const int32_t contentHeight : {420, areaHeight + 200}) {
        SCOPED_TRACE(contentHeight);
        auto* scroller = new ScrollerContainer(main.get(), YString("Settings"), ScrollerContainer::AllowVertical,
                                               ControlKind::NoBackground);
        layout->AddControl(scroller);
        scroller->Inner->SetMinClientSize(YPoint{260, contentHeight});
        main->Refresh();
        ControlReparent reparent;
        reparent.Detach(scroller, main.get(), YString("Settings"));
        EXPECT_EQ(scroller->Kind(), ControlKind::Window);
        EXPECT_NE(scroller->GetCaptionType(), CaptionKind::None);
        EXPECT_NE(scroller->GetCaptionButtons() & 1, 0);  // the close button
        const YRect shown = NativeRect(*scroller);
        const YRect room = scroller->GetClientArea();
        if (contentHeight < areaHeight) {
            EXPECT_GE(room.y1 - room.y0 + 1, scroller->Inner->GetMinimalSize().y) << "the content is cut";
        } else {
            EXPECT_EQ(shown.y1 - shown.y0 + 1, areaHeight);
        }
        EXPECT_GE(shown.x1 - shown.x0 + 1, scroller->GetMinimalSize().x);
        EXPECT_TRUE(shown.x0 >= area.x0 && shown.y0 >= area.y0 && shown.x1 <= area.x1 && shown.y1 <= area.y1);
        // Over the main window: their middles meet where the work area lets them.
        const YRect owner = NativeRect(*main);
        if (contentHeight < areaHeight) {
            EXPECT_NEAR((shown.y0 + shown.y1) / 2, (owner.y0 + owner.y1) / 2, 1);
        }
        EXPECT_NEAR((shown.x0 + shown.x1) / 2, (owner.x0 + owner.x1) / 2, 1);
        reparent.Undo();
        EXPECT_EQ(scroller->Kind(), ControlKind::NoBackground);
        EXPECT_EQ(scroller->GetParent(), main.get());
    }
}

TEST_F(ReparentTest, AClientControlComesBackAsTheClientControl)
{
    auto* client = new YControl(main.get(), "client");
    client->SetFlag(ControlFlag::Visible, false);
    main->SetClientControl(client);
    ControlReparent reparent;
    reparent.Detach(client, Root(), YString("Client"));
    EXPECT_EQ(main->GetClientControl(), nullptr);
    EXPECT_EQ(client->GetOwner(), nullptr);  // anchored to the GUI root: no owner
    reparent.Undo();
    EXPECT_EQ(main->GetClientControl(), client);
    EXPECT_TRUE(client->TestFlag(ControlFlag::IsClientControl));
    EXPECT_FALSE(client->TestFlag(ControlFlag::Visible));  // its former visible flag
}

TEST_F(ReparentTest, AFailedUndoLeavesThePageUnderItsFormerParent)
{
    StopGui();
    main.reset();  // the fixture's window goes with the GUI it was made in
    auto made = std::make_unique<FailingCloseSystem>();
    made->GetDisplay().SetClock(&clock);
    FailingCloseSystem* failing = made.get();
    system = failing;
    module = std::make_unique<YWindowsModule>();
    module->InitGUI(nullptr, nullptr, std::move(made));
    BuildMain();

    ControlReparent reparent;
    reparent.Detach(page, main.get(), YString("Torn off"));
    failing->failClose = true;
    EXPECT_NO_THROW(reparent.Undo());
    failing->failClose = false;
    EXPECT_EQ(reparent.control, nullptr);
    EXPECT_EQ(page->GetParent(), main.get());  // owned again: it dies with its parent (ASan: no leak)
    EXPECT_NE(main->GetChildren().IndexOf(page), -1);
}
