#pragma once
// PresetDialogs: what the preset commands ask of the user and show to them (boxes, the progress
// window, the wait cursor), as one interface, so that a command's work is the same whether the
// standard windows answer or a test does.
//
//     StandardPresetDialogs dialogs(window);            // boxes and progress owned by window
//     manager.OnlinePresetExchange(preset, dialogs);
//
// Messages are styled text (the mark-up of graphics/text/StmlDocument.h): names and texts that
// come from elsewhere are escaped by the caller. Report texts are plain.
//
// The progress window has one bar; AdvanceProgress throws the window's cancellation error once
// the user confirmed Cancel. GUI thread only.

#include <cstdint>
#include <memory>

#include "core/YString.h"

class ProgressControls;
class ProgressWindow;
class ProgressWindowControls;
class YControl;

// A file selection window: its state name (window id "File_" + name), title, the one file
// type offered and whether a file is named for saving (the extension appended) or picked.
struct PresetFileChoice {
    YString name;
    YString title;
    YString filterName;
    YString extension;
    bool save = false;
};

class PresetDialogs {
public:
    virtual ~PresetDialogs();

    virtual void ShowError(const YString& message) = 0;
    virtual void ShowInformation(const YString& message) = 0;
    // Yes (true) or No; No is the default.
    virtual bool AskQuestion(const YString& message) = 0;

    // A modeless progress window with the text, a bar from 0 to maximum and Cancel.
    virtual void OpenProgress(const YString& text, double maximum) = 0;
    // Sets the bar; throws the cancellation (ErrorCodeCancelled) after a confirmed Cancel.
    virtual void SetProgress(double value) = 0;
    virtual void CloseProgress() = 0;

    // Three buttons answering 1, 2 and 3, the recommended one (0 to 2) the default; Esc gives 2.
    virtual int32_t AskChoice(const YString& message, const YString& first, const YString& second, const YString& third,
                              int32_t recommended) = 0;
    // The edit dialog with the prompt as its title; true after Ok, with the text entered.
    virtual bool AskText(const YString& prompt, YString& text) = 0;
    // The read-only window of a plain text.
    virtual void ShowReport(const YString& caption, const YString& text) = 0;
    // A file selection window; true after Ok with the path (the folder chosen joined with the
    // file name). With info, the window holds the information field and info gets its text.
    virtual bool ChooseFile(const PresetFileChoice& choice, YString& path, YString* info) = 0;
    // A directory window with Ok and Cancel; true after Ok with the folder chosen.
    virtual bool ChooseFolder(const YString& name, const YString& title, YString& folder) = 0;
    // The wait cursor while on; off gives the controls their own cursors back.
    virtual void SetWaitCursor(bool on) = 0;
    // The progress target of a batch of tasks: a progress window without Cancel, its one stage
    // 0..maximum, shown and painted; null when there is none. It lives until
    // CloseTaskProgress.
    virtual ProgressControls* OpenTaskProgress(const YString& caption, double maximum) = 0;
    virtual void CloseTaskProgress() = 0;
};

// The standard windows over an owner control (boxes do nothing without one).
class StandardPresetDialogs : public PresetDialogs {
public:
    explicit StandardPresetDialogs(YControl* owner);
    ~StandardPresetDialogs() override;

    void ShowError(const YString& message) override;
    void ShowInformation(const YString& message) override;
    bool AskQuestion(const YString& message) override;
    void OpenProgress(const YString& text, double maximum) override;
    void SetProgress(double value) override;
    void CloseProgress() override;
    int32_t AskChoice(const YString& message, const YString& first, const YString& second, const YString& third,
                      int32_t recommended) override;
    bool AskText(const YString& prompt, YString& text) override;
    void ShowReport(const YString& caption, const YString& text) override;
    bool ChooseFile(const PresetFileChoice& choice, YString& path, YString* info) override;
    bool ChooseFolder(const YString& name, const YString& title, YString& folder) override;
    void SetWaitCursor(bool on) override;
    ProgressControls* OpenTaskProgress(const YString& caption, double maximum) override;
    void CloseTaskProgress() override;

protected:
    YControl* owner;
    std::unique_ptr<ProgressWindow> progress;
    std::unique_ptr<ProgressWindowControls> taskProgress;
};
