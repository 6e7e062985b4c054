#include "app/ui/QuarriosMainWindow.h"

#include <algorithm>
#include <memory>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/startup/QuarrioModule.h"
#include "app/startup/StartupReset.h"
#include "app/ui/AccountArea.h"
#include "app/ui/MainWindowControls.h"
#include "app/ui/OfflinePanel.h"
#include "app/ui/SettingsPage.h"
#include "app/ui/WindowScale.h"
#include "windows/tour/YTour.h"
#include "controls/lists/YTabSet.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YProgressBar.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YEvent.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "core/YModule.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/text/StmlDocument.h"
#include "graphics/text/TextPainterPtr.h"
#include "gui/GuiSettings.h"
#include "gui/WindowSystem.h"
#include "presets/PresetExchange.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"
#include "windows/dialogs/MessageBoxes.h"

const char16_t* const MainWindowTitle = u"Download & Install plugins and addons for {0} plugins";

namespace {

const char16_t* const BrandName = u"Corvanta";
// How long after the window is built the first-time tour becomes due (ms).
constexpr int64_t FirstTourDelay = 1500;

const char16_t* const WindowHelpText =
    u"<name>Quarrio</name> downloads, installs, updates and removes the plugins and addons of Corvanta. "
    u"Select the plugins to install on the <reference>Plugins</reference> page and press "
    u"<reference>Install / Change</reference>; the <reference>Settings</reference> page holds the plugin "
    u"folders, the formats and the offline installation data.";

// A box's plain message or button face: one line, as it stands.
YTextPainterPtr Message(const YString& text)
{
    return MakeTextPainter(text, TextLayout::SingleLineVCenter);
}

// A box's message written in styled-text mark-up, shown as a styled document.
YTextPainterPtr StyledMessage(const YString& markup)
{
    auto document = std::make_unique<YStmlDocument>();
    document->SetText(markup);
    return MakeDocumentPainter(std::move(document));
}

// The three-button box over the parent with the message given and plain button faces.
int32_t ShowChoiceBoxOver(YControl& parent, const YTextPainterPtr& message, const YString& button1,
                          const YString& button2, const YString& button3, int32_t recommendedButton,
                          const YString& title)
{
    return ::ShowChoiceBox(parent, message, Message(button1), Message(button2), Message(button3), recommendedButton,
                           title);
}

}  // namespace

QuarriosMainWindow::QuarriosMainWindow(YControl* root, Quarrios& owner)
    : YControl(root, YString(u"Quarrios")), manager(owner)
{
    InitWindow(nullptr, FormatText(YString(MainWindowTitle), YString(BrandName)));
    SetHelpText(YString(WindowHelpText));
    beginTour = [this] { BeginTour(); };
}

QuarriosMainWindow::~QuarriosMainWindow()
{
    // The tour goes first: it undoes its changes on controls that still exist.
    tour.reset();
    // The style's window opened over this one goes before it.
    colorSettingsWindow.reset();
    // The exchange must not ask an account that is gone.
    if (account != nullptr)
        BindPresetExchangeAccountEmail(nullptr);
    // The manager outlives the window: it must not reach a window that is gone.
    if (&manager.GetView() == this)
        manager.BindView(nullptr);
}

// --- YControl and YTimer ---------------------------------------------------------------------------

int32_t QuarriosMainWindow::GetTourIndex()
{
    return manager.upToDate ? 0 : -1;
}

void QuarriosMainWindow::OnTick()
{
    try {
        OnTimer();
    } catch (const YException& e) {
        // A lock that could not be taken ends this tick only; the next one tries again.
        WriteToLog(YString(u"Main window tick failed: ") + e.message);
    }
}

bool QuarriosMainWindow::QueryClose()
{
    return CanClose();
}

void QuarriosMainWindow::OnTimer()
{
    manager.OnTimer();
    {
        DeferredLayout once;
        for (const int32_t index : TakePendingRefreshes())
            RefreshPluginTile(index);
    }
    // A change of the status row that came too soon after its last repaint shows once it is due,
    // also while an installation leaves the row to the installers.
    RepaintOwedCaption(statusLabel, statusPace);
    if (progressBar != nullptr)
        progressBar->RepaintIfOwed();
    TourTick();
    // A close that waited for the run's report: the report has been shown and answered.
    if (closeOnceSettled && !IsBoxOpen() && manager.finishReportPending.load() == 0 &&
        manager.failureReportPending.load() == 0) {
        closeOnceSettled = false;
        Dismiss();
        return;
    }
    // At rest the tick sleeps until a writer wakes it instead of polling values that stay the
    // same ten times a second.
    if (TickMayIdle())
        Idle();
}

bool QuarriosMainWindow::TickMayIdle()
{
    if (!manager.TickMayIdle() || tourPending || statusPace.owed ||
        (progressBar != nullptr && progressBar->IsRepaintOwed()))
        return false;
    ScopedLock hold(pendingLock);
    return pendingRefreshes.empty();
}

