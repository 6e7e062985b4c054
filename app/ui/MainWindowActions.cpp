// The main window's action row and status row: the installer's version below the selection
// buttons, "INSTALL / CHANGE", "Repair installation" and "Uninstall all" at the foot of the
// plug-ins page, and the status label with the progress bar above the Close button. The buttons
// hand over to the engine's planning; the status row is written only by the tick, from what the
// download thread and the installers leave for it.

#include <optional>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/ui/QuarriosMainWindow.h"
#include "app/ui/StatusLineLabel.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YProgressBar.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YFile.h"
#include "core/YLock.h"
#include "io/ProgressState.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

// The buttons' height and the width of the two narrower ones.
constexpr int32_t ActionButtonHeight = 40;
constexpr int32_t NarrowButtonWidth = 120;
// The default choice of the Yes / No / Cancel box that makes "Yes" the green default.
constexpr int32_t YesIsDefault = 1;

const char16_t* const VersionHelp = u"<name>Quarrio version number</name> shows the version of this installer.";
const char16_t* const InstallChangeHelp =
    u"<name>Install / Change</name> installs all selected plugins.<p>If you deselect an installed plugin and click "
    u"this button, it is uninstalled. This way you can install and uninstall plugins at the same time. Note for "
    u"macOS: AU plugins need to integrate with the core audio system of macOS. Restarting the computer ensures that "
    u"all system components are properly loaded and the plugins are correctly registered with the system.";
const char16_t* const RepairHelp =
    u"<name>Repair installation</name> reinstalls (repairs) all installed plugin packages. This may be useful, e.g. "
    u"if you accidentally deleted some of the installed files, or if your computer restarted during the "
    u"installation.<p>You can repair the installation using the already downloaded installation packages (faster), "
    u"or download the packages again, which is slower, but recommended if the installation is malfunctioning. Note "
    u"that if you have selected new plugins or deselected installed ones, the repair takes this into account as "
    u"well and installs or uninstalls them accordingly. Note for macOS: AU plugins need to integrate with the core "
    u"audio system of macOS. Restarting the computer ensures that all system components are properly loaded and the "
    u"plugins are correctly registered with the system.";
const char16_t* const UninstallAllHelp =
    u"<name>Uninstall all</name> uninstalls all installed plugins.<p>If you want to uninstall just one plugin, "
    u"deselect it and use the <reference>Install / Change</reference> button instead.";

YButton* MakeActionButton(YControl* parent, YLayout& row, const char16_t* caption, const char16_t* help)
{
    auto* button = new YButton(parent, YString(), MakeTextPainter(YString(caption), TextLayout::SingleLineVCenter));
    button->SetMinClientSize(LayoutAxis::Y, ActionButtonHeight);
    button->SetLayoutBorder(YPoint{8, 8});
    button->SetHelpText(YString(help));
    row.AddControl(button);
    return button;
}

bool AnyPluginInstalled(const Quarrios& manager)
{
    for (const auto& record : manager.pluginRecords)
        if (record->Installed)
            return true;
    return false;
}

// Whether the repair downloads the packages again; none when it is not to run. The refusals
// and questions open over the window.
std::optional<bool> AskHowToRepair(QuarriosMainWindow& window)
{
    if (!AnyPluginInstalled(window.manager)) {
        window.ShowErrorBox(YString(u"No plugins are installed; there is nothing to repair in this installation!"),
                            YString());
        return std::nullopt;
    }
    const bool offline = offlineMode.load();
    if (YFile::FolderExists(JoinPath(UserDataFolder, PackageFolderRecord))) {
        // Without the servers the packages can only come from the cache.
        if (offline)
            return false;
        const int32_t answer =
            ShowYesNoCancelBox(window,
                               MakeTextPainter(YString(u"Do you want to re-download all the installation packages?"),
                                               TextLayout::SingleLineVCenter),
                               YesIsDefault, YString());
        if (answer == ModalYes)
            return true;
        if (answer == ModalNo)
            return false;
        return std::nullopt;
    }
    if (offline) {
        window.ShowErrorBox(
            YString(u"No installation packages were found, please load the offline installation data again!"),
            YString());
        return std::nullopt;
    }
    if (!window.ShowQuestionBox(YString(u"No installation packages were found. All packages must be re-downloaded. "
                                        u"Do you want to continue with the repair?"),
                                true, YString()))
        return std::nullopt;
    return true;
}

}  // namespace

