// The account over a plain catalogue on the headless window system: what a sign-in stores and
// shows, which sign-ins are refused, what a sign-out keeps, how a remembered account comes back,
// and (beside the private keyring) where the password's key lives.

#include "app/ui/AccountArea.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/RecordingView.h"
#include "app/startup/PasswordProtectionTestHooks.h"
#include "controls/WindowTestSupport.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "testsupport/KeyringTestSupport.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

// Carries a two-byte UTF-8 letter and the markup characters & < >, so a step that escaped, cut or
// re-encoded the password would fail the comparisons. The hex escape ends at the 't', which is no
// hex digit.
const char* const Password = "s3cr\xC3\xA9t&<pw>";

// A catalogue with its package settings file in a fresh environment, a recording view, a main
// window, and the account over them; the labels it shows are collected. Unless a test says
// otherwise no session bus answers, so the password's key lives in the key file.
class AccountAreaTest : public WindowTest {
protected:
    // The bus address is replaced before the key choice is forgotten, so the next choice is made
    // under the bus this fixture wants. The settings path is set before any account is built over
    // the manager.
    void SetUp() override
    {
        WindowTest::SetUp();
        if (!UsesKeyring())
            noBus.emplace(nullptr);
        ForgetPasswordKeyChoice();
        manager.packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
        manager.BindView(&view);
        mainWindow = NewWindow("main", YPoint{400, 300});
        mainWindow->ShowWindow();
        Pump();
    }
    // The account goes before the main window because its sign-in window is owned by that window,
    // and the view is unbound while it still exists. This also runs after a skipped SetUp, when
    // both pointers are still null and reset does nothing.
    void TearDown() override
    {
        area.reset();
        mainWindow.reset();
        manager.BindView(nullptr);
        ForgetPasswordKeyChoice();
        WindowTest::TearDown();
    }

    // Asked from SetUp rather than from a constructor, so a derived fixture's override takes
    // effect.
    virtual bool UsesKeyring() const { return false; }

    // A second call builds the new account before the assignment destroys the previous one, so
    // references from an earlier call are dead afterwards. Construction itself already adds the
    // signed-out label to the list.
    AccountArea& MakeArea()
    {
        area = std::make_unique<AccountArea>(manager, *mainWindow, [this](bool signedIn, const YString& email) {
            labels.push_back(U(AccountLabelMarkup(signedIn, email)));
        });
        return *area;
    }
    // Each run of the sign-in window types the next e-mail and password and answers the result.
    struct Typed {
        const char* email;
        const char* password;
        int32_t result;
    };
    // The last run must end the sign-in, by acceptable texts or a cancel: it is repeated once the
    // list is used up, so a refused one would keep the window coming back. The list must not be
    // empty.
    void Script(std::vector<Typed> runs)
    {
        area->runWindow = [this, runs](SignInWindow& window) {
            // Recorded before anything is typed, so each entry is what the window showed when it
            // opened: the starting text, or what the refused run before it left.
            shownWith.push_back(U(window.EmailField().GetText()));
            // The entry just added makes the count at least 1. With three runs, the first showing
            // takes index 0, the third index 2, and a fourth would take index 2 again.
            const Typed& typed = runs.at(std::min(shownWith.size(), runs.size()) - 1);
            window.EmailField().SetText(Y(typed.email));
            window.PasswordField().SetText(Y(typed.password));
            return typed.result;
        };
    }
    std::string Setting(const char* key) { return U(manager.packageSettings.GetAttributeText(YKey(Y(key)))); }
    // Tells a missing attribute from an empty one: a sign-out leaves an empty "Pwd", whereas a
    // cancelled sign-in must leave none.
    bool HasSetting(const char* key) { return manager.packageSettings.FindAttribute(YKey(Y(key))) != nullptr; }
    // Looks for both the plain password and its stored form. An empty stored form is left out
    // because searching for an empty text succeeds in every line.
    bool LogMentionsThePassword(const std::string& stored)
    {
        for (const std::string& line : log.Get())
            if (line.find(Password) != std::string::npos || (!stored.empty() && line.find(stored) != std::string::npos))
                return true;
        return false;
    }