void QuarriosMainWindow::TourTick()
{
    try {
        if (!tourPending || manager.clock.NowMilliseconds() < tourDueTime)
            return;
        if (!HasNativeWindow() || !IsNativeWindowVisible() || FindActiveDialog() != nullptr)
            return;
        if (manager.pluginJobMode.load() != 0 || manager.offlineDataMode.load() != 0)
            return;
        tourPending = false;
        int64_t version = 0;
        {
            ScopedLock hold(manager.settingsLock);
            if (const AttributeNode* stored = manager.packageSettings.FindAttribute(YKey("TourVersion")))
                version = stored->value.ToInt64();
        }
        if (version <= 0 && beginTour)
            beginTour();
    } catch (const YException&) {
        // The tour is a courtesy: a failed start leaves the window as it is.
    }
}

bool QuarriosMainWindow::CanClose()
{
    if (manager.packageWorkBusy.load() != 0 || manager.addonWorkBusy.load() != 0) {
        // The work is not cancelled: the teardown stops the download thread and waits for it.
        if (!ShowQuestionBox(
                YString(u"An (un)installation is in progress. Exiting now may result in an inconsistent data state. "
                        u"Please wait a few seconds until the current process is finished, and then you can close "
                        u"the application. Are you sure you want to exit now?"),
                false, YString()))
            return false;
        return !CloseOnceSettled();
    }
    if (manager.pluginJobMode.load() == 0 && manager.offlineDataMode.load() == 0)
        return true;
    const YString question =
        manager.pluginJobMode.load() != 0
            ? YString(u"Plugin (un)installation is in progress. Do you really want to cancel the whole "
                      u"(un)installaion process? ")
            : YString(u"Download of offline installation data is in progress. Do you really want to cancel this "
                      u"whole process? ");
    if (!ShowQuestionBox(question, false, YString()))
        return false;
    if (CloseOnceSettled())
        return false;
    ScopedLock hold(manager.itemsLock);
    CancelEveryRequest(manager);
    return true;
}

bool QuarriosMainWindow::CloseOnceSettled()
{
    // The work may have ended while the question was open: then nothing is left to cancel, as
    // for an idle window, but the report that waited for the answer settles the run first; the
    // tick closes the window after it.
    const uint8_t job = manager.pluginJobMode.load();
    // An update whose report queues the installation that follows it has not ended.
    const bool reportWaits =
        manager.failureReportPending.load() != 0 || (manager.finishReportPending.load() != 0 && job != 4);
    if (manager.offlineDataMode.load() != 0 || !reportWaits)
        return false;
    closeOnceSettled = true;
    return true;
}

// --- QuarriosView: the window --------------------------------------------------------------------

void QuarriosMainWindow::BuildCaption()
{
    SetCaptionType(CaptionKind::Large);
    try {
        LoadImageFile(windowIcon, JoinPath(UserDataFolder, YString(u"ico.tga")));
        windowIcon.Resize(44, 44, 1);
    } catch (const YException&) {
        // A missing or damaged icon leaves the caption without one.
        windowIcon = YBitmap();
    }
    auto caption = std::make_unique<YStmlDocument>();
    if (windowIcon.width > 0 && windowIcon.height > 0)
        caption->AddImage(0, &windowIcon, nullptr);
    caption->SetText(FormatCaptionMarkup(EditionProductName, offlineMode.load()));
    SetCaptionPainter(MakeDocumentPainter(std::move(caption)));
    BuildCaptionItems();
}

void QuarriosMainWindow::BuildWindow()
{
    BuildCaption();
    BuildBody();
    BuildSearchBar();
    BuildSelectionColumn();
    BuildActionRow();
    BuildSettingsTab();
    // The remembered account's label, now that the window's content gives the caption its room.
    FitAccountLabel();
    Start(100);
    UpdateSelectedCount();
    windowScale = ReadWindowScale(manager.packageSettings);
    if (StartAppliesWindowScale(windowScale, SilentRun.load()))
        UpdateScale(0.0);
    tourPending = !SilentRun.load() && !LaunchedFromPlugin.load() && DocumentationMode.load() == 0;
    tourDueTime = manager.clock.NowMilliseconds() + FirstTourDelay;
}

int32_t QuarriosMainWindow::ShowModal()
{
    return YControl::ShowModal();
}

void QuarriosMainWindow::Dismiss(int32_t result)
{
    if (result == ModalCancel) {
        YControl::Dismiss();
        return;
    }
    EndModal(result);
}

void QuarriosMainWindow::Invalidate()
{
    YControl::Invalidate();
}

void QuarriosMainWindow::Refresh()
{
    YControl::Refresh();
}

void QuarriosMainWindow::SelectTab(int32_t index)
{
    if (tabSet != nullptr)
        tabSet->SetSelection(YValueBinding<int32_t>(index), true);
}

// --- QuarriosView: tiles ----------------------------------------------------------------------------

void QuarriosMainWindow::RefreshTile(PluginRecord* record)
{
    const int32_t index = IndexOf(record);
    if (index < 0)
        return;
    if (manager.IsGuiThread()) {
        RefreshPluginTile(index);
        return;
    }
    {
        ScopedLock hold(pendingLock);
        if (std::find(pendingRefreshes.begin(), pendingRefreshes.end(), index) == pendingRefreshes.end())
            pendingRefreshes.push_back(index);
    }
    NotifyEventWorkWaiting();  // the tick, which may idle, refreshes the tile at once
}

