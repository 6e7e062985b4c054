// The main window's caption items, its scale and the tiles' pictures and web buttons, as the
// window joins them.

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/AccountArea.h"
#include "presets/PresetExchange.h"
#include "app/ui/MainWindowTestSupport.h"
#include "app/ui/WindowScale.h"
#include "controls/YControlAttachment.h"
#include "controls/standard/YButton.h"
#include "core/YFile.h"
#include "graphics/images/PngImage.h"
#include "styles/captions/CaptionControls.h"
#include "testsupport/RecordingOpener.h"

namespace {

const char* const Definition = R"xml(<root>
  <category name="Synths" columns="3">
    <item name="Basalt"/>
    <item name="Tête à tête"/>
    <item name="../x"/>
  </category>
</root>)xml";

class MainWindowCaptionTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        savedSilent = SilentRun.load();
        savedOffline = offlineMode.load();
        SilentRun = false;
        offlineMode = false;
    }
    void TearDown() override
    {
        SilentRun = savedSilent;
        offlineMode = savedOffline;
        MainWindowTest::TearDown();
    }
    YControlAttachment* Item(const char* id)
    {
        for (int32_t i = 0; i < window->GetControlAttachments().count; ++i)
            if (window->GetControlAttachments().data[i]->id == YString::FromLatin1(id))
                return window->GetControlAttachments().data[i];
        ADD_FAILURE() << id;
        return nullptr;
    }
    void Press(YControlAttachment* item)
    {
        ASSERT_NE(item, nullptr);
        EventArgument args;
        item->pressEvent.ExecuteImmediately(args);
    }
    std::string Setting(const char* key) { return U(manager->packageSettings.GetAttributeText(YKey(Y(key)))); }

    bool savedSilent = false;
    bool savedOffline = false;
};

TEST_F(MainWindowCaptionTest, TheCaptionItemsComeInOrderWithTheirHelpAndActions)
{
    int tours = 0;
    window->beginTour = [&tours] { ++tours; };
    BuildFrom(Definition);

    std::vector<std::string> ids;
    for (int32_t i = 0; i < window->GetControlAttachments().count; ++i)
        ids.push_back(U(window->GetControlAttachments().data[i]->id));
    EXPECT_EQ(ids, (std::vector<std::string>{"ScaleDown", "ScaleUp", "Tour", "SignIn"}));
    EXPECT_EQ(Item("Tour")->orderKey, 20);
    EXPECT_EQ(Item("ScaleDown")->orderKey, 0);
    EXPECT_EQ(Item("SignIn")->orderKey, 0);
    EXPECT_EQ(U(Item("ScaleUp")->helpText),
              "<name><img icon=zoomin> Scale up</name> button makes the whole window larger.");
    EXPECT_EQ(U(Item("SignIn")->helpText).rfind("<name>Sign In</name> button signs you in to our server", 0), 0u);
    EXPECT_EQ(U(Item("Tour")->label.GetText()), "Tour");

    // Tour and the window's own tour operation run the bound tour; the sign-in item the account.
    Press(Item("Tour"));
    window->StartTour(3);
    EXPECT_EQ(tours, 2);
    ASSERT_NE(window->account, nullptr);
    std::vector<std::string> shownWith;
    window->account->runWindow = [&shownWith](SignInWindow& signIn) {
        shownWith.push_back(U(signIn.EmailField().GetText()));
        return int32_t(ModalCancel);
    };
    Press(Item("SignIn"));
    EXPECT_EQ(shownWith, (std::vector<std::string>{"@"}));
    EXPECT_FALSE(window->account->Account().signedIn);
}

TEST_F(MainWindowCaptionTest, TheExchangeSendsTheEmailOfTheSignedInAccountOnly)
{
    BuildFrom(Definition);
    ASSERT_NE(window->account, nullptr);
    EXPECT_EQ(U(PresetExchangeAccountEmail()), "");
    window->account->runWindow = [](SignInWindow& signIn) {
        signIn.EmailField().SetText(Y("ann@example.org"));
        signIn.PasswordField().SetText(Y("pw"));
        return int32_t(ModalOk);
    };
    Press(Item("SignIn"));
    ASSERT_TRUE(window->account->Account().signedIn);
    EXPECT_EQ(U(PresetExchangeAccountEmail()), "ann@example.org");

    // Signed out (the e-mail kept for the next sign-in), nothing is sent; nor once the window is gone.
    window->account->SignOut(false);
    EXPECT_EQ(U(PresetExchangeAccountEmail()), "");
    window->account->Account().signedIn = true;
    EXPECT_EQ(U(PresetExchangeAccountEmail()), "ann@example.org");
    window.reset();
    EXPECT_EQ(U(PresetExchangeAccountEmail()), "");
}

