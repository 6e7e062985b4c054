#include "app/ui/QuarriosMainWindow.h"

#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/startup/QuarrioModule.h"
#include "controls/standard/YButton.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YModule.h"
#include "graphics/text/TextPainterPtr.h"
#include "gui/WindowSystem.h"
#include "windows/dialogs/MessageBoxes.h"

const char16_t* const MainWindowTitle = u"Download & Install plugins and addons for {0} plugins";

namespace {

const char16_t* const BrandName = u"Corvanta";
// Single line, vertically centred: the boxes' message layout.
constexpr uint8_t MessageLayout = 24;

const char16_t* const WindowHelpText =
    u"<name>Quarrio</name> downloads, installs, updates and removes the plugins and addons of Corvanta. "
    u"Select the plugins to install on the <reference>Plugins</reference> page and press "
    u"<reference>Install / Change</reference>; the <reference>Settings</reference> page holds the plugin "
    u"folders, the formats and the offline installation data.";

YTextPainterPtr Message(const YString& text)
{
    return MakeTextPainter(text, MessageLayout);
}

}  // namespace

QuarriosMainWindow::QuarriosMainWindow(YControl* root, Quarrios& owner)
    : YControl(root, YString(u"Quarrios")), manager(owner)
{
    InitWindow(nullptr, FormatText(YString(MainWindowTitle), YString(BrandName)), true, YPoint{0, 0}, YPoint{0, 0},
               false, false);
    SetHelpText(YString(WindowHelpText));
}

QuarriosMainWindow::~QuarriosMainWindow()
{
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

void QuarriosMainWindow::OnTimer()
{
    manager.OnTimer();
}

// --- QuarriosView: the window --------------------------------------------------------------------

void QuarriosMainWindow::BuildWindow()
{
    Start(100);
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

bool QuarriosMainWindow::IsOptionChecked(const YString& checkBoxName)
{
    // The settings page's check boxes are not part of this window yet: the stored settings
    // answer, as they do for a run without a window.
    if (manager.silentOptions)
        return manager.silentOptions(checkBoxName);
    return QuarriosView::IsOptionChecked(checkBoxName);
}

// --- QuarriosView: boxes ---------------------------------------------------------------------------

void QuarriosMainWindow::ShowErrorBox(const YString& content, const YString& title)
{
    ::ShowErrorBox(*this, Message(content), title);
}

void QuarriosMainWindow::ShowInformationBox(const YString& content, const YString& title)
{
    ::ShowInformationBox(*this, Message(content), title);
}

void QuarriosMainWindow::ShowInformationOkBox(const YString& content, const YString& title)
{
    ::ShowInformationOkBox(*this, Message(content), title);
}

bool QuarriosMainWindow::ShowQuestionBox(const YString& content, bool defaultAnswer, const YString& title)
{
    return ::ShowQuestionBox(*this, Message(content), defaultAnswer ? BoxDefault::Yes : BoxDefault::No, title,
                             CloseWhenInactive::No);
}

int32_t QuarriosMainWindow::ShowChoiceBox(const YString& content, const YString& button1, const YString& button2,
                                          const YString& button3, int32_t recommendedButton, const YString& title,
                                          int32_t)
{
    return ::ShowChoiceBox(*this, Message(content), Message(button1), Message(button2), Message(button3),
                           recommendedButton, title);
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
