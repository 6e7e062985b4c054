#pragma once
// The account of the main window: the sign-in window, the caption item's two labels and the
// sign-in, remember and sign-out operations, over the manager's package settings.
//
//     AccountArea account(manager, *this, [this](bool signedIn, const YString& email) {
//         ... the item's label, AccountLabelMarkup(signedIn, email) or a shortened form ...
//     });
//     account.RestoreRememberedAccount();   // at construction, after the caption items
//     account.OnSignInClicked();            // the "SignIn" item's action
//
// No server checks an account: a sign-in succeeds when the e-mail has text before and after
// its one '@' and the password is not empty; otherwise the window shows again, as after a
// refused sign-in. A remembered account keeps "Email", "Pwd" (the protected form that
// ProtectPassword gives, never the password) and "SignedIn" in SettingsPackage.xml. The
// password and its protected form are never logged. The e-mail reaches the label's styled text
// escaped, so it shows as typed.
//
// Boxes go through the manager's view. Threads: GUI thread only; the package settings are
// changed under the settings lock.

#include <cstdint>
#include <functional>
#include <memory>

#include "app/startup/PasswordProtection.h"
#include "controls/YControl.h"
#include "core/YString.h"

class QuarriosCatalog;
class YEdit;
class YPasswordEdit;

// The account sign-in window ("SignInWindow"): a top-level window owned by the main window with
// the e-mail field ("Email"), the password field ("Password") and an Ok / Cancel row.
class SignInWindow : public YControl {
public:
    // The e-mail field starts with the e-mail, "@" when it is empty.
    SignInWindow(YControl& mainWindow, const YString& email);
    ~SignInWindow() override;

    YEdit& EmailField() { return *email; }
    YPasswordEdit& PasswordField() { return *password; }

    // The base's, then the fields' rows take their room at the window's scale.
    void UpdateEffectiveBorder() override;

private:
    YEdit* email = nullptr;
    YPasswordEdit* password = nullptr;
};

// Whether a sign-in with these texts succeeds: one '@' with text before and after it, and a
// password that is not empty.
bool IsAcceptableSignIn(const YString& email, const YString& password);

// The account item's label as styled text: "<b>Sign In</b>", or the escaped e-mail followed by
// "<b> | Sign out</b>".
YString AccountLabelMarkup(bool signedIn, const YString& email);

class AccountArea {
public:
    // Shows the account item's label for the state and the e-mail (AccountLabelMarkup).
    using LabelSink = std::function<void(bool signedIn, const YString& email)>;

    // Builds the sign-in window with the remembered e-mail ("Email", "@" when none) and shows
    // the signed-out label.
    AccountArea(QuarriosCatalog& manager, YControl& mainWindow, LabelSink showLabel);
    ~AccountArea();
    AccountArea(const AccountArea&) = delete;
    AccountArea& operator=(const AccountArea&) = delete;

    // The account set-up at construction: with "SignedIn" set and a "Pwd" that opens, the
    // account is signed in with the remembered e-mail; a "Pwd" that does not open is logged and
    // the user stays signed out, the stored values untouched.
    void RestoreRememberedAccount();
    // Signed in: asks whether to sign out, and on Yes signs out keeping the e-mail. Signed out:
    // the sign-in window, centred and modal, until an acceptable sign-in or its cancelling; the
    // password field is emptied afterwards.
    void OnSignInClicked();
    // "Email", "Pwd" (ProtectPassword) and "SignedIn" = 1 into the package settings.
    void RememberAccount();
    // The item's label, signed in or out.
    void ShowSignedIn(bool signedIn);
    // Forgets the password (and the e-mail when asked), stores "SignedIn" 0 and an empty "Pwd"
    // (and "Email"), shows the signed-out label and writes SettingsPackage.xml at once.
    void SignOut(bool forgetEmail);

    AccountState& Account() { return account; }
    SignInWindow& Window() { return *window; }

    // Runs the sign-in window and answers its modal result; the default centres it and runs
    // ShowModal. Tests put a scripted run in its place.
    std::function<int32_t(SignInWindow& window)> runWindow;

private:
    QuarriosCatalog& manager;
    LabelSink showLabel;
    AccountState account;
    std::unique_ptr<SignInWindow> window;
};
