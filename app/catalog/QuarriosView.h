#pragma once
// The manager's one window interface: everything the catalogue and the engine do to the main
// window. The main window binds it; until then, and whenever SilentRun is set, the catalogue
// uses this class itself, whose operations behave like a silent run:
//  - boxes and questions log "Dialog not shown in silent mode: " + content and return the
//    caller's default ("Later" for the help window);
//  - the progress window is a SilentProgressControls;
//  - every record has a selectable, unselected tile;
//  - "VST", "VST3" and "AAX" read on, the automatic options off;
//  - there is no window: BuildWindow builds nothing and ShowModal answers -1;
//  - everything else does nothing.
// A binding overrides what it needs.
//
// Threads: GUI thread only, except RefreshTile, which any thread may call; a binding only
// records the request there and applies it on the GUI thread.

#include <cstdint>
#include <memory>

#include "core/YArray.h"
#include "core/YString.h"
#include "io/ProgressControls.h"

class PluginRecord;

// Which settings field ShowFolderInField fills.
enum class PluginFolderKind : int32_t { Vst = 0, Vst3 = 1 };

class QuarriosView {
public:
    QuarriosView() = default;
    virtual ~QuarriosView();
    QuarriosView(const QuarriosView&) = delete;
    QuarriosView& operator=(const QuarriosView&) = delete;

    // --- the window itself ----------------------------------------------------------------------
    // Builds the window's controls from the loaded catalogue: the construction routine calls it
    // once the plug-in records exist and the start-up reset ran, before the command-line work
    // and the download thread start (never when a self-update is due).
    virtual void BuildWindow();
    // Shows the window modally and runs the modal loop until it closes; its modal result, or -1
    // when there is no window to show.
    virtual int32_t ShowModal();

    // --- boxes (modal; an empty title shows the box's own default title) ------------------------
    // Whether one of the boxes below (or the folder question) is open: the reports and questions
    // of the work wait until it is answered, so that one box never covers another.
    virtual bool IsBoxOpen();
    virtual void ShowErrorBox(const YString& content, const YString& title);
    virtual void ShowInformationBox(const YString& content, const YString& title);
    virtual void ShowInformationOkBox(const YString& content, const YString& title);
    // Yes/No; true for Yes. defaultAnswer is what a silent run takes.
    virtual bool ShowQuestionBox(const YString& content, bool defaultAnswer, const YString& title);
    // Three given buttons; returns the number chosen, 1 to 3 (defaultButton in a silent run).
    virtual int32_t ShowChoiceBox(const YString& content, const YString& button1, const YString& button2,
                                  const YString& button3, int32_t recommendedButton, const YString& title,
                                  int32_t defaultButton);
    // The same boxes with a message of styled-text mark-up, shown as a styled document. The
    // defaults hand the mark-up to the plain boxes: a view without windows logs or records it.
    virtual void ShowStyledErrorBox(const YString& markup, const YString& title);
    virtual void ShowStyledInformationBox(const YString& markup, const YString& title);
    virtual void ShowStyledInformationOkBox(const YString& markup, const YString& title);
    virtual int32_t ShowStyledChoiceBox(const YString& markup, const YString& button1, const YString& button2,
                                        const YString& button3, int32_t recommendedButton, const YString& title,
                                        int32_t defaultButton);
    // The help-style window with the given buttons; returns the text of the button chosen
    // ("Later" in a silent run).
    virtual YString ShowHelpWindow(const YString& content, const YString& title, const YStringArray& buttons);

    // The modal directory window named "Directory_" + name, with its title, the initial folder
    // (empty: none) and the buttons "Ok" and "Cancel". Returns the folder of the selected node
    // after "Ok"; empty after "Cancel", any other way of closing it, or with no node selected.
    // The default chooses no folder.
    virtual YString ShowDirectoryWindow(const YString& name, const YString& title, const YString& initialFolder);

    // --- progress window (closed by destroying what this returns; never null) -------------------
    virtual std::unique_ptr<ProgressControls> OpenProgressWindow(const YString& text);

    // --- tiles ----------------------------------------------------------------------------------
    // Any thread: asks for the record's tile to show its stored state again.
    virtual void RefreshTile(PluginRecord* record);
    virtual bool HasTile(PluginRecord* record);
    virtual bool IsTileSelected(PluginRecord* record);
    // Selects or deselects the tile and sends its change notification.
    virtual void SetTileSelected(PluginRecord* record, bool selected);
    virtual bool IsTileSelectable(PluginRecord* record);
    // Switches the tile into or out of selectable mode (offline data decide which plug-ins can be
    // installed).
    virtual void SetTileSelectable(PluginRecord* record, bool selectable);
    // Gives the tile its unselected look.
    virtual void ShowTileUnselected(PluginRecord* record);
    // Runs the tile's click callback.
    virtual void ClickTile(PluginRecord* record);

    // --- settings fields, check boxes and controls ----------------------------------------------
    virtual void ShowFolderInField(PluginFolderKind kind, const YString& folder);
    // "VST", "VST3", "AAX", "Auto plugin updates", "Auto clear packages".
    virtual bool IsOptionChecked(const YString& checkBoxName);
    // A control named as the main window names its fields (for example "installChangeButton").
    virtual void EnableControl(const YString& controlName, bool enabled);

    // --- status row, window and tabs ------------------------------------------------------------
    virtual void SetStatusLabel(const YString& text);
    virtual void SetProgressBarRange(double minimum, double maximum);
    virtual void SetProgressBarValue(double value);
    virtual void EnableProgressBar(bool enabled);
    virtual void Invalidate();
    virtual void Refresh();
    virtual void SelectTab(int32_t index);
    virtual void SetOfflineButtonCaption(const YString& caption);
    // The selection window of the plug-ins for offline installation data; the default leaves the
    // selection as it is.
    virtual void SelectOfflinePlugins(YStringArray& plugins);
    // Closes the main window with the given modal result.
    virtual void Dismiss(int32_t result);

protected:
    // The silent runs' record of a box: "Dialog not shown in silent mode: " + content.
    static void LogDialogNotShown(const YString& content);
};
