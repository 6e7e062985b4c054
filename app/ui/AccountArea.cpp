#include "app/ui/AccountArea.h"

#include <algorithm>
#include <utility>

#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/QuarriosView.h"
#include "controls/YLayout.h"
#include "controls/YStyles.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "core/Upward.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "gui/WindowSystem.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"

namespace {

const YKey EmailKey("Email");
const YKey PasswordKey("Pwd");
const YKey SignedInKey("SignedIn");
constexpr int32_t FieldWidth = 260;
// Design units, as the dialogs space their rows: 8 between the last field row and the button
// row, made of the rows' own border, the layout space that the button row keeps above it (the
// style's 2) and a gap; and 8 under the button row, so that the size grip in the window's corner
// stays clear of Cancel.
constexpr int32_t RowSpacing = 8;
constexpr int32_t FieldRowBorder = 4;
constexpr int32_t ButtonRowSpace = 2;
constexpr int32_t BottomMargin = RowSpacing;

// The control's last layout moved to the index, before the layouts that follow it there: the
// layouts are arranged in their order, each in what the ones before it leave.
void MoveLastLayoutTo(YControl& control, int32_t index)
{
    PtrArray<YLayout>& layouts = control.GetLayouts();
    if (index < layouts.GetCount() - 1)
        std::rotate(layouts.data + index, layouts.data + layouts.GetCount() - 1, layouts.data + layouts.GetCount());
}

int32_t CentreAndRun(SignInWindow& window)
{
    window.InvalidateWindow();
    window.MoveToCenter();
    window.EmailField().SetFocus();
    return window.ShowModal();
}

}  // namespace

SignInWindow::SignInWindow(YControl& mainWindow, const YString& remembered)
    : YControl(GuiRootOf(&mainWindow), "SignInWindow")
{
    YControl* ownerWindow = mainWindow.TestFlag(ControlFlag::IsRoot) ? nullptr : &mainWindow;
    InitWindow(ownerWindow, YString("Sign In"));

    email =
        new YEdit(this, YString("Email"), remembered.IsEmpty() ? YString("@") : remembered, EditKeyboardButton::None);
    email->SetMinClientSize(LayoutAxis::X, FieldWidth);
    email->SetHelpText(YString("<name>Email</name> field takes the email address of your account."));
    AddLabeledControl(*this, YString("Email"), *email);
    password = new YPasswordEdit(this, YString("Password"), YString(), EditKeyboardButton::None);
    password->SetMinClientSize(LayoutAxis::X, FieldWidth);
    password->SetHelpText(YString("<name>Password</name> field takes the password of your account."));
    AddLabeledControl(*this, YString("Password"), *password);
    // The layouts from the bottom up: the margin, the button row, the gap and the fields' grid.
    AddOkCancelButtons(*this, OkCancelKey::Ok, nullptr, YTextPainterPtr(), YTextPainterPtr());
    new YAbsoluteLayout(this, 0, 0, 0, RowSpacing - FieldRowBorder - ButtonRowSpace);
    MoveLastLayoutTo(*this, 1);
    new YAbsoluteLayout(this, 0, 0, 0, BottomMargin);
    MoveLastLayoutTo(*this, 0);
    UpdateEffectiveBorder();
}

// The fields' rows keep room above and below, so that the password row keeps its distance to
// the button row and the email row to the caption; a layout border counts in pixels, so the
// room follows the window's scale here, before each layout pass measures the rows.
void SignInWindow::UpdateEffectiveBorder()
{
    YControl::UpdateEffectiveBorder();
    if (email == nullptr || password == nullptr)
        return;
    YStyles* style = GetScaledStyle();
    const int32_t border = style != nullptr ? style->ScaleY(FieldRowBorder) : FieldRowBorder;
    for (YControl* field : {static_cast<YControl*>(email), static_cast<YControl*>(password)}) {
        field->SetLayoutBorder(LayoutAxis::Y, border);
        field->GetCompanion()->SetLayoutBorder(LayoutAxis::Y, border);
    }
}