TEST_F(MainWindowCaptionTest, TheScaleButtonsStepTheScaleAndStoreIt)
{
    BuildFrom(Definition);
    EXPECT_EQ(window->windowScale, 1.0);
    for (int i = 0; i < 3; ++i)
        Press(Item("ScaleUp"));
    EXPECT_TRUE(log.Contains("\nScale updated to : 1.3000"));
    EXPECT_EQ(Setting("Scale").rfind("1.3", 0), 0u) << Setting("Scale");
    for (int i = 0; i < 12; ++i)
        Press(Item("ScaleDown"));
    EXPECT_EQ(window->windowScale, 0.4);
    EXPECT_TRUE(log.Contains("\nUpdating scale to : 0.4000"));
}

// A style that makes a plain window for each configuration request and keeps what it was asked.
class ConfigurableStyle : public TestStyle {
public:
    YControl* CreateConfigurationWindow(YControl* opener) override
    {
        openers.push_back(opener);
        return MakeTestWindow(root, *this, YString("YBaseStyleConfiguration"), YPoint{40, 40}, YPoint{300, 200},
                              YPoint{50, 40}, opener)
            .release();
    }
    YControl* root = nullptr;
    std::vector<YControl*> openers;
};

// Ctrl, Shift and Alt held, Scale up opens the module style's configuration window over the main
// window instead of a scale step; a second press replaces the window kept before, so one stays.
TEST_F(MainWindowCaptionTest, ScaleUpWithCtrlShiftAltOpensOneStyleConfigurationWindow)
{
    BuildFrom(Definition);
    ConfigurableStyle configurable;
    configurable.root = Root();
    GuiStyle* const moduleStyle = module->style;
    module->style = &configurable;
    const auto holdKeys = [this](uint8_t keys) {
        platform::NativeMessage message;
        message.window = Native(*window);
        message.code = platform::NativeMessageCode::MouseMove;
        message.x = 5;
        message.y = 5;
        message.keyState = keys;
        Display().Inject(message);
        Pump();
    };
    const auto openWindows = [] {
        int32_t open = 0;
        for (GuiControl* native : GetGuiObject()->GetTopLevelWindows()) {
            const YControl* control = native->GetControl();
            open += control != nullptr && control->GetId() == YString("YBaseStyleConfiguration") &&
                    control->TestFlag(ControlFlag::WindowOpen);
        }
        return open;
    };

    const uint8_t chord = platform::KeyStateControl | platform::KeyStateShift | platform::KeyStateAlt;
    holdKeys(chord & ~platform::KeyStateAlt);  // Ctrl+Shift alone is no chord
    Press(Item("ScaleUp"));
    EXPECT_DOUBLE_EQ(window->windowScale, 1.1);
    EXPECT_TRUE(configurable.openers.empty());

    holdKeys(chord);
    Press(Item("ScaleUp"));
    Pump();
    EXPECT_DOUBLE_EQ(window->windowScale, 1.1) << "the chord does not scale";
    EXPECT_EQ(configurable.openers, (std::vector<YControl*>{window.get()}));
    ASSERT_NE(window->colorSettingsWindow, nullptr);
    YControl* const first = window->colorSettingsWindow.get();
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(openWindows(), 1);

    Press(Item("ScaleUp"));
    Pump();
    EXPECT_EQ(configurable.openers.size(), 2u);
    EXPECT_EQ(openWindows(), 1) << "the earlier window is closed and deleted";
    EXPECT_TRUE(window->colorSettingsWindow->IsVisible());

    // The main window takes its style's window with it.
    window.reset();
    EXPECT_EQ(openWindows(), 0);
    module->style = moduleStyle;
}

// A scale step measures the laid-out controls afresh: sizes that a larger scale gave them do not
// stay when the scale goes down again (a laid-out control otherwise keeps the larger of its size
// and its minimum); the window takes its size times the change of scale, at least its minimum.
TEST_F(MainWindowCaptionTest, AScaleStepMeasuresTheControlsAfreshAndScalesTheWindow)
{
    BuildFrom(Definition);
    YControl* controls[] = {window->installChangeButton, window->closeButton, window->searchEdit};
    std::vector<int32_t> natural;
    for (YControl* control : controls) {
        ASSERT_NE(control, nullptr);
        natural.push_back(control->GetSize().y);
        control->SetSize(YPoint{control->GetSize().x + 300, control->GetSize().y + 100});  // as a larger scale left it
    }
    const YPoint before = window->GetEffectiveSize();
    Press(Item("ScaleDown"));
    Pump();
    for (size_t i = 0; i < std::size(controls); ++i)
        EXPECT_EQ(controls[i]->GetSize().y, natural[i]) << i;
    EXPECT_EQ(window->GetEffectiveSize(),
              (YPoint{int32_t(std::lround(before.x * 0.9)), int32_t(std::lround(before.y * 0.9))}));

    // Far down, the window stops at its minimum; back up, it takes its size at scale 1 times the
    // scale (at least the minimum), and a round trip ends at the size it started with.
    for (int i = 0; i < 5; ++i)
        Press(Item("ScaleDown"));
    Pump();
    const YPoint smallest = window->GetEffectiveSize();
    EXPECT_EQ(smallest, window->GetMinimalSize());
    Press(Item("ScaleUp"));
    Pump();
    const YPoint half{int32_t(std::lround(before.x * 0.5)), int32_t(std::lround(before.y * 0.5))};
    EXPECT_EQ(window->GetEffectiveSize(),
              (YPoint{std::max(half.x, window->GetMinimalSize().x), std::max(half.y, window->GetMinimalSize().y)}));
    for (int i = 0; i < 15; ++i)
        Press(Item("ScaleUp"));
    for (int i = 0; i < 10; ++i)
        Press(Item("ScaleDown"));
    Pump();
    EXPECT_NEAR(window->windowScale, 1.0, 1e-9);
    EXPECT_EQ(window->GetEffectiveSize(), before) << "a round trip of the scale";
}

