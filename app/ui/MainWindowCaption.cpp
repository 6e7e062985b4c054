// The main window's caption items (Scale down, Scale up, Tour, the account), the window scale
// they change, and the tiles' web buttons.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/ui/AccountArea.h"
#include "app/ui/QuarriosMainWindow.h"
#include "app/ui/WindowScale.h"
#include "controls/BoolBinding.h"
#include "controls/YControlAttachment.h"
#include "controls/YStyles.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "graphics/text/StmlDocument.h"
#include "graphics/text/TextPainterPtr.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "gui/YWindowSystem.h"
#include "presets/PresetExchange.h"
#include "styles/YTexturedStylesBase.h"
#include "styles/captions/CaptionControls.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

// Tour comes after the other items in the caption.
constexpr int8_t TourCaptionOrder = 20;
// The modifier bits of GetKeyModifiers.

const char16_t* const ScaleDownHelp =
    u"<name><img icon=zoomout> Scale down</name> button makes the whole window smaller.";
const char16_t* const ScaleUpHelp = u"<name><img icon=zoomin> Scale up</name> button makes the whole window larger.";
const char16_t* const TourHelp =
    u"<name>Tour</name> button walks you through the main parts of the window, one at a time.";
const char16_t* const SignInHelp =
    u"<name>Sign In</name> button signs you in to our server with the email and password of your account. "
    u"When you are signed in, it shows your email and lets you sign out.";

YControlAttachment* MakeItem(const char* id, const YTextPainterPtr& label, const char16_t* help)
{
    auto* item = new YControlAttachment(YString::FromLatin1(id), label, ItemSwitch::Plain, BoolBinding());
    item->helpText = YString(help);
    return item;
}

}  // namespace

void QuarriosMainWindow::BuildCaptionItems()
{
    scaleDownItem = MakeItem("ScaleDown", MakeTextPainter(StdIcon::ZoomOut, FitPlacement::Centered), ScaleDownHelp);
    scaleDownItem->pressEvent.Connect(this, &QuarriosMainWindow::OnScaleDown);
    AddAttachment(scaleDownItem);
    scaleUpItem = MakeItem("ScaleUp", MakeTextPainter(StdIcon::ZoomIn, FitPlacement::Centered), ScaleUpHelp);
    scaleUpItem->pressEvent.Connect(this, &QuarriosMainWindow::OnScaleUp);
    AddAttachment(scaleUpItem);
    tourItem = MakeItem("Tour", MakeTextPainter(YString(u"Tour"), TextLayout::SingleLineVCenter), TourHelp);
    tourItem->orderKey = TourCaptionOrder;
    // A text in the caption reads as enabled at full strength, as the account's does.
    tourItem->flags |= YControlAttachment::FullContentAlpha;
    tourItem->pressEvent.Connect(this, &QuarriosMainWindow::OnTourClicked);
    AddAttachment(tourItem);
    signInItem = MakeItem("SignIn", YTextPainterPtr(), SignInHelp);
    signInItem->pressEvent.Connect(this, &QuarriosMainWindow::OnSignInClicked);
    AddAttachment(signInItem);
    // The account shows its signed-out label at once, then the remembered account, if any.
    account = std::make_unique<AccountArea>(
        manager, *this, [this](bool signedIn, const YString& email) { ShowAccountLabel(signedIn, email); });
    account->RestoreRememberedAccount();
    // A preset submitted to the online exchange carries the signed-in account's e-mail.
    BindPresetExchangeAccountEmail(
        [this] { return account != nullptr && account->Account().signedIn ? account->Account().email : YString(); });
}

void QuarriosMainWindow::ShowAccountLabel(bool signedIn, const YString& email)
{
    accountSignedIn = signedIn;
    accountEmail = email;
    FitAccountLabel();
}

