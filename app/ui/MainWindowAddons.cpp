// Add-ons from the computer: the panel "SimpleView" with its two buttons, the check of the two
// content folders that add-ons need, and the file choice whose files the download thread
// installs one a step. The window builds the panel hidden and never shows it.

#include <memory>

#include "app/engine/Quarrios.h"
#include "app/engine/SampleRoot.h"
#include "app/ui/QuarriosMainWindow.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/YListBox.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YPanel.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YLock.h"
#include "graphics/text/StmlDocument.h"
#include "windows/browser/YFileListBox.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

// The panel's buttons: their height and placement ("center,center").
constexpr int32_t AddonButtonHeight = 200;
constexpr uint8_t PlaceCentred = 0;

}  // namespace

void QuarriosMainWindow::BuildSimpleView(bool visible)
{
    simpleView = new YPanel(viewHost, YString(u"SimpleView"), PanelFrame::None);
    auto* column = new YStackLayout(simpleView, StackVertical);
    const struct {
        const char16_t* id;
        const char16_t* caption;
    } buttons[] = {
        {u"Install YVL", u"1. Install YVellora player"},
        {u"Install3rdPartyAddons", u"2. Install manually/3rd party addons from your computer"},
    };
    for (const auto& b : buttons) {
        auto* button =
            new YButton(simpleView, YString(b.id), MakeTextPainter(YString(b.caption), TextLayout::SingleLineVCenter));
        button->SetFont(StyleFont::Large3);
        button->SetMinClientSize(LayoutAxis::Y, AddonButtonHeight);
        button->SetLayoutRatio(LayoutAxis::Y, 100);
        button->SetLayoutPlacement(PlaceCentred);
        button->ClickEvent.Connect(this, &QuarriosMainWindow::InstallAddonFiles);
        column->AddControl(button);
    }
    simpleView->SetVisible(visible);
}

bool QuarriosMainWindow::CheckContentPaths()
{
    const YString& factory = manager.factoryPath;
    const YString sampleRoot = GetSampleRoot().Get();
    if (factory.IsEmpty()) {
        Invalidate();
        ShowErrorBox(
            YString(u"Please specify the YKestrum factory path first. Even if you are not using YKestrum, some "
                    u"of our plugins still require its resources."),
            YString());
        return false;
    }
    if (sampleRoot.IsEmpty()) {
        Invalidate();
        ShowErrorBox(YString(u"Please specify the YVellora sample path first. Even if you are not using YVellora, some "
                             u"of our plugins still require its resources."),
                     YString());
        return false;
    }
    if (factory == sampleRoot) {
        Invalidate();
        auto message = std::make_unique<YStmlDocument>();
        message->SetText(YString(u"Please make sure the <cgreen>YVellora sample path</cgreen> and <cgreen>YKestrum "
                                 u"factory path</cgreen> are different. Keeping them identical could make things "
                                 u"very messy and chaotic."));
        ::ShowErrorBox(*this, MakeDocumentPainter(std::move(message)), YString());
        return false;
    }
    return true;
}

void QuarriosMainWindow::InstallAddonFiles(ControlEventArgs&)
{
    try {
        if (!CheckContentPaths())
            return;
        NamedStringLists kinds;
        kinds.Add(YString(), YString(u"yproduct;ykestrumpack"));
        YFileWindow window(*this, YString(u"Install addons"), FileWindowMode::Open, YString(u"Install addon(s)"),
                           &kinds, YString(), YFileSelector::StandardFlags);
        window.selector->GetFileList()->listBoxFlags |= YListBox::MultiSelect;
        if (window.ShowModal() != ModalOk)
            return;
        // The selected files in list order, else the file under the cursor.
        ScopedLock hold(manager.queueLock);
        window.selector->GetSelectedFiles(manager.addonFileQueue);
    } catch (const YException& e) {
        ShowErrorBox(e.message, YString());
    }
}
