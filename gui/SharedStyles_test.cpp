/*
 * Checks how the GUI object shares, counts, clones and frees styles, how a module saves and loads
 * its style settings, and how bound factories supply its root control and style. SharedStylesTest
 * binds a factory whose styles report their deletion to one counter, so ownership is read from
 * that counter together with useCount. BoundParameterTest lets the parameter and its event
 * handlers write into one log, so a test can compare the order of calls across both. Factories are
 * bound through free functions and outlast a test object, so whoever binds one also unbinds it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YFile.h"
#include "gui/GuiHooks.h"
#include "gui/GuiTestSupport.h"

namespace {

// Goes up by one when a style made with its address is deleted. It outlives the tests, so SetUp
// sets it back to zero.
int32_t deletedStyles = 0;
GuiStyle* MakeTestStyle()
{
    return new TestGuiStyle(&deletedStyles);
}

// A settings element that names a style.
struct SettingsNamed : YElement {
    explicit SettingsNamed(const char* name) { SetAttribute(YKey(YString("Style")), GuiText(name)); }
};

class SharedStylesTest : public HeadlessGuiTest {
protected:
    void SetUp() override
    {
        HeadlessGuiTest::SetUp();
        deletedStyles = 0;
        BindNewStyleFactory(&MakeTestStyle);
    }
    void TearDown() override
    {
        BindNewStyleFactory(nullptr);
        HeadlessGuiTest::TearDown();
    }
    YWindows& Gui() { return *GetGuiObject(); }
};

TEST_F(SharedStylesTest, EqualSettingsShareOneStyleAndTheLastReleaseDeletesIt)
{
    SettingsNamed zazi("Zazi");
    SettingsNamed other("Other");
    GuiStyle* first = Gui().GetSharedStyle(module.get(), zazi);
    // Differs from "Zazi" only in case and must still find the same style: useCount goes to 2
    // while loads stays at 1.
    SettingsNamed zaziUpper("ZAZI");
    GuiStyle* second = Gui().GetSharedStyle(module.get(), zaziUpper);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->useCount.load(), 2);
    EXPECT_EQ(static_cast<TestGuiStyle*>(first)->loads, 1);
    EXPECT_EQ(static_cast<TestGuiStyle*>(first)->attachedTo, module.get());
    EXPECT_EQ(first->ownerModule, module.get());
    GuiStyle* third = Gui().GetSharedStyle(module.get(), other);
    EXPECT_NE(third, first);
    EXPECT_EQ(Gui().GetSharedStyles().size(), 2u);

    // Two requests took two uses, so two releases are due: 2 to 1 keeps the style, 1 to 0 deletes
    // it and takes it off the shared list. The pointer must not be read after the second one.
    Gui().ReleaseStyle(first);
    EXPECT_EQ(deletedStyles, 0);
    Gui().ReleaseStyle(first);
    EXPECT_EQ(deletedStyles, 1);
    EXPECT_EQ(Gui().GetSharedStyles(), std::vector<GuiStyle*>{third});
    Gui().ReleaseStyle(third);
}

TEST_F(SharedStylesTest, ANewStyleThatFailsToLoadIsReleased)
{
    // The lambda captures nothing, so it converts to the plain function pointer that the binding
    // takes; deletedStyles is reachable because it has namespace scope.
    BindNewStyleFactory([]() -> GuiStyle* {
        auto* style = new TestGuiStyle(&deletedStyles);
        style->failLoad = true;
        return style;
    });
    SettingsNamed zazi("Zazi");
    // The caller gets no pointer when loading throws, so GetSharedStyle itself has to give up the
    // new style. The deletion count of 1 and the empty list show that it does.
    EXPECT_THROW(Gui().GetSharedStyle(module.get(), zazi), YException);
    EXPECT_EQ(deletedStyles, 1);
    EXPECT_TRUE(Gui().GetSharedStyles().empty());

    // With no factory bound the request fails before there is a style, with the message and code
    // of a missing service.
    BindNewStyleFactory(nullptr);
    try {
        Gui().GetSharedStyle(module.get(), zazi);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "Service \"Create style\" is not implemented.");
        EXPECT_EQ(e.code, 1);
    }
}

TEST_F(SharedStylesTest, DetachGivesACloneOnlyWhenOthersHoldTheStyle)
{
    SettingsNamed zazi("Zazi");
    GuiStyle* style = Gui().GetSharedStyle(module.get(), zazi);
    auto window = MakeWindow();
    // Drops the calls recorded while the window was set up, so that the count below covers the
    // detaching alone.
    window->calls.clear();
    // With a single use there is nobody to protect from changes, so the same pointer comes back
    // and the count stays 1.
    EXPECT_EQ(Gui().DetachSharedStyle(style), style);
    EXPECT_EQ(style->useCount.load(), 1);

    // The result is the style already held, so it is not kept; the call is there to raise useCount
    // to 2.
    Gui().GetSharedStyle(module.get(), zazi);
    // Detaching moves one of the two uses to the clone: the style falls from 2 to 1 and the clone
    // starts at 1. Each therefore needs one release at the end.
    GuiStyle* clone = Gui().DetachSharedStyle(style);
    ASSERT_NE(clone, style);
    EXPECT_EQ(clone->useCount.load(), 1);
    EXPECT_EQ(style->useCount.load(), 1);
    EXPECT_EQ(static_cast<TestGuiStyle*>(clone)->name.ToUTF8StdString(), "Zazi");
    EXPECT_EQ(static_cast<TestGuiStyle*>(clone)->attachedTo, module.get());
    EXPECT_EQ(window->CallCount("ResetWindowState"), 0);  // its style is not this one
    Gui().ReleaseStyle(clone);
    Gui().ReleaseStyle(style);
}

TEST_F(SharedStylesTest, UpdateStyleRefreshesEveryWindowAndHoldsThePumpOff)
{
    auto window = MakeWindow();
    window->calls.clear();
    // A local style that the window cannot be using: the window is refreshed whichever style is
    // passed.
    TestGuiStyle unused;
    Gui().UpdateStyle(&unused);
    EXPECT_EQ(window->CallCount("Refresh"), 1);
    EXPECT_EQ(window->CallCount("InvalidateLayout"), 0);
    EXPECT_EQ(window->counterAtRefresh, 0);  // the pump was held off meanwhile
    // The counter read 0 during the refresh and is back at 1 here, so the hold on the pump is
    // undone before UpdateStyle returns.
    EXPECT_EQ(GetMessageProcessingCounter(), 1);
}

TEST_F(SharedStylesTest, StyleSettingsFilesOwnAndGeneral)
{
    module->executableBaseName = YString("Mod");
    YString own = GetStyleSettingsPath(*module, true);
    YString general = GetStyleSettingsPath(*module, false);
    EXPECT_EQ(own.ToUTF8StdString(), temp / "user/Mod/StyleSettingsV13.cfg");
    EXPECT_EQ(general.ToUTF8StdString(), temp / "user/StyleSettingsV13.cfg");

    YElement settings;
    // The module's own file is missing too, so loading falls through to the general one and its
    // failure reaches the caller.
    EXPECT_THROW(module->LoadStyleSettings(settings), YException);  // no general file

    auto* style = new TestGuiStyle(&deletedStyles);
    style->name = YString("General");
    // Saving throws without a style, so the module is given one first.
    module->InitGUI(nullptr, style, nullptr);
    module->SaveStyleSettings(0);
    // True reports the fallback: the own file is preferred, but only the general one has been
    // written so far.
    EXPECT_TRUE(module->LoadStyleSettings(settings));  // own preferred and missing
    EXPECT_EQ(module->styleSettingsSource, 0);
    EXPECT_EQ(settings.GetName().ToUTF8StdString(), "StyleConfiguration");
    EXPECT_EQ(settings.GetAttributeText(YKey(YString("Style"))).ToUTF8StdString(), "General");

    style->name = YString("Own");
    module->SaveStyleSettings(-1);  // the module prefers its own file
    YElement read;
    EXPECT_FALSE(module->LoadStyleSettings(read));
    EXPECT_EQ(module->styleSettingsSource, 1);
    EXPECT_EQ(read.GetAttributeText(YKey(YString("Style"))).ToUTF8StdString(), "Own");

    // The own file still exists but is no longer looked for. The result is false because nothing
    // preferred was missing, and the general file still holds the name saved before the style was
    // renamed.
    module->preferModuleStyleSettings = false;
    EXPECT_FALSE(module->LoadStyleSettings(read));
    EXPECT_EQ(module->styleSettingsSource, 0);
    EXPECT_EQ(read.GetAttributeText(YKey(YString("Style"))).ToUTF8StdString(), "General");
}

TEST_F(SharedStylesTest, InitGuiTakesAGivenStyleAndCloseReleasesIt)
{
    auto* style = new TestGuiStyle(&deletedStyles);
    module->InitGUI(nullptr, style, nullptr);
    EXPECT_EQ(module->style, style);
    EXPECT_EQ(style->useCount.load(), 1);
    EXPECT_EQ(style->attachedTo, module.get());
    // InitGUI took the only use, so closing brings the count from 1 to 0 and deletes the style;
    // the local pointer dangles from here on.
    module->CloseYWindows();
    EXPECT_EQ(module->style, nullptr);
    EXPECT_EQ(deletedStyles, 1);
}

// --- bound parameters ----------------------------------------------------------------------------

class BoundParameterTest : public HeadlessGuiTest {
protected:
    struct Listener : YEventReceiver {
        void OnDirect(EventArgument&) { log->push_back("DirectChange"); }
        void OnImmediate(EventArgument&) { log->push_back("ChangedImmediate"); }
        void OnChanged(EventArgument&) { log->push_back("Changed"); }
        std::vector<std::string>* log = nullptr;
    };
    void SetUp() override
    {
        HeadlessGuiTest::SetUp();
        // Handlers write into the parameter's own call list, which puts events and GetValue or
        // SetValue calls into one sequence.
        listener.log = &parameter.calls;
        parameter.DirectChange.Connect(&listener, &Listener::OnDirect);
        parameter.ChangedImmediate.Connect(&listener, &Listener::OnImmediate);
        parameter.Changed.Connect(&listener, &Listener::OnChanged);
    }
    // Runs the queued Changed calls; until then they only count as pending.
    void Tick() { GetGuiObject()->ProcessEvents(); }

    TestBoundParameter parameter;
    Listener listener;
};

TEST_F(BoundParameterTest, TheValueStepByTheRoutingFlags)
{
    struct Case {
        uint8_t flags;
        bool forceReapply;
        std::vector<std::string> calls;
    };
    // DirectChange replaces the GetValue and SetValue pair only if UseDirectChange is set,
    // SuppressDirectChange is clear and no reapply is forced. ChangedImmediate follows the value
    // step either way.
    const Case cases[] = {
        {BoundParameter::UseDirectChange, false, {"DirectChange", "ChangedImmediate"}},
        {BoundParameter::UseDirectChange | BoundParameter::SuppressDirectChange,
         false,
         {"GetValue", "SetValue", "ChangedImmediate"}},
        {BoundParameter::SuppressDirectChange, false, {"GetValue", "SetValue", "ChangedImmediate"}},
        {BoundParameter::UseDirectChange, true, {"GetValue", "SetValue", "ChangedImmediate"}},
    };
    for (const Case& c : cases) {
        parameter.calls.clear();
        parameter.routingFlags = c.flags;
        parameter.NotifyParameterChanged(
            {.notifyImmediately = true, .forceReapply = c.forceReapply, .postChanged = false});
        EXPECT_EQ(parameter.calls, c.calls);
    }
    parameter.calls.clear();
    // Without flags or options the value step still runs, but neither event is raised or queued.
    parameter.routingFlags = 0;
    parameter.NotifyParameterChanged({});
    EXPECT_EQ(parameter.calls, (std::vector<std::string>{"GetValue", "SetValue"}));
    EXPECT_EQ(parameter.Changed.GetPendingCount(), 0);
}

TEST_F(BoundParameterTest, TenChangesBeforeATickQueueOneChangedCall)
{
    EventArgument unused;
    for (int i = 0; i < 10; ++i)
        parameter.OnChangeNotifyHandler(unused);
    EXPECT_EQ(parameter.Changed.GetPendingCount(), 1);
    // Removes what the ten value steps logged, leaving only what the tick adds.
    parameter.calls.clear();
    Tick();
    EXPECT_EQ(parameter.calls, std::vector<std::string>{"Changed"});
    Tick();
    EXPECT_EQ(parameter.calls.size(), 1u);
}

TEST_F(BoundParameterTest, ANotificationFromAChangedHandlerWaitsForTheNextTick)
{
    struct Renotifier : YEventReceiver {
        void OnChanged(EventArgument&)
        {
            // Only the first run notifies again; otherwise every tick would queue another call.
            if (++runs == 1)
                parameter->NotifyParameterChanged({.postChanged = true});
        }
        TestBoundParameter* parameter = nullptr;
        int runs = 0;
    } renotifier;
    renotifier.parameter = &parameter;
    parameter.Changed.Connect(&renotifier, &Renotifier::OnChanged);
    parameter.NotifyParameterChanged({.postChanged = true});
    Tick();
    EXPECT_EQ(renotifier.runs, 1);
    // The call queued during the tick is still pending, so a tick does not run what its own
    // handlers post. A handler that renotifies thus cannot keep one tick going forever.
    EXPECT_EQ(parameter.Changed.GetPendingCount(), 1);
    Tick();
    EXPECT_EQ(renotifier.runs, 2);
}

TEST_F(BoundParameterTest, NothingIsQueuedWithoutHandlers)
{
    // A fresh parameter is needed, since SetUp connected handlers to the fixture's.
    TestBoundParameter lonely;
    lonely.NotifyParameterChanged({.notifyImmediately = true, .postChanged = true});
    EXPECT_EQ(lonely.Changed.GetPendingCount(), 0);
}

}  // namespace

namespace {

// Counts the roots alive, not those ever made: MakeRoot adds one and the destructor takes one
// away.
int32_t rootsMade = 0;
int32_t stylesCreated = 0;

class CountedRoot : public TestGuiControl {
public:
    ~CountedRoot() override { --rootsMade; }
};

GuiControl* MakeRoot(YWindowsModule&)
{
    ++rootsMade;
    return new CountedRoot();
}

std::string styleSettingsSeen;

void CreateModuleStyle(YWindowsModule& module, YElement* settings)
{
    ++stylesCreated;
    styleSettingsSeen = settings != nullptr ? settings->GetAttributeText(YKey(YString("Style"))).ToUTF8StdString() : "";
    auto* style = new TestGuiStyle();
    module.style = style;
    // Puts the style among the shared ones, so an empty shared list after closing shows that the
    // module released it.
    GetGuiObject()->AddStyle(style);
}

TEST_F(SharedStylesTest, TheHooksGiveTheModuleItsRootControlAndStyleUntilThenNone)
{
    module->InitGUI(nullptr, nullptr, nullptr);  // nothing bound: neither is made
    EXPECT_EQ(module->rootControl, nullptr);
    EXPECT_EQ(module->style, nullptr);
    EXPECT_EQ(GetGuiObject()->GetControlTypeRegistry(), nullptr);

    rootsMade = stylesCreated = 0;
    BindRootControlFactory(&MakeRoot);
    BindCreateStyle(&CreateModuleStyle);
    module->InitGUI(nullptr, nullptr, nullptr);
    module->InitGUI(nullptr, nullptr, nullptr);  // both there: nothing more
    EXPECT_EQ(rootsMade, 1);
    EXPECT_EQ(stylesCreated, 1);
    ASSERT_NE(module->style, nullptr);
    module->CloseYWindows();
    EXPECT_EQ(rootsMade, 0);  // closed and deleted
    EXPECT_EQ(module->rootControl, nullptr);
    EXPECT_EQ(module->style, nullptr);
    EXPECT_TRUE(GetGuiObject()->GetSharedStyles().empty());
    BindRootControlFactory(nullptr);
    BindCreateStyle(nullptr);
}

// A style left to its first use is made by the first GetStyle, once, from a copy of the
// settings InitGUI was given; a module closed before any use never makes one.
TEST_F(SharedStylesTest, AStyleLeftToItsFirstUseIsMadeByTheFirstGetStyle)
{
    BindCreateStyle(&CreateModuleStyle);
    stylesCreated = 0;
    {
        SettingsNamed zazi("Zazi");
        // The element dies with this block, before the first GetStyle, so a module that kept only
        // a pointer to it would read freed memory.
        module->InitGUI(&zazi, nullptr, nullptr, YWindowsModule::StyleTiming::OnFirstUse);
    }
    EXPECT_EQ(stylesCreated, 0);
    EXPECT_EQ(module->style, nullptr);
    GuiStyle* made = module->GetStyle();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(module->GetStyle(), made);
    EXPECT_EQ(stylesCreated, 1);
    EXPECT_EQ(styleSettingsSeen, "Zazi");
    module->CloseYWindows();
    EXPECT_TRUE(GetGuiObject()->GetSharedStyles().empty());

    module->InitGUI(nullptr, nullptr, nullptr, YWindowsModule::StyleTiming::OnFirstUse);
    module->CloseYWindows();
    // Closing also drops the postponed creation: the factory is still bound, yet no style is made
    // and the count stays at 1.
    EXPECT_EQ(module->GetStyle(), nullptr);
    EXPECT_EQ(stylesCreated, 1);
    BindCreateStyle(nullptr);
}

}  // namespace
