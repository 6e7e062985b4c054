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

class ProgressWindow;
class YControl;

class PresetDialogs {
public:
    virtual ~PresetDialogs();

    virtual void ShowError(const YString& message) = 0;
    virtual void ShowInformation(const YString& message) = 0;
    // Yes (true) or No; No is the default.
    virtual bool AskQuestion(const YString& message) = 0;

    // A modeless progress window with the text, a bar from 0 to maximum and Cancel.
    virtual void OpenProgress(const YString& text, double maximum) = 0;
    // Sets the bar; throws "Processing has been cancelled." after a confirmed Cancel.
    virtual void SetProgress(double value) = 0;
    virtual void CloseProgress() = 0;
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

protected:
    YControl* owner;
    std::unique_ptr<ProgressWindow> progress;
};
