// The main window's settings tab: the "Settings" page after the plug-ins page with the settings
// and offline panels, the services they take from the window, and the view's calls that their
// controls answer.

#include <memory>

#include "app/engine/Quarrios.h"
#include "app/ui/MainWindowControls.h"
#include "app/ui/OfflinePanel.h"
#include "app/ui/QuarriosMainWindow.h"
#include "app/ui/SettingsPage.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/lists/YTabSet.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YPanel.h"
#include "graphics/text/StmlDocument.h"
#include "windows/browser/DirectoryWindow.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

// Links the settings page to the rest of the window in both directions. BuildSettingsTab hands one
// set of callbacks to both panels, through which they reach the window. The view's calls come back
// the other way and are passed on to whichever panel exists. The callbacks hold the window by
// reference, so none may run after it is destroyed.
SettingsPageServices ServicesOf(QuarriosMainWindow& window)
{
    SettingsPageServices services;
    services.chooseFolder = ChooseFolder;
    // The label group is looked up when a row is added, not when the callback is made, so it must
    // exist by the first call.
    services.addRow = [&window](YControl& panel, const YTextPainterPtr& label, YControl& control) {
        AddLabelledRow(panel, label, control, *window.settingsLabelGroup);
    };
    services.canClose = [&window] { return window.CanClose(); };
    // The painter takes over the parsed document. Yes is the default button, and the box stays
    // open when it loses activation.
    services.askStyledQuestion = [&window](const YString& markup) {
        auto document = std::make_unique<YStmlDocument>();
        document->SetText(markup);
        return ShowQuestionBox(window, MakeDocumentPainter(std::move(document)), BoxDefault::Yes, YString(),
                               CloseWhenInactive::No);
    };
    return services;
}

}  // namespace

void QuarriosMainWindow::BuildSettingsTab()
{
    settingsPage = CreateSettingsScroller(tabsControl->pages);
    tabsControl->pagesLayout->AddControl(settingsPage);
    settingsTab = tabSet->AddTab(MakeTextPainter(YString(u"Settings"), TextLayout::SingleLineCentered), settingsPage);

    // Must come before the panels are created: addRow dereferences this group, and one group
    // serves both panels.
    settingsLabelGroup = std::make_unique<LabelGroup>();
    const SettingsPageServices services = ServicesOf(*this);
    settings = std::make_unique<SettingsPage>(manager, *settingsPage, services);
    offline = std::make_unique<OfflinePanel>(manager, *settingsPage, services);

    // Copied once: if a panel later changed its own member, the window's copy would not follow.
    vstFolderSelector = settings->vstFolderSelector;
    vstCheck = settings->vstCheck;
    vst3Check = settings->vst3Check;
    aaxCheck = settings->aaxCheck;
    autoPkgUpdateCheck = settings->autoPkgUpdateCheck;
    autoSelfUpdateCheck = settings->autoSelfUpdateCheck;
    autoClearPkgsCheck = settings->autoClearPkgsCheck;
    gpuCheck = settings->gpuCheck;
    clearPackagesButton = settings->clearPackagesButton;
    offlinePanel = offline->offlinePanel;
}

void QuarriosMainWindow::ShowFolderInField(PluginFolderKind kind, const YString& folder)
{
    // A call before the tab is built is dropped, not remembered.
    if (settings)
        settings->ShowFolderInField(kind, folder);
}

// FindOption returns whether the box exists and puts its state in checked. An unticked box found
// in the settings panel therefore gives true with checked false, and the answer is false without
// asking further.
bool QuarriosMainWindow::IsOptionChecked(const YString& checkBoxName)
{
    bool checked = false;
    if (settings && settings->FindOption(checkBoxName, checked))
        return checked;
    if (offline && offline->FindOption(checkBoxName, checked))
        return checked;
    // No check box of that text here: the stored settings answer, as for a run without a window.
    if (manager.silentOptions)
        return manager.silentOptions(checkBoxName);
    return QuarriosView::IsOptionChecked(checkBoxName);
}

// Does not stop at the first match: each named control that matches, ignoring case, is set, and
// then both panels are told as well.
void QuarriosMainWindow::EnableControl(const YString& controlName, bool enabled)
{
    for (const auto& [name, control] : namedControls)
        if (name.EqualsNoCase(controlName))
            control->SetEnabled(enabled);
    if (settings)
        settings->EnableControl(controlName, enabled);
    if (offline)
        offline->EnableControl(controlName, enabled);
}

void QuarriosMainWindow::SetOfflineButtonCaption(const YString& caption)
{
    if (offline)
        offline->SetOfflineButtonCaption(caption);
}
