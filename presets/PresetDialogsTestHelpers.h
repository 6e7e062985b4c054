/*
 * Stands in for the user: a test fills the answer lists, runs a command and then reads what was
 * recorded. Each request is noted as UTF-8 text before its answer is looked up, so a cancelled
 * window leaves its record too. Answers are used up from the front, one for each request, and the
 * lists are public so that they can be filled and compared directly.
 */
#pragma once
// Test helper (header only): PresetDialogs that record what a command showed and answer from
// lists given beforehand, so commands run without windows, and a window host that counts.
//
//     presettest::RecordingDialogs dialogs;
//     dialogs.files = {"/tmp/x.presetbackup"};       // the next file windows' choices
//     dialogs.answers = {false};                      // the next question: No
//     BackupAllPresets(dialogs);
//     EXPECT_EQ(dialogs.reports[0].second, "...");
//
// An empty list answers: Yes to questions, Cancel (false) to file, folder and text windows, 3
// to choices.

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "core/testsupport/TextConversions.h"
#include "presets/PresetDialogs.h"
#include "presets/window/PresetWindowHost.h"

namespace presettest {

class RecordingDialogs : public PresetDialogs {
public:
    void ShowError(const YString& message) override { errors.push_back(testsupport::Utf8(message)); }
    void ShowInformation(const YString& message) override { informations.push_back(testsupport::Utf8(message)); }
    bool AskQuestion(const YString& message) override
    {
        questions.push_back(testsupport::Utf8(message));
        return Next(answers, true);
    }
    void OpenProgress(const YString& text, double maximum) override
    {
        // Text and maximum keep only the latest window, and OpenTaskProgress writes to the same
        // members.
        progressText = testsupport::Utf8(text);
        progressMaximum = maximum;
        open = true;
    }
    void SetProgress(double value) override
    {
        // Recorded before the check, so the value at which the cancellation comes is in the list
        // too: with cancelAtProgress 3, the third call throws and progress holds three values. The
        // default 0 never matches, as the size is at least 1 here. Opening another window does not
        // restart the count.
        progress.push_back(value);
        if (int32_t(progress.size()) == cancelAtProgress)
            throw YException(YString("Processing has been cancelled."), ErrorCodeCancelled);
    }
    void CloseProgress() override { open = false; }
    int32_t AskChoice(const YString& message, const YString&, const YString&, const YString&, int32_t) override
    {
        // Goes into the same list as the yes-or-no questions, which shows the order of both kinds.
        // Button texts and the recommended button are not recorded.
        questions.push_back(testsupport::Utf8(message));
        return Next(choices, 3);
    }
    bool AskText(const YString& prompt, YString& text) override
    {
        // Notes the proposed text before the answer replaces it, as in "prompt|proposal".
        prompts.push_back(testsupport::Utf8(prompt) + "|" + testsupport::Utf8(text));
        if (texts.empty())
            return false;
        text = testsupport::FromUtf8(texts.front());
        texts.pop_front();
        return true;
    }
    void ShowReport(const YString& caption, const YString& text) override
    {
        reports.emplace_back(testsupport::Utf8(caption), testsupport::Utf8(text));
    }
    bool ChooseFile(const PresetFileChoice& choice, YString& path, YString* info) override
    {
        // Joins the request into one comparable string: name "n", title "t", filter "f" and
        // extension "x", for saving and with information, give "n|t|f|x|save|info".
        fileWindows.push_back(testsupport::Utf8(choice.name) + "|" + testsupport::Utf8(choice.title) + "|" +
                              testsupport::Utf8(choice.filterName) + "|" + testsupport::Utf8(choice.extension) +
                              (choice.save ? "|save" : "|open") + (info != nullptr ? "|info" : ""));
        if (files.empty())
            return false;
        path = testsupport::FromUtf8(files.front());
        files.pop_front();
        // Unlike the file names, this text is not used up, so every answered file window that asks
        // for information gets it.
        if (info != nullptr)
            *info = testsupport::FromUtf8(infoText);
        return true;
    }
    bool ChooseFolder(const YString& name, const YString& title, YString& folder) override
    {
        // Shares the list with the file windows; an entry of only two parts is a folder window.
        fileWindows.push_back(testsupport::Utf8(name) + "|" + testsupport::Utf8(title));
        if (folders.empty())
            return false;
        folder = testsupport::FromUtf8(folders.front());
        folders.pop_front();
        return true;
    }
    // Keeps the whole sequence, so a test can see that a true was followed by a false.
    void SetWaitCursor(bool on) override { cursor.push_back(on); }
    ProgressControls* OpenTaskProgress(const YString& caption, double maximum) override
    {
        progressText = testsupport::Utf8(caption);
        progressMaximum = maximum;
        open = true;
        // There are no controls to hand out, so the command gets the null that the interface
        // allows, while open still shows that progress was requested.
        return nullptr;
    }
    void CloseTaskProgress() override { open = false; }

    std::vector<std::string> errors;
    std::vector<std::string> informations;
    std::vector<std::string> questions;
    std::vector<std::string> prompts;
    std::vector<std::string> fileWindows;
    std::vector<std::pair<std::string, std::string>> reports;
    std::vector<bool> cursor;
    std::deque<bool> answers;
    std::deque<int32_t> choices;
    std::deque<std::string> texts;
    std::deque<std::string> files;
    std::deque<std::string> folders;
    std::string infoText;
    std::string progressText;
    double progressMaximum = 0;
    std::vector<double> progress;
    int32_t cancelAtProgress = 0;  // the progress call (from 1) that reports a confirmed Cancel
    // Shared by both kinds of progress window. If it is still true after a command, the last
    // window opened was not closed, which is worth checking after a cancellation.
    bool open = false;

private:
    template <class T>
    static T Next(std::deque<T>& list, T otherwise)
    {
        if (list.empty())
            return otherwise;
        // Copied before the removal, since pop_front destroys the front element and a reference to
        // it would no longer be valid.
        const T value = list.front();
        list.pop_front();
        return value;
    }
};

// A Presets window that counts what the commands asked of it.
struct CountingWindow : PresetWindowHost {
    void RebuildFolderTree() override { ++rebuilds; }
    void Actualise() override { ++actualised; }
    int rebuilds = 0;
    int actualised = 0;
};

}  // namespace presettest