// The stored scale is applied at the end of the build: a number that is not finite counts as
// 1.0 (nothing applied, nothing logged), one beyond the clamp is applied and stored clamped.
TEST_F(MainWindowCaptionTest, TheStoredScaleIsAppliedAtTheEndOfTheBuild)
{
    const struct {
        const char* stored;
        bool silent;
        double scale;
        bool logged;
    } cases[] = {
        {"nan", false, 1.0, false}, {"inf", false, 1.0, false}, {"1e400", false, 1.0, false},
        {"3.0", false, 2.0, true},  {"0.7", false, 0.7, true},  {"0.7", true, 0.7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.silent ? " silent" : ""));
        TearDown();
        SetUp();
        SilentRun = c.silent;
        manager->packageSettings.SetAttribute(YKey("Scale"), YVariant(Y(c.stored)));
        const size_t before = log.Get().size();
        BuildFrom(Definition);
        EXPECT_DOUBLE_EQ(window->windowScale, c.scale);
        bool logged = false;
        const std::vector<std::string> lines = log.Get();
        for (size_t i = before; i < lines.size(); ++i)
            logged = logged || lines[i].find("Updating scale to") != std::string::npos;
        EXPECT_EQ(logged, c.logged);
        if (c.logged) {
            EXPECT_DOUBLE_EQ(manager->packageSettings.FindAttribute(YKey("Scale"))->value.ToDouble(), c.scale);
        }
    }
}

// The window in the built-in style, whose caption lays out the items' buttons.
class MainWindowCaptionStyleTest : public MainWindowCaptionTest {
protected:
    void SetUp() override
    {
        MainWindowCaptionTest::SetUp();
        builtIn.Start(*module, *window);
    }
    void TearDown() override
    {
        MainWindowCaptionTest::TearDown();
        builtIn.Stop();
    }
    YControl& AccountButton() { return *GetCaptionItemButton(*Item("SignIn")); }

    BuiltInWindowStyle builtIn;
};