void QuarriosMainWindow::BuildActionRow()
{
    installerVersionLabel =
        new YLabel(bundles, YString(),
                   MakeTextPainter(YString(u"Installer v") + ApplicationVersionText, TextLayout::SingleLineVCenter),
                   LabelWidth::Stretch);
    installerVersionLabel->ContentHandle().Edit().alignment = 0;
    installerVersionLabel->SetFont(StyleFont::Normal);
    installerVersionLabel->SetLayoutRatio(LayoutAxis::X, 100);
    installerVersionLabel->SetHelpText(YString(VersionHelp));
    (new YSideLayout(bundles, SideTop))->AddControl(installerVersionLabel);

    auto* row = new YSideLayout(pluginsPage, SideBottom);
    YButton* installChange = MakeActionButton(pluginsPage, *row, u"INSTALL / CHANGE", InstallChangeHelp);
    installChange->SetFont(StyleFont::Large2);
    installChange->SetLayoutRatio(LayoutAxis::X, 100);
    installChange->ClickEvent.Connect(this, &QuarriosMainWindow::OnInstallChange);
    YButton* repair = MakeActionButton(pluginsPage, *row, u"Repair installation", RepairHelp);
    repair->SetMinClientSize(LayoutAxis::X, NarrowButtonWidth);
    repair->SetLayoutRatio(LayoutAxis::X, 0);
    repair->ClickEvent.Connect(this, &QuarriosMainWindow::OnRepair);
    YButton* uninstallAll = MakeActionButton(pluginsPage, *row, u"Uninstall all", UninstallAllHelp);
    uninstallAll->SetMinClientSize(LayoutAxis::X, NarrowButtonWidth);
    uninstallAll->SetLayoutRatio(LayoutAxis::X, 0);
    uninstallAll->ClickEvent.Connect(this, &QuarriosMainWindow::OnUninstallAll);
    installChangeButton = installChange;
    repairButton = repair;
    uninstallAllButton = uninstallAll;
    NameControl(u"installChangeButton", installChange);
    NameControl(u"repairButton", repair);
    NameControl(u"uninstallAllButton", uninstallAll);

    // Made after the Close button's layout, so the row stands above it.
    auto* statusPanel = new YPanel(this, YString(), PanelFrame::Shown);
    (new YSideLayout(this, SideBottom))->AddControl(statusPanel);
    const YString waiting(u"Waiting...");
    statusLabel = new StatusLineLabel(statusPanel, MakeTextPainter(waiting, TextLayout::SingleLineVCenter));
    {
        // The tick shows the shared status text: until the download thread has something to say,
        // that is the row's own first text, not an empty one written over it.
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        if (progress.StatusText.IsEmpty())
            progress.StatusText = waiting;
    }
    statusLabel->SetLayoutRatio(LayoutAxis::X, 100);
    (new YSideLayout(statusPanel, SideTop))->AddControl(statusLabel);
    progressBar = new YProgressBar(statusPanel, YString(), 0.0, 1.0);
    // Until the download thread asks for it.
    progressBar->SetEnabled(false);
    (new YSideLayout(statusPanel, SideTop))->AddControl(progressBar);
}

void QuarriosMainWindow::OnInstallChange(ControlEventArgs&)
{
    manager.InstallChange(InstallChangeRequest{});
}

void QuarriosMainWindow::OnRepair(ControlEventArgs&)
{
    const std::optional<bool> redownload = AskHowToRepair(*this);
    if (redownload)
        manager.InstallChange(InstallChangeRequest{.repair = true, .redownload = *redownload});
}

void QuarriosMainWindow::OnUninstallAll(ControlEventArgs&)
{
    manager.UninstallAll();
}