int32_t QuarriosMainWindow::SetAccountMarkup(const YString& markup)
{
    auto document = std::make_unique<YStmlDocument>();
    document->SetText(markup);
    signInItem->label = MakeDocumentPainter(std::move(document));
    YStyles* style = GetStyle();
    if (style == nullptr)
        return -1;
    // A laid-out control keeps the larger of its size and its minimum: the button measures its
    // new label afresh, so that a shorter one leaves no gap in the row.
    if (signInItem->button != nullptr)
        signInItem->button->StoreSize(YPoint{0, 0});
    style->CreateCaptionControls(this);
    CaptionDecoration* decoration = FindCaptionDecoration(*this);
    if (decoration == nullptr || decoration->panel == nullptr)
        return -1;
    decoration->panel->RecalcLayout();
    return decoration->panel->GetMinimalSize().x;
}

void QuarriosMainWindow::FitAccountLabel()
{
    if (signInItem == nullptr)
        return;
    const int32_t signedOut = SetAccountMarkup(AccountLabelMarkup(false, accountEmail));
    if (accountSignedIn && signedOut >= 0) {
        // The window's smallest width with the signed-out label, and the caption panel's at it.
        RecalcLayout();
        const CaptionDecoration* decoration = FindCaptionDecoration(*this);
        const int32_t frame = GetEffectiveSize().x - decoration->panel->GetSize().x;
        const int32_t room = std::max(signedOut, GetMinimalSize().x - frame);
        if (SetAccountMarkup(AccountLabelMarkup(true, accountEmail)) > room) {
            // The longest start of the e-mail that fits with "...", by halving: a shorter one fits
            // whenever a longer one does. Nothing of it when even the first character does not.
            const std::u16string email = accountEmail.ToU16String();
            const auto shortened = [&email](size_t length) {
                if (length > 0 && length < email.size() && email[length - 1] >= 0xD800 && email[length - 1] < 0xDC00)
                    --length;  // never half of a surrogate pair
                return YString(std::u16string_view(email).substr(0, length)) + YString(u"...");
            };
            size_t low = 0;
            size_t high = email.size();
            while (low < high) {
                const size_t middle = (low + high + 1) / 2;
                if (SetAccountMarkup(AccountLabelMarkup(true, shortened(middle))) <= room)
                    low = middle;
                else
                    high = middle - 1;
            }
            SetAccountMarkup(AccountLabelMarkup(true, shortened(low)));
        }
    } else if (accountSignedIn) {
        SetAccountMarkup(AccountLabelMarkup(true, accountEmail));
    }
    InvalidateLayout();
}

void QuarriosMainWindow::OnScaleDown(EventArgument&)
{
    UpdateScale(-0.1);
}

void QuarriosMainWindow::OnScaleUp(EventArgument&)
{
    // The developer's chord opens the style's configuration window; the scale stays as it is.
    if ((GetKeyModifiers(*this) & keystate::Modifiers) == keystate::Modifiers) {
        OpenStyleConfiguration();
        return;
    }
    UpdateScale(0.1);
}

void QuarriosMainWindow::OpenStyleConfiguration()
{
    auto* style = GetGuiModule() != nullptr ? dynamic_cast<YStyles*>(GetGuiModule()->GetStyle()) : nullptr;
    if (style == nullptr)
        return;
    std::unique_ptr<YControl> made(style->CreateConfigurationWindow(this));
    if (colorSettingsWindow != nullptr) {
        colorSettingsWindow->DestroyNativeWindow();
        colorSettingsWindow.reset();
    }
    colorSettingsWindow = std::move(made);
    if (colorSettingsWindow != nullptr)
        colorSettingsWindow->ShowWindow();
}

void QuarriosMainWindow::OnTourClicked(EventArgument&)
{
    StartTour(0);
}

void QuarriosMainWindow::StartTour(int32_t)
{
    if (beginTour)
        beginTour();
}

void QuarriosMainWindow::OnSignInClicked(EventArgument&)
{
    if (account)
        account->OnSignInClicked();
}