// Signing in and out changes neither the window's size nor its minimal width, at the window's
// smallest width too: the caption lays the account label out in the room it has there (an
// e-mail too long for it ends with "..."), and the row closes up behind the signed-out label.
TEST_F(MainWindowCaptionStyleTest, SigningInAndOutKeepsTheWindowsSizeAndTheCaptionRow)
{
    const struct {
        const char* email;
        bool whole;  // shown whole at the window's smallest width
    } cases[] = {{"ann@example.org", true},
                 {"a.very.long.address.of.somebody.with.a.long.name@subdomain.of.an.example.org", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        TearDown();
        SetUp();
        BuildFrom(Definition);
        window->SetSize(LayoutAxis::X, window->GetMinimalSize().x);
        window->InvalidateLayout();
        Pump();
        const YPoint size = window->GetEffectiveSize();
        const YPoint minimal = window->GetMinimalSize();
        const int32_t signedOutWidth = AccountButton().GetSize().x;
        CaptionDecoration* caption = FindCaptionDecoration(*window);
        ASSERT_NE(caption, nullptr);

        window->account->runWindow = [&c](SignInWindow& signIn) {
            signIn.EmailField().SetText(Y(c.email));
            signIn.PasswordField().SetText(Y("pw"));
            return int32_t(ModalOk);
        };
        Press(Item("SignIn"));
        Pump();
        ASSERT_TRUE(window->account->Account().signedIn);
        EXPECT_EQ(window->GetEffectiveSize(), size);
        EXPECT_EQ(window->GetMinimalSize(), minimal);
        EXPECT_GT(AccountButton().GetSize().x, signedOutWidth);
        // The caption's row fits the caption: the title keeps its room beside the buttons.
        EXPECT_LE(caption->panel->GetMinimalSize().x, caption->panel->GetSize().x);
        EXPECT_GE(caption->panel->textArea->GetSize().x, caption->panel->textArea->GetMinimalSize().x);
        // The e-mail is whole where its whole label fits, else shortened.
        const int32_t fitted = AccountButton().GetMinimalSize().x;
        window->SetAccountMarkup(AccountLabelMarkup(true, Y(c.email)));
        const int32_t whole = AccountButton().GetMinimalSize().x;
        window->FitAccountLabel();
        EXPECT_EQ(AccountButton().GetMinimalSize().x, fitted);
        EXPECT_EQ(fitted == whole, c.whole) << fitted << " of " << whole;

        Pump();
        AnswerNext(DialogAnswer::Press("Button0"));  // Yes, sign out
        AnswerNext(DialogAnswer::Press("Button0"));  // Ok
        Press(Item("SignIn"));
        Pump();
        ASSERT_FALSE(window->account->Account().signedIn);
        EXPECT_EQ(window->GetEffectiveSize(), size);
        EXPECT_EQ(window->GetMinimalSize(), minimal);
        EXPECT_EQ(AccountButton().GetSize().x, signedOutWidth) << "a gap after the signed-out label";
    }
}

TEST(HoldWindowInWorkAreaTest, TheWindowIsHeldOnItsWorkArea)
{
    const YRect area{0, 20, 1279, 799};
    const struct {
        YPoint position;
        YPoint size;
        YPoint held;
    } cases[] = {
        {{100, 100}, {800, 600}, {100, 100}},   // inside
        {{600, 100}, {800, 600}, {480, 100}},   // beyond the right edge by 120
        {{100, 300}, {800, 600}, {100, 200}},   // beyond the bottom edge by 100
        {{-50, 0}, {800, 600}, {0, 20}},        // before the left and top edges
        {{300, 300}, {1600, 900}, {0, 20}},     // larger than the area: its top left corner
        {{1280, 800}, {800, 600}, {480, 200}},  // wholly off the area
    };
    for (const auto& c : cases) {
        const YPoint held = HoldWindowInWorkArea(c.position, c.size, area);
        EXPECT_EQ(held.x, c.held.x) << c.position.x << "," << c.position.y;
        EXPECT_EQ(held.y, c.held.y) << c.position.x << "," << c.position.y;
    }
}

// A stored picture shows on its tile, a missing one is fetched by its encoded name, a name that
// is no file name gets none and nothing is fetched; the web button opens the encoded address.
TEST_F(MainWindowCaptionTest, TilesShowTheirPicturesAndTheWebButtonOpensThePage)
{
    const std::string folder = U(UserDataFolder) + "/PluginPictures";
    YFile::CreatePath(Y(folder));
    {
        YBitmap stored(32, 16);
        YMemoryStream png;
        SavePNG(stored, png);
        std::ofstream(folder + "/Basalt.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.GetData()), static_cast<std::streamsize>(png.GetLength()));
    }
    const YString savedSite = BrandWebSiteUrl;
    BrandWebSiteUrl = YString("https://www.example.test");
    std::vector<std::string> requested;
    pictureDownload = [&requested](const YString& serverPath, YMemoryStream&) {
        requested.push_back(U(serverPath));
        return YString("HTTP error 404");
    };
    BuildFrom(Definition);
    BrandWebSiteUrl = savedSite;

    ASSERT_EQ(manager->pluginRecords.size(), 3u);
    ASSERT_TRUE(Tile(0).keptPicture->HasPicture());
    EXPECT_EQ(Tile(0).keptPicture->Shown()->width, 32);
    EXPECT_FALSE(Tile(0).picture->ContentHandle().IsEmpty());
    EXPECT_FALSE(Tile(1).keptPicture->HasPicture());
    EXPECT_TRUE(Tile(1).picture->ContentHandle().IsEmpty());
    EXPECT_EQ(requested,
              (std::vector<std::string>{"/corvantamanager/pluginpictures/T%C3%AAte%20%C3%A0%20t%C3%AAte.png"}));
    EXPECT_FALSE(Tile(2).keptPicture->HasPicture());
    EXPECT_EQ(U(Tile(1).webPage), "https://www.example.test/T%C3%AAte%20%C3%A0%20t%C3%AAte");

    testsupport::RecordingOpener opener;
    ASSERT_TRUE(opener.Ready());
    ControlEventArgs args;
    args.sender = Tile(1).web;
    Tile(1).web->ClickEvent.ExecuteImmediately(args);
    const std::string opened = opener.NextOpened();
    EXPECT_EQ(opened, "https://www.example.test/T%C3%AAte%20%C3%A0%20t%C3%AAte");
}

}  // namespace