SignInWindow::~SignInWindow() = default;

bool IsAcceptableSignIn(const YString& email, const YString& password)
{
    const int32_t at = email.Find(YString("@"));
    return at > 0 && at + 1 < email.Length() && email.Find(YString("@"), at + 1) < 0 && !password.IsEmpty();
}

YString AccountLabelMarkup(bool signedIn, const YString& email)
{
    if (!signedIn)
        return FormatText(YString("<b>{0}</b>"), YString("Sign In"));
    return FormatText(YString("{0}<b> | {1}</b>"), EscapeXmlText(email), YString("Sign out"));
}

AccountArea::AccountArea(QuarriosCatalog& owner, YControl& mainWindow, LabelSink sink)
    : runWindow(CentreAndRun), manager(owner), showLabel(std::move(sink))
{
    YString remembered;
    {
        ScopedLock hold(manager.settingsLock);
        remembered = manager.packageSettings.GetAttributeText(EmailKey, YString("@"));
    }
    window = std::make_unique<SignInWindow>(mainWindow, remembered);
    ShowSignedIn(false);
}

AccountArea::~AccountArea() = default;

void AccountArea::RestoreRememberedAccount()
{
    YString stored;
    {
        ScopedLock hold(manager.settingsLock);
        const AttributeNode* signedIn = manager.packageSettings.FindAttribute(SignedInKey);
        if (signedIn == nullptr || (signedIn->value.ToInt() & 0xFF) == 0)
            return;
        stored = manager.packageSettings.GetAttributeText(PasswordKey);
    }
    const YString password = UnprotectPassword(stored);
    if (password.IsEmpty()) {
        WriteToLog(YString("The remembered password cannot be read, the user is shown signed out."));
        return;
    }
    ShowSignedIn(true);
    account.SetCredentials(window->EmailField().GetText(), password);
}

void AccountArea::OnSignInClicked()
{
    QuarriosView& view = manager.GetView();
    if (account.signedIn) {
        if (!view.ShowQuestionBox(YString("Do you really want to sign out?"), false, YString()))
            return;
        SignOut(false);
        view.ShowInformationOkBox(YString("Sign out successful!"), YString());
        return;
    }
    while (runWindow(*window) == ModalOk) {
        const YString email = window->EmailField().GetText();
        const YString password = window->PasswordField().GetText();
        if (IsAcceptableSignIn(email, password)) {
            account.SetCredentials(email, password);
            RememberAccount();
            ShowSignedIn(true);
            break;
        }
    }
    window->PasswordField().SetText(YString());
}

void AccountArea::RememberAccount()
{
    // The protection logs its own failure; the account stays signed in for the run.
    const YString stored = ProtectPassword(account.password);
    ScopedLock hold(manager.settingsLock);
    manager.packageSettings.SetAttribute(EmailKey, YVariant(account.email));
    manager.packageSettings.SetAttribute(PasswordKey, YVariant(stored));
    manager.packageSettings.SetAttribute(SignedInKey, YVariant(int32_t(1)));
}

void AccountArea::ShowSignedIn(bool signedIn)
{
    if (showLabel)
        showLabel(signedIn, window->EmailField().GetText());
}

void AccountArea::SignOut(bool forgetEmail)
{
    account.SignOut(forgetEmail);
    {
        ScopedLock hold(manager.settingsLock);
        manager.packageSettings.SetAttribute(SignedInKey, YVariant(int32_t(0)));
        manager.packageSettings.SetAttribute(PasswordKey, YVariant(YString()));
        if (forgetEmail)
            manager.packageSettings.SetAttribute(EmailKey, YVariant(YString()));
    }
    if (forgetEmail)
        window->EmailField().SetText(YString("@"));
    ShowSignedIn(false);
    manager.SaveStateFiles(1);  // a write error is logged there and otherwise ignored
}
