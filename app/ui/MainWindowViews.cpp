// The main window's standard windows for the manager: the help-style notice, the directory
// window, the progress window, the offline plug-in selection, and the status row's text and bar.

#include <memory>

#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/startup/PluginsSelection.h"
#include "app/ui/QuarriosMainWindow.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YProgressBar.h"
#include "graphics/text/StmlDocument.h"
#include "windows/browser/DirectoryWindow.h"
#include "windows/dialogs/HelpWindows.h"
#include "windows/dialogs/MessageBoxes.h"
#include "windows/progress/ProgressWindowControls.h"
#include "windows/progress/TimedCaption.h"

namespace {

YTextPainterPtr ButtonFace(const YStringArray& buttons, int32_t index)
{
    return index < buttons.GetCount() ? MakeTextPainter(buttons[index], TextLayout::SingleLineCentered)
                                      : YTextPainterPtr();
}

}  // namespace

YString QuarriosMainWindow::ShowHelpWindow(const YString& content, const YString& title, const YStringArray& buttons)
{
    auto document = std::make_unique<YStmlDocument>();
    document->SetText(content);
    const ViewerButtons shown = buttons.GetCount() >= 2 ? ViewerButtons::OkCancel : ViewerButtons::Close;
    const bool first = ::ShowHelpWindow(*this, MakeDocumentPainter(std::move(document)), title, shown,
                                        ButtonFace(buttons, 0), ButtonFace(buttons, 1));
    if (buttons.IsEmpty())
        return YString();
    // Esc and closing the window count as the last button ("Later"), never as the first.
    return first ? buttons[0] : buttons[buttons.GetCount() - 1];
}

YString QuarriosMainWindow::ShowDirectoryWindow(const YString& name, const YString& title, const YString& initialFolder)
{
    // A question too: the work's reports wait while it is open.
    OpenBox open(openBoxes);
    return ChooseFolder(*this, name, title, initialFolder);
}

std::unique_ptr<ProgressControls> QuarriosMainWindow::OpenProgressWindow(const YString& text)
{
    std::unique_ptr<ProgressControls> controls = OpenProgressWindowControls(this, YString());
    if (!controls)
        return QuarriosView::OpenProgressWindow(text);
    controls->SetStageText(text, 0, true);
    return controls;
}

void QuarriosMainWindow::SelectOfflinePlugins(YStringArray& plugins)
{
    ::SelectOfflinePlugins(*this, manager.pluginRecords, plugins);
}

void QuarriosMainWindow::SetStatusLabel(const YString& text)
{
    ShowTimedCaption(statusLabel, text, statusPace, Repaint::Paced);
}

void QuarriosMainWindow::SetProgressBarRange(double minimum, double maximum)
{
    if (progressBar != nullptr)
        progressBar->SetRange(minimum, maximum, progressBar->GetSnapshot().value, Repaint::Paced);
}

void QuarriosMainWindow::SetProgressBarValue(double value)
{
    if (progressBar != nullptr)
        progressBar->SetValue(value, Repaint::Paced);
}

void QuarriosMainWindow::EnableProgressBar(bool enabled)
{
    if (progressBar != nullptr)
        progressBar->SetEnabled(enabled);
}
