#pragma once
// The main window of a run with a window: a top-level YControl with the id "Quarrios", its 100 ms
// YTimer, and the manager's QuarriosView. The manager lives on Run's stack; the window refers to
// it and is made before the construction routine runs, which calls BuildWindow once the plug-in
// records exist. The window owns its controls through the control tree.
//
//     BindMainWindow();                  // the program's entry, before WinMain
//     // Run: makeView(manager) -> QuarriosMainWindow, BuildManager -> BuildWindow,
//     //      ShowModal -> the modal loop, teardown, the window destroyed, Finish(0).
//
// Rules:
// - The boxes are the standard windows' boxes with the window as their owner; the box of a
//   question a worker asks is shown by the manager's tick, never by the worker.
// - A check box this window does not show yet answers from the manager's option source (the
//   stored settings), as a run without a window does.
// - Closing (the caption's close, the Close button) asks CanClose first; a refused close changes
//   nothing.
//
// Threads: GUI thread only.

#include <cstdint>
#include <memory>

#include "app/catalog/QuarriosView.h"
#include "controls/YControl.h"
#include "controls/standard/YTimer.h"

class Quarrios;

// The window's title, formatted with the brand name.
extern const char16_t* const MainWindowTitle;  // "Download & Install plugins and addons for {0} plugins"

class QuarriosMainWindow : public YControl, public YTimer, public QuarriosView {
public:
    // The window under the GUI root, titled, with its help text; no controls yet.
    QuarriosMainWindow(YControl* root, Quarrios& manager);
    ~QuarriosMainWindow() override;

    // ----- YControl ------------------------------------------------------------------------
    // -1 while a self-update is pending (the window was never built), else 0.
    int32_t GetTourIndex() override;
    // ----- YTimer --------------------------------------------------------------------------
    // OnTimer.
    void OnTick() override;

    // ----- QuarriosView --------------------------------------------------------------------
    void BuildWindow() override;
    // The window's modal loop (YControl::ShowModal); the modal result.
    int32_t ShowModal() override;
    void ShowErrorBox(const YString& content, const YString& title) override;
    void ShowInformationBox(const YString& content, const YString& title) override;
    void ShowInformationOkBox(const YString& content, const YString& title) override;
    bool ShowQuestionBox(const YString& content, bool defaultAnswer, const YString& title) override;
    int32_t ShowChoiceBox(const YString& content, const YString& button1, const YString& button2,
                          const YString& button3, int32_t recommendedButton, const YString& title,
                          int32_t defaultButton) override;
    bool IsOptionChecked(const YString& checkBoxName) override;
    void Invalidate() override;
    void Refresh() override;
    // Ends the modal loop with the result.
    void Dismiss(int32_t result) override;
    using YControl::Dismiss;

    // ----- the window's own operations -----------------------------------------------------
    // The tick: the manager's duties (OnTimer of the manager).
    void OnTimer();

    Quarrios& manager;
};

// Binds the main window as the start-up's window factory (BindManagerViewFactory): a run without
// "/silent" gets a QuarriosMainWindow under the GUI root of the running module, a silent run
// none.
void BindMainWindow();