void QuarriosMainWindow::UpdateScale(double step)
{
    WindowScaleChange change;
    change.isMaximized = [this] { return IsMaximized(); };
    change.apply = [this](double scale) { ApplyWindowScale(scale); };
    change.packageSettings = &manager.packageSettings;
    change.settingsLock = &manager.settingsLock;
    // The new scale makes the caption's buttons again: the keys stay with the item whose button
    // had them, so that Enter scales again.
    YControlAttachment* focusedItem = nullptr;
    for (int32_t i = 0; i < GetControlAttachments().GetCount(); ++i)
        if (GetFocusedControl() != nullptr && GetControlAttachments()[i]->button == GetFocusedControl())
            focusedItem = GetControlAttachments()[i];
    UpdateWindowScale(windowScale, step, change);
    if (focusedItem != nullptr && focusedItem->button != nullptr)
        focusedItem->button->SetFocus();
}

namespace {

// A laid-out control keeps the larger of its size and its minimum, so after a step down the
// sizes of the larger scale would stay (tall buttons around small text): every control below
// the window that takes its size from the layout is measured afresh. The window keeps its size.
void ForgetLaidOutSizes(YControl& window)
{
    for (int32_t i = 0; i < window.GetChildren().GetCount(); ++i) {
        YControl& child = *window.GetChildren()[i];
        if (child.TestFlag(ControlFlag::SizeFromLayout))
            child.StoreSize(YPoint{0, 0});
        ForgetLaidOutSizes(child);
    }
}

}  // namespace

void QuarriosMainWindow::ApplyWindowScale(double scale)
{
    YWindows* windows = GetGuiObject();
    YWindowSystem* system = windows != nullptr ? windows->GetWindowSystem() : nullptr;
    const double base = windows != nullptr ? windows->GetBaseScale() : 1.0;
    const double monitor = system != nullptr ? system->GetWindowScale(this) : base;
    const YPoint before = GetEffectiveSize();
    // The size at scale 1 is taken again only when someone else (the user, the window manager)
    // resized the window since the last scale change: a round trip of the scale then returns to
    // the same size, whatever minimum or rounding held the window on the way.
    const double previous = appliedWindowScale > 0 ? appliedWindowScale : 1.0;
    if (unscaledSize[0] <= 0 || before != sizeAfterScale)
        unscaledSize = {before.x / previous, before.y / previous};
    appliedWindowScale = scale;
    ResetWindowState();
    ForgetLaidOutSizes(*this);
    YStyles* style = GetStyle();
    // The textured style draws at its size factor times the module scale: the factor m / b × s
    // gives the drawing scale m × s, read for the monitor's scale m.
    if (auto* textured = dynamic_cast<YTexturedStylesBase*>(style); textured != nullptr && base > 0) {
        textured->sizeFactor = monitor / base * scale;
        textured->explicitScale = monitor;
        textured->ReadDefinition(textured->ownerModule);
    }
    if (windows != nullptr && style != nullptr)
        windows->UpdateStyle(style);
    FitAccountLabel();
    // The whole window grows or shrinks with the scale; the layout keeps it at least as large as
    // its new minimum.
    StoreSize(YPoint{static_cast<int32_t>(std::clamp(std::round(unscaledSize[0] * scale), 1.0, double(INT32_MAX))),
                     static_cast<int32_t>(std::clamp(std::round(unscaledSize[1] * scale), 1.0, double(INT32_MAX)))});
    SetFlag(ControlFlag::LayoutValid, false);
    Refresh();
    sizeAfterScale = GetEffectiveSize();
    if (system == nullptr || !HasNativeWindow())
        return;
    const YPoint held = HoldWindowInWorkArea(GetPosition(), GetEffectiveSize(), system->GetWorkArea(this));
    if (held == GetPosition())
        return;
    SetPosition(held);
    MoveNativeWindowTo(held);
}

void QuarriosMainWindow::OnWebButtonClicked(ControlEventArgs& args)
{
    const PluginTileParts* parts = TileAt(TileIndexOf(static_cast<const YControl*>(args.sender)));
    if (parts != nullptr)
        YFile::ExecuteWWW(parts->webPage);
}