std::vector<int32_t> QuarriosMainWindow::TakePendingRefreshes()
{
    ScopedLock hold(pendingLock);
    std::vector<int32_t> taken;
    taken.swap(pendingRefreshes);
    return taken;
}

bool QuarriosMainWindow::HasTile(PluginRecord* record)
{
    return TileAt(IndexOf(record)) != nullptr;
}

bool QuarriosMainWindow::IsTileSelected(PluginRecord* record)
{
    const PluginTileParts* parts = TileAt(IndexOf(record));
    return parts != nullptr && parts->tile->On;
}

void QuarriosMainWindow::SetTileSelected(PluginRecord* record, bool selected)
{
    ShowTileLook(IndexOf(record), selected);
}

bool QuarriosMainWindow::IsTileSelectable(PluginRecord* record)
{
    const PluginTileParts* parts = TileAt(IndexOf(record));
    return parts != nullptr && parts->tile->TestFlag(ControlFlag::ShowsPressedState);
}

void QuarriosMainWindow::SetTileSelectable(PluginRecord* record, bool selectable)
{
    for (const PluginTileParts* parts : TilesOf(IndexOf(record)))
        parts->tile->SetFlag(ControlFlag::ShowsPressedState, selectable);
}

void QuarriosMainWindow::ShowTileUnselected(PluginRecord* record)
{
    ShowTileLook(IndexOf(record), false);
}

void QuarriosMainWindow::ClickTile(PluginRecord* record)
{
    if (TileAt(IndexOf(record)) != nullptr)
        OnTileToggled();
}

// --- QuarriosView: boxes ---------------------------------------------------------------------------

bool QuarriosMainWindow::IsBoxOpen()
{
    return openBoxes > 0;
}

void QuarriosMainWindow::ShowErrorBox(const YString& content, const YString& title)
{
    OpenBox open(openBoxes);
    ::ShowErrorBox(*this, Message(content), title);
}

void QuarriosMainWindow::ShowInformationBox(const YString& content, const YString& title)
{
    OpenBox open(openBoxes);
    ::ShowInformationBox(*this, Message(content), title);
}

void QuarriosMainWindow::ShowInformationOkBox(const YString& content, const YString& title)
{
    OpenBox open(openBoxes);
    ::ShowInformationOkBox(*this, Message(content), title);
}

bool QuarriosMainWindow::ShowQuestionBox(const YString& content, bool defaultAnswer, const YString& title)
{
    OpenBox open(openBoxes);
    return ::ShowQuestionBox(*this, Message(content), defaultAnswer ? BoxDefault::Yes : BoxDefault::No, title,
                             CloseWhenInactive::No);
}

int32_t QuarriosMainWindow::ShowChoiceBox(const YString& content, const YString& button1, const YString& button2,
                                          const YString& button3, int32_t recommendedButton, const YString& title,
                                          int32_t)
{
    OpenBox open(openBoxes);
    return ShowChoiceBoxOver(*this, Message(content), button1, button2, button3, recommendedButton, title);
}

void QuarriosMainWindow::ShowStyledErrorBox(const YString& markup, const YString& title)
{
    OpenBox open(openBoxes);
    ::ShowErrorBox(*this, StyledMessage(markup), title);
}

void QuarriosMainWindow::ShowStyledInformationBox(const YString& markup, const YString& title)
{
    OpenBox open(openBoxes);
    ::ShowInformationBox(*this, StyledMessage(markup), title);
}

void QuarriosMainWindow::ShowStyledInformationOkBox(const YString& markup, const YString& title)
{
    OpenBox open(openBoxes);
    ::ShowInformationOkBox(*this, StyledMessage(markup), title);
}

int32_t QuarriosMainWindow::ShowStyledChoiceBox(const YString& markup, const YString& button1, const YString& button2,
                                                const YString& button3, int32_t recommendedButton, const YString& title,
                                                int32_t)
{
    OpenBox open(openBoxes);
    return ShowChoiceBoxOver(*this, StyledMessage(markup), button1, button2, button3, recommendedButton, title);
}

YString FormatCaptionMarkup(const YString& productName, bool offline)
{
    return YString(u"<tr height=100%><td valign=center width=24><img number=0><td valign=fill>") +
           EscapeXmlText(productName) + (offline ? YString(u" - OFFLINE MODE") : YString());
}

// --- the binding -----------------------------------------------------------------------------------

void BindMainWindow()
{
    BindManagerViewFactory([](Quarrios& manager) -> std::unique_ptr<QuarriosView> {
        if (SilentRun.load())
            return nullptr;
        // The window belongs to the GUI of the module that runs the program.
        auto* module = dynamic_cast<YWindowsModule*>(FindModuleInstance(YString()));
        GuiControl* root = module != nullptr ? module->rootControl : nullptr;
        if (root == nullptr || root->GetControl() == nullptr)
            return nullptr;
        return std::make_unique<QuarriosMainWindow>(root->GetControl(), manager);
    });
}
