// The main window's guided tour: its twelve steps over the window's fields and its start.

#include <memory>

#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/ui/MainWindowControls.h"
#include "app/ui/QuarriosMainWindow.h"
#include "app/ui/TourTargets.h"
#include "controls/lists/YTabSet.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YProgressBar.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "text/YElement.h"
#include "windows/tour/YTour.h"

namespace {

// Adjacent u"" literals are joined by the language before the call, so a text spread over several
// source lines arrives here as one string. The YString result is also what lets the steps join
// pieces with +, which two raw literals cannot do.
YString Text(const char16_t* text)
{
    return YString(text);
}

}  // namespace

// Fills an empty tour; nothing is shown until BeginTour calls Start. The order of the calls is the
// order of the steps and gives their indexes from 0: "Welcome" is 0, "Plugin formats" 6, "Size,
// help & tour" 11. Inserting or moving a step shifts the later indexes, and the tests check both
// the titles and the position of "Plugin formats".
void QuarriosMainWindow::BuildTourSteps(YTour& steps)
{
    const YString product = EditionProductName;
    // Adds the step at once and returns a builder for it, so the chained calls below only attach
    // tabs, scrolling and targets to a step already in the tour. A call without a chain, like the
    // first, is a complete step.
    auto step = [&steps](const YString& title, const YString& text) {
        return TourStepBuilder(*steps.AddStep(title, text));
    };
    // These cells and the targets below take the address of the window's pointer member, not the
    // control it points to. A control that was not created is therefore never dereferenced while
    // the steps are built.
    const TourCell<YTabSet> tabs(&tabSet);
    const TourCell<ScrollerContainer> settings(&settingsPage);

    // {0} is replaced by the product name, so the title follows the edition. With no target this
    // step depends on no control and is shown in every window.
    step(FormatText(Text(u"Welcome to {0}"), product),
         product + Text(u" installs, updates and uninstalls the plugins and addons of Corvanta on this computer.<p>"
                        u"This short tour shows its main parts, one at a time. <name>Skip</name> ends it at any "
                        u"time, <name>Tour</name> in the caption starts it again."));
    // Caption buttons are found by name, not through a window member. Without a caption panel this
    // step is still in the list but is skipped when walking: 12 steps exist, 10 are shown.
    step(Text(u"Sign in"), Text(u"<name>Sign In</name> signs you in to your account with its email and password. "
                                u"Once you are signed in, it shows your email and signs you out."))
        .AddCaptionTarget(Text(u"SignIn"));
    step(Text(u"Plugins"),
         Text(u"Every plugin has a tile. Click it to select or deselect it for installation. The tile also shows "
              u"whether the plugin is installed, and in which version. <img icon=www> opens its web page. "
              u"Right-click a tile to install an older version of the plugin, or to reinstall it."))
        .ShowTab(tabs, &pluginsTab)
        .AddTarget(&tileGrid);
    step(Text(u"Search"), Text(u"<name>Search</name> shows only the plugins whose names contain the text, "
                               u"<name>Clear</name> shows all of them again."))
        .ShowTab(tabs, &pluginsTab)
        .AddTarget(&searchLabel)
        .AddTarget(&searchEdit)
        .AddTarget(&clearSearchButton);
    step(Text(u"Selection"),
         Text(u"The panel counts the selected plugins and selects many at once: <name>Select all</name>, "
              u"<name>Select none</name>, <name>Select free</name> for the free plugins."))
        .ShowTab(tabs, &pluginsTab)
        .AddTarget(&bundlesPanel);
    step(Text(u"Install / Change"),
         Text(u"<name>Install / Change</name> applies your selection: it installs the selected plugins and "
              u"uninstalls the installed ones you have deselected, both in one go. <name>Repair installation</name> "
              u"installs again what is installed, <name>Uninstall all</name> removes everything."))
        .ShowTab(tabs, &pluginsTab)
        .AddTarget(&installChangeButton)
        .AddTarget(&repairButton)
        .AddTarget(&uninstallAllButton);
    // The first step on the settings tab. Going from step 5 to 6 changes the selected tab from 0
    // to 1, a change that is undone when the tour ends or is deleted.
    step(Text(u"Plugin formats"),
         Text(u"The folder is where the 64-bit VST plugins go. The checkboxes choose the plugin formats to install, "
              u"your host needs only one of them. A change takes effect with the next "
              u"<name>Install / Change</name>."))
        .ShowTab(tabs, &settingsTab)
        .ScrollTo(settings, &vstCheck)
        .AddTarget(&vstFolderSelector)
        .AddTarget(&vstCheck)
        .AddTarget(&vst3Check)
        .AddTarget(&aaxCheck);
    step(Text(u"Updates"),
         Text(u"<name>Auto plugin updates</name> installs plugin updates without asking, <name>Auto installer "
              u"updates</name> does the same for this installer. <name>Auto clear packages</name> deletes "
              u"installation packages that are not needed anymore."))
        .ShowTab(tabs, &settingsTab)
        .ScrollTo(settings, &autoPkgUpdateCheck)
        .AddTarget(&autoPkgUpdateCheck)
        .AddTarget(&autoSelfUpdateCheck)
        .AddTarget(&autoClearPkgsCheck);
    step(Text(u"Application"),
         Text(u"<name>GPU acceleration</name> draws this window using the graphics card, turn it off if the window "
              u"is not drawn properly. The clear buttons free disk space by deleting the downloaded installation "
              u"files, which then have to be downloaded again when needed."))
        .ShowTab(tabs, &settingsTab)
        .ScrollTo(settings, &clearPackagesButton)
        .AddTarget(&gpuCheck)
        .AddTarget(&clearPackagesButton);
    // The same panel is expanded, scrolled to and marked, as its controls are explained together.
    step(Text(u"Offline installation"),
         Text(u"For a computer without internet: <name>Download offline installation data</name> prepares a "
              u"folder with everything needed, copy it there and use <name>Load offline installation data</name>, "
              u"which works in the offline mode. The check boxes add the installers and the older plugin versions "
              u"to the data, <name>Plugins</name> chooses the plugins to include."))
        .ShowTab(tabs, &settingsTab)
        .Expand(&offlinePanel)
        .ScrollTo(settings, &offlinePanel)
        .AddTarget(&offlinePanel);
    // Shows no tab of its own, since its targets are the status row and the close button. The
    // product name is joined in mid-sentence, so the space after "ends" must stay.
    step(Text(u"Progress & close"), Text(u"The bar shows what is being downloaded and installed. <name>Close</name> "
                                         u"ends ") +
                                        product +
                                        Text(u" and stops what is in progress, addon downloads continue the next "
                                             u"time."))
        .AddTarget(&statusLabel)
        .AddTarget(&progressBar)
        .AddTarget(&closeButton);
    step(Text(u"Size, help & tour"),
         Text(u"<img icon=zoomout> and <img icon=zoomin> make the whole window smaller or larger. Every control "
              u"explains itself: point at it and press <name>F1</name>, or click <img icon=help>. <name>Tour</name> "
              u"starts this tour again any time."))
        .AddCaptionTarget(Text(u"ScaleDown"))
        .AddCaptionTarget(Text(u"ScaleUp"))
        .AddCaptionTarget(Text(u"Tour"))
        .AddCaptionTarget(Text(u"Help"));
}

void QuarriosMainWindow::BeginTour()
{
    // Cleared before any return, so a start that is refused or fails does not remain pending.
    tourPending = false;
    // A running tour ends with its deletion (its changes undone) before the new one starts.
    tour.reset();
    // Refused while a self-update is pending or the tabs do not exist. TourVersion is then left as
    // it was, so the tour does not count as shown.
    if (!manager.upToDate || tabsControl == nullptr)
        return;
    // If the constructor throws, the assignment never happens and tour stays null from the reset
    // above, hence the return before it is used.
    try {
        tour = std::make_unique<YTour>(*this);
    } catch (const YException& e) {
        ShowErrorBox(e.message, YString());
        return;
    }
    try {
        BuildTourSteps(*tour);
        {
            // The inner block releases the settings lock before Start runs, so the tour never
            // starts with it held.
            ScopedLock hold(manager.settingsLock);
            // Stored after the steps are built and before Start: a failure while building leaves
            // the old value, a failure in Start still counts as shown.
            manager.packageSettings.SetAttribute(YKey("TourVersion"), YVariant(int32_t(1)));
        }
        tour->Start(0);
    } catch (const YException& e) {
        // The tour stays; the window stays usable.
        ShowErrorBox(e.message, YString());
    }
}