    // Declared first and so destroyed last, after the manager whose settings file lies in its
    // folder.
    CatalogTestEnvironment env;
    // Optional because the choice depends on a virtual call made in SetUp. Once filled, it lasts
    // until the fixture is destroyed, so it still covers TearDown.
    std::optional<testsupport::ScopedBusAddress> noBus;
    LogCapture log;
    QuarriosCatalog manager;
    RecordingView view;
    std::unique_ptr<YControl> mainWindow;
    std::unique_ptr<AccountArea> area;
    std::vector<std::string> labels;
    std::vector<std::string> shownWith;
};

TEST_F(AccountAreaTest, ASignInStoresTheProtectedPasswordAndShowsTheEmailAsTyped)
{
    AccountArea& account = MakeArea();
    EXPECT_EQ(U(account.Window().EmailField().GetText()), "@");
    ASSERT_EQ(labels, (std::vector<std::string>{"<b>Sign In</b>"}));
    // Acceptable despite its markup characters: there is one '@', with "a<b>" before it and "x"
    // after it.
    Script({{"a<b>@x", Password, ModalOk}});
    account.OnSignInClicked();

    EXPECT_EQ(shownWith, (std::vector<std::string>{"@"}));
    EXPECT_TRUE(account.Account().signedIn);
    EXPECT_EQ(U(account.Account().email), "a<b>@x");
    EXPECT_EQ(U(account.Account().password), Password);
    // Only the label is escaped; the account and the "Email" setting keep the raw text.
    EXPECT_EQ(labels.back(), "a&lt;b&gt;@x<b> | Sign out</b>");
    EXPECT_EQ(Setting("Email"), "a<b>@x");
    EXPECT_EQ(Setting("SignedIn"), "1");
    const std::string stored = Setting("Pwd");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(stored.rfind("DPAPI:", 0), 0u) << stored;
    EXPECT_EQ(stored.find(Password), std::string::npos);
    EXPECT_EQ(U(UnprotectPassword(Y(stored))), Password);
    EXPECT_TRUE(U(account.Window().PasswordField().GetText()).empty());
    EXPECT_FALSE(LogMentionsThePassword(stored));
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(AccountAreaTest, OnlyOneAtWithTextAroundItAndAPasswordSignIn)
{
    // The refused rows each break one rule: no '@', two of them, a side without text, or an empty
    // password. The last row shows that non-ASCII letters count as text and that a password of a
    // single space is not trimmed to nothing.
    const struct {
        const char* email;
        const char* password;
        bool accepted;
    } cases[] = {
        {"ann@example.com", "p", true},
        {"a@b", "p", true},
        {"@", "p", false},
        {"ann@", "p", false},
        {"@example.com", "p", false},
        {"a@b@c", "p", false},
        {"ann", "p", false},
        {"", "p", false},
        {"ann@example.com", "", false},
        {"\xC3\xA4@\xC3\xB6", " ", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAcceptableSignIn(Y(c.email), Y(c.password)), c.accepted) << c.email << " / " << c.password;
}

// A refused sign-in shows the window again with what was typed; cancelling then leaves the
// account signed out and stores nothing; a later acceptable one signs in.
TEST_F(AccountAreaTest, ARefusedSignInShowsTheWindowAgain)
{
    AccountArea& account = MakeArea();
    // The first text has no '@' and the second nothing after it, so both bring the window back.
    // The third would be acceptable, but its cancel result must win over the typed texts.
    Script({{"ann", Password, ModalOk}, {"ann@", Password, ModalOk}, {"ann@x", Password, ModalCancel}});
    account.OnSignInClicked();
    EXPECT_EQ(shownWith, (std::vector<std::string>{"@", "ann", "ann@"}));
    EXPECT_FALSE(account.Account().signedIn);
    // Checks that the attributes are absent rather than empty or 0: a cancelled sign-in must not
    // write at all.
    EXPECT_FALSE(HasSetting("SignedIn"));
    EXPECT_FALSE(HasSetting("Pwd"));
    EXPECT_EQ(labels, (std::vector<std::string>{"<b>Sign In</b>"}));
    EXPECT_TRUE(U(account.Window().PasswordField().GetText()).empty());

    // The script picks its run by this list's length. With the three old entries kept, the next
    // showing would make four, take index 1 and skip the refused run.
    shownWith.clear();
    // The first run is refused on both counts, for the missing text after the '@' and for the
    // empty password.
    Script({{"ann@", "", ModalOk}, {"ann@x", Password, ModalOk}});
    account.OnSignInClicked();
    EXPECT_EQ(shownWith.size(), 2u);
    EXPECT_TRUE(account.Account().signedIn);
    EXPECT_EQ(labels.back(), "ann@x<b> | Sign out</b>");
}

TEST_F(AccountAreaTest, SigningOutAsksAndKeepsTheEmail)
{
    AccountArea& account = MakeArea();
    Script({{"ann@example.com", Password, ModalOk}});
    account.OnSignInClicked();
    ASSERT_TRUE(account.Account().signedIn);

    // Queued before the click because the question is answered while the click is being handled;
    // false stands for No.
    view.questionAnswers.push_back(false);
    account.OnSignInClicked();
    EXPECT_TRUE(account.Account().signedIn);
    EXPECT_EQ(Setting("SignedIn"), "1");

    view.questionAnswers.push_back(true);
    account.OnSignInClicked();
    EXPECT_FALSE(account.Account().signedIn);
    EXPECT_TRUE(account.Account().password.IsEmpty());
    EXPECT_EQ(U(account.Account().email), "ann@example.com");
    // Two questions, the declined and the accepted one, followed by the notice of success. The
    // declined sign-out therefore shows no notice.
    ASSERT_EQ(view.boxes.size(), 3u);
    EXPECT_EQ(view.boxes[0].content, "Do you really want to sign out?");
    EXPECT_EQ(view.boxes[2].kind, "informationOk");
    EXPECT_EQ(view.boxes[2].content, "Sign out successful!");
    EXPECT_EQ(labels.back(), "<b>Sign In</b>");
    // Written at once: the file holds the signed-out account with its e-mail.
    const std::string file = testsupport::ReadFileBytes(env.userData + "/SettingsPackage.xml");
    EXPECT_NE(file.find("SignedIn=\"0\""), std::string::npos) << file;
    EXPECT_NE(file.find("Pwd=\"\""), std::string::npos) << file;
    EXPECT_NE(file.find("Email=\"ann@example.com\""), std::string::npos) << file;
    EXPECT_EQ(U(account.Window().EmailField().GetText()), "ann@example.com");

    // Called directly and with the account already signed out: forgetting the e-mail must still
    // clear the setting and put "@" back into the field.
    account.SignOut(true);
    EXPECT_TRUE(Setting("Email").empty());
    EXPECT_EQ(U(account.Window().EmailField().GetText()), "@");
}

TEST_F(AccountAreaTest, ARememberedAccountComesBackOnlyWithAPasswordThatOpens)
{
    // Sealed once and shared by the rows, so a row that stays signed out with it does so because
    // of its "SignedIn" value and not because of the password.
    const YString sealed = ProtectPassword(Y(Password));
    ASSERT_TRUE(IsProtectedPassword(sealed));
    // "SignedIn" counts by its lowest byte: 256 is 0x100, whose low byte is 0, so that row stays
    // signed out although the number is not zero. The last two rows are signed in by value but
    // hold a "Pwd" that does not open.
    const struct {
        const char* name;
        bool hasSignedIn;
        int32_t signedIn;
        YString stored;
        bool comesBack;
    } cases[] = {
        {"no SignedIn", false, 0, sealed, false},
        {"SignedIn 0", true, 0, sealed, false},
        {"SignedIn 256: its lowest byte is 0", true, 256, sealed, false},
        {"SignedIn 1", true, 1, sealed, true},
        {"SignedIn 1 with a password that does not open", true, 1, YString("DPAPI:00112233"), false},
        {"SignedIn 1 with a plain password", true, 1, YString("plain"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row stored; otherwise the row without "SignedIn" would depend
        // on its place in the table.
        manager.packageSettings.RemoveAttributes();
        manager.packageSettings.SetAttribute(YKey("Email"), YVariant(YString("ann@example.com")));
        manager.packageSettings.SetAttribute(YKey("Pwd"), YVariant(c.stored));
        if (c.hasSignedIn)
            manager.packageSettings.SetAttribute(YKey("SignedIn"), YVariant(c.signedIn));
        labels.clear();
        // The log keeps growing over the rows, so only lines added after this point belong to the
        // current one.
        const size_t linesBefore = log.Get().size();
        // Built after the settings are filled because the constructor takes the e-mail field's
        // text from them.
        AccountArea& account = MakeArea();
        account.RestoreRememberedAccount();
        EXPECT_EQ(U(account.Window().EmailField().GetText()), "ann@example.com");
        EXPECT_EQ(account.Account().signedIn, c.comesBack);
        EXPECT_EQ(labels.back(), c.comesBack ? "ann@example.com<b> | Sign out</b>" : "<b>Sign In</b>");
        if (c.comesBack) {
            EXPECT_EQ(U(account.Account().password), Password);
        }
        // The log line is expected only where a sign-in was due but the password failed. Rows with
        // a missing, 0 or 256 value must stay silent, since nothing went wrong there.
        const bool unreadable = c.hasSignedIn && c.signedIn == 1 && !c.comesBack;
        bool logged = false;
        const std::vector<std::string> lines = log.Get();
        for (size_t i = linesBefore; i < lines.size(); ++i)
            logged |= lines[i].find("The remembered password cannot be read") != std::string::npos;
        EXPECT_EQ(logged, unreadable);
        // Nothing stored changes at start.
        EXPECT_TRUE(manager.packageSettings.GetAttributeText(YKey("Pwd")) == c.stored);
        EXPECT_EQ(HasSetting("SignedIn"), c.hasSignedIn);
    }
    EXPECT_FALSE(LogMentionsThePassword(U(sealed)));
}

// The window itself, run modally on the headless window system: typed into, then its Ok.
TEST_F(AccountAreaTest, TheSignInWindowRunsModallyAndOkSignsIn)
{
    // No script is set, so the default runWindow centres the window and runs it modally.
    AccountArea& account = MakeArea();
    SignInWindow& window = account.Window();
    EXPECT_EQ(U(window.GetId()), "SignInWindow");
    YButton* ok = nullptr;
    for (int32_t i = 0; i < window.GetChildren().GetCount(); ++i)
        if (auto* button = dynamic_cast<YButton*>(window.GetChildren()[i]))
            if (button->ContentHandle().GetText() == YString("Ok"))
                ok = button;
    ASSERT_NE(ok, nullptr);
    // Queued before the click handler is called, because that call does not return until the modal
    // run ends. The references captured here stay valid, as the run finishes inside this test.
    RunSoon([&] {
        window.EmailField().SetText(YString("ann@example.com"));
        window.PasswordField().SetText(Y(Password));
        ok->Click(YPoint{0, 0});
    });
    account.OnSignInClicked();
    EXPECT_TRUE(account.Account().signedIn);
    EXPECT_EQ(labels.back(), "ann@example.com<b> | Sign out</b>");
    EXPECT_TRUE(U(window.PasswordField().GetText()).empty());
}

// In the built-in style at each scale the field rows keep room: the password row ends above the
// button row with a gap.
class SignInWindowLayout : public WindowTest {
protected:
    // The window's controls in its own pixels.
    static YRect RectOf(YControl& control)
    {
        // The corners are inclusive: a control at x 5 that is 10 wide ends at 14. The free space
        // between two rectangles is therefore the difference of their edges minus 1.
        const YPoint at = control.GetWindowOrigin();
        return YRect{at.x, at.y, at.x + control.GetSize().x - 1, at.y + control.GetSize().y - 1};
    }
    // Takes only direct children, in child order; the spacing test relies on Ok being the first.
    static std::vector<YButton*> RowButtons(SignInWindow& window)
    {
        std::vector<YButton*> buttons;
        for (int32_t i = 0; i < window.GetChildren().GetCount(); ++i)
            if (auto* button = dynamic_cast<YButton*>(window.GetChildren()[i]))
                buttons.push_back(button);
        return buttons;
    }
    static YString ButtonText(YControl& control)
    {
        auto* button = dynamic_cast<YButton*>(&control);
        return button != nullptr ? button->ContentHandle().GetText() : YString();
    }
    // At each scale in turn, in the built-in style: a main window and the Sign In window shown
    // over it, handed to check with the scale's DPI.
    template <class Check>
    void AtEachScale(Check check)
    {
        // The first callback restarts the GUI at the scale's DPI and hands over its module, and
        // the second builds the windows in that GUI. The owner is declared before the sign-in
        // window so that it is destroyed after it.
        styletest::AtEachBuiltInScale(
            [&](double dpi) {
                RestartGui(dpi);
                return module.get();
            },
            [&](YTexturedStyles& builtIn, double dpi) {
                auto owner = MakeTestWindow(Root(), builtIn, YString("main"), YPoint{100, 100}, YPoint{840, 523},
                                            YPoint{50, 40});
                owner->ShowWindow();
                SignInWindow window(*owner, YString("anna@example.com"));
                window.InvalidateWindow();
                window.ShowWindow();
                check(window, dpi);
            });
    }
    // Where the size grip lies: the pixels that change when the window paints without it.
    YRect GripRect(SignInWindow& window)
    {
        YBitmap with;
        system->TakeScreenshot(&window, with);
        window.SetFlag(ControlFlag::SizeGrip, false);
        window.InvalidateTree();
        window.UpdateWindow();
        YBitmap without;
        system->TakeScreenshot(&window, without);
        window.SetFlag(ControlFlag::SizeGrip, true);
        // Starts inverted, so the first differing pixel sets all four edges. Without a difference,
        // or with pictures of unequal size, x1 stays below x0, which the caller reads as no grip.
        YRect grip{INT32_MAX, INT32_MAX, -1, -1};
        if (with.width != without.width || with.height != without.height)
            return grip;
        for (int32_t y = 0; y < with.height; ++y)
            for (int32_t x = 0; x < with.width; ++x)
                if (with.At(x, y) != without.At(x, y))
                    grip =
                        YRect{std::min(grip.x0, x), std::min(grip.y0, y), std::max(grip.x1, x), std::max(grip.y1, y)};
        return grip;
    }
};

TEST_F(SignInWindowLayout, TheFieldRowsDoNotTouchTheButtonsOrTheCaption)
{
    AtEachScale([&](SignInWindow& window, double) {
        YButton* ok = nullptr;
        for (YButton* button : RowButtons(window))
            if (ButtonText(*button) == YString("Ok"))
                ok = button;
        // Returns from this callback only, before the null pointer would be used.
        ASSERT_NE(ok, nullptr);
        EXPECT_GE(RectOf(*ok).y0 - RectOf(window.PasswordField()).y1 - 1, 4) << "the password row touches the buttons";
        EXPECT_GT(RectOf(window.PasswordField()).y0, RectOf(window.EmailField()).y1);
    });
}

// Spaced as the dialogs are, at each scale: the button row 8 design units under the last field
// row, 8 more above the bottom edge than at the sides, and the size grip in the corner under it,
// clear of every control of the window.
TEST_F(SignInWindowLayout, TheButtonRowKeepsTheDialogsSpacingAndTheGripStaysClearOfIt)
{
    AtEachScale([&](SignInWindow& window, double dpi) {
        // Eight design units in pixels, rounded: 8 at 96 DPI, 10 at 120 and 12 at 144.
        const int32_t spacing = int32_t(std::lround(8 * dpi / 96.0));
        Pump();
        const std::vector<YButton*> buttons = RowButtons(window);
        ASSERT_EQ(buttons.size(), 2u);
        const YRect ok = RectOf(*buttons[0]);
        const YRect lastRow = RectOf(window.PasswordField());
        const YRect lastLabel = RectOf(*window.PasswordField().GetCompanion());
        // The lower of the field and its label ends the row, so a label taller than the field
        // still keeps its distance.
        EXPECT_EQ(ok.y0 - std::max(lastRow.y1, lastLabel.y1) - 1, spacing) << "between the last row and the buttons";
        for (YButton* button : buttons) {
            const YRect rect = RectOf(*button);
            EXPECT_EQ(rect.y0, ok.y0);
            // Ok is measured from the left edge and the other button from the right. In a window
            // 400 wide, a button ending at 387 has 400 - 1 - 387 = 12 pixels beside it.
            const int32_t side = rect.x0 == ok.x0 ? rect.x0 : window.GetSize().x - 1 - rect.x1;
            EXPECT_GE(window.GetSize().y - 1 - rect.y1, side + spacing) << "under the buttons";
        }

        const YRect grip = GripRect(window);
        ASSERT_GE(grip.x1, grip.x0) << "no size grip painted";
        std::vector<YControl*> controls(buttons.begin(), buttons.end());
        controls.push_back(&window.EmailField());
        controls.push_back(&window.PasswordField());
        for (YControl* control : controls) {
            const YRect rect = RectOf(*control);
            // Inclusive on both axes, so sharing a single pixel column and row already counts: a
            // grip starting at x 390 meets a control ending at 390, not one ending at 389.
            const bool meets = grip.x0 <= rect.x1 && rect.x0 <= grip.x1 && grip.y0 <= rect.y1 && rect.y0 <= grip.y1;
            const std::string name = control->GetId().IsEmpty() ? U(ButtonText(*control)) : U(control->GetId());
            EXPECT_FALSE(meets) << name << " under the grip: grip " << grip.x0 << "," << grip.y0 << " - " << grip.x1
                                << "," << grip.y1 << ", control " << rect.x0 << "," << rect.y0 << " - " << rect.x1
                                << "," << rect.y1;
        }
    });
}

// Beside the private keyring, unlocked: the key of the remembered password is one keyring item
// and no key file is made.
class KeyringAccountAreaTest : public AccountAreaTest {
protected:
    void SetUp() override
    {
        // Skips before the base set-up, so no windows are made when the keyring cannot be used.
        if (testsupport::PrivateKeyringState() != "unlocked")
            GTEST_SKIP() << testsupport::NoPrivateKeyringText << " (unlocked)";
        AccountAreaTest::SetUp();
        // Removes items left by earlier runs; otherwise the count of one would not show that this
        // sign-in made the item.
        ASSERT_TRUE(testsupport::ClearKeyItems());
    }
    bool UsesKeyring() const override { return true; }
};

TEST_F(KeyringAccountAreaTest, ASignInKeepsTheKeyInOneKeyringItemAndMakesNoKeyFile)
{
    AccountArea& account = MakeArea();
    Script({{"ann@example.com", Password, ModalOk}});
    account.OnSignInClicked();
    ASSERT_TRUE(account.Account().signedIn);
    const std::string stored = Setting("Pwd");
    EXPECT_EQ(stored.rfind("DPAPI:", 0), 0u) << stored;
    EXPECT_EQ(U(UnprotectPassword(Y(stored))), Password);
    const testsupport::KeyItems items = testsupport::FindKeyItems();
    EXPECT_TRUE(items.listed);
    EXPECT_EQ(items.labels.size(), 1u);
    struct stat status {};
    // lstat does not follow links, so even a dangling link under that name would count as a key
    // file.
    EXPECT_NE(lstat((env.userData + "/DataProtection.key").c_str(), &status), 0);
    EXPECT_TRUE(log.Contains("Password key: desktop keyring"));
    EXPECT_FALSE(LogMentionsThePassword(stored));
    EXPECT_FALSE(testsupport::PromptWasAsked());
}

}  // namespace
