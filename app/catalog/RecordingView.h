/*
 * Stands in for the main window in tests: calls are written into public lists and maps, and
 * questions are answered from queues that the test fills beforehand. An answer is taken from the
 * front of its queue, and an empty queue falls back to the default a silent run would give. Styled
 * boxes pass through the plain overrides, so both end up in the same list. Only the tile refreshes
 * are guarded by a lock; the other records belong to the thread that drives the view.
 */
#pragma once
// A window binding for tests: records every box, question, tile refresh and field display, and
// answers questions and check boxes as the test sets them up. Header only; tests bind it with
// QuarriosCatalog::BindView.
//
//     RecordingView view;
//     catalog.BindView(&view);
//     view.questionAnswers.push_back(true);        // the next question is answered Yes
//     ... code under test ...
//     EXPECT_EQ(view.errorBoxes.size(), 1u);

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/catalog/QuarriosView.h"

// Operations not overridden here keep the silent behaviour: IsBoxOpen, for instance, stays false,
// so work never waits for a recorded box.
class RecordingView : public QuarriosView {
public:
    struct Box {
        std::string kind;  // "error", "information", "informationOk", "question", "choice", "help"
        std::string content;
        std::string title;
        bool styled = false;  // shown as styled-text mark-up
    };

    // Records are kept as UTF-8 standard strings, which tests can compare with plain literals.
    static std::string Text(const YString& text) { return text.ToUTF8StdString(); }

    void ShowErrorBox(const YString& content, const YString& title) override
    {
        Record("error", content, title);
        // Errors are kept twice: here by content alone for short checks, and in boxes in order
        // with the other kinds.
        errorBoxes.push_back(Text(content));
    }
    void ShowInformationBox(const YString& content, const YString& title) override
    {
        Record("information", content, title);
    }
    void ShowInformationOkBox(const YString& content, const YString& title) override
    {
        Record("informationOk", content, title);
    }
    bool ShowQuestionBox(const YString& content, bool defaultAnswer, const YString& title) override
    {
        Record("question", content, title);
        // Stored even when a prepared answer overrides it, so a test can check which default the
        // caller passed.
        questionDefaults.push_back(defaultAnswer);
        // With true and false queued, the first question gets true, the second false and the third
        // its own default.
        if (questionAnswers.empty())
            return defaultAnswer;
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    int32_t ShowChoiceBox(const YString& content, const YString&, const YString&, const YString&, int32_t,
                          const YString& title, int32_t defaultButton) override
    {
        // The button texts and the recommended number are not recorded, only content and title.
        Record("choice", content, title);
        if (choiceAnswers.empty())
            return defaultButton;
        const int32_t answer = choiceAnswers.front();
        choiceAnswers.pop_front();
        return answer;
    }
    // A styled box is recorded as its plain kind, marked styled.
    void ShowStyledErrorBox(const YString& markup, const YString& title) override
    {
        ShowErrorBox(markup, title);
        // Relies on the plain override having just appended its entry, which makes the last box
        // the one to mark.
        boxes.back().styled = true;
    }
    void ShowStyledInformationBox(const YString& markup, const YString& title) override
    {
        ShowInformationBox(markup, title);
        boxes.back().styled = true;
    }
    void ShowStyledInformationOkBox(const YString& markup, const YString& title) override
    {
        ShowInformationOkBox(markup, title);
        boxes.back().styled = true;
    }
    int32_t ShowStyledChoiceBox(const YString& markup, const YString& button1, const YString& button2,
                                const YString& button3, int32_t recommended, const YString& title,
                                int32_t defaultButton) override
    {
        // The answer is held back until the entry is marked; the plain call both records the box
        // and uses up a queued answer.
        const int32_t answer = ShowChoiceBox(markup, button1, button2, button3, recommended, title, defaultButton);
        boxes.back().styled = true;
        return answer;
    }
    YString ShowHelpWindow(const YString& content, const YString& title, const YStringArray&) override
    {
        Record("help", content, title);
        if (helpAnswers.empty())
            return YString("Later");
        // Copied before the pop, which destroys the queue's element.
        YString answer = helpAnswers.front();
        helpAnswers.pop_front();
        return answer;
    }
    // Recorded as a box of kind "directory" (content: the window's name); answers the next of
    // directoryAnswers, else no folder.
    YString ShowDirectoryWindow(const YString& name, const YString& title, const YString&) override
    {
        Record("directory", name, title);
        if (directoryAnswers.empty())
            return YString();
        YString answer = directoryAnswers.front();
        directoryAnswers.pop_front();
        return answer;
    }
    std::unique_ptr<ProgressControls> OpenProgressWindow(const YString& text) override
    {
        progressWindows.push_back(Text(text));
        // The base supplies the silent controls, so the result is never null; only the opening
        // text is recorded, not later progress.
        return QuarriosView::OpenProgressWindow(text);
    }
    void SelectOfflinePlugins(YStringArray& plugins) override
    {
        // Counts calls, so a request is visible even when offlineSelection is empty.
        ++offlineSelections;
        // Appends to what the caller passed in; names already in the array stay and are not
        // checked for duplicates.
        for (const YString& name : offlineSelection)
            plugins.Add(name);
    }
    void Dismiss(int32_t result) override { dismissals.push_back(result); }
    void SetTileSelectable(PluginRecord* record, bool selectable) override
    {
        // Only recorded: IsTileSelectable is not overridden and goes on answering true.
        selectableTiles.push_back({record, selectable});
    }
    void RefreshTile(PluginRecord* record) override
    {
        std::lock_guard<std::mutex> hold(tileLock);
        refreshedTiles.push_back(record);
    }
    void ShowFolderInField(PluginFolderKind kind, const YString& folder) override
    {
        fieldFolders.push_back({kind, Text(folder)});
    }
    bool IsOptionChecked(const YString& checkBoxName) override
    {
        // The lookup in options is case-sensitive, while the fallback is not. An entry "vst" set
        // to false therefore leaves a query for "VST" on; use the exact spelling the code asks
        // for.
        auto found = options.find(Text(checkBoxName));
        return found != options.end() ? found->second : QuarriosView::IsOptionChecked(checkBoxName);
    }
    void EnableControl(const YString& controlName, bool enabled) override
    {
        // Keeps just the latest state per control: enabling and then disabling one leaves false,
        // with no trace of the first call.
        enabledControls[Text(controlName)] = enabled;
    }
    void SetStatusLabel(const YString& text) override { statusLabels.push_back(Text(text)); }

    // A copy of the tile requests so far (RefreshTile may come from any thread).
    std::vector<PluginRecord*> RefreshedTiles()
    {
        // The copy is made under the lock, so the caller can walk through it while other threads
        // add requests.
        std::lock_guard<std::mutex> hold(tileLock);
        return refreshedTiles;
    }

    // Entries of all box kinds in call order, which lets a test check the sequence across kinds.
    std::vector<Box> boxes;
    std::vector<std::string> errorBoxes;
    std::vector<bool> questionDefaults;
    std::deque<bool> questionAnswers;
    std::deque<int32_t> choiceAnswers;
    std::deque<YString> helpAnswers;
    std::deque<YString> directoryAnswers;
    std::vector<std::string> progressWindows;
    std::vector<std::pair<PluginFolderKind, std::string>> fieldFolders;
    // Answers by check box name; a name without an entry gets the silent view's answer.
    std::map<std::string, bool> options;
    std::map<std::string, bool> enabledControls;
    std::vector<std::string> statusLabels;
    std::vector<std::pair<PluginRecord*, bool>> selectableTiles;
    std::vector<YString> offlineSelection;  // what the offline selection window chooses
    int offlineSelections = 0;
    // Results passed to Dismiss, in order; nothing is closed, so the view can still be used
    // afterwards.
    std::vector<int32_t> dismissals;

private:
    void Record(const char* kind, const YString& content, const YString& title)
    {
        // Entries start as plain; the styled overrides set the flag afterwards.
        boxes.push_back({kind, Text(content), Text(title), false});
    }

    // Guards refreshedTiles, which is private so that tests can reach it only through the locked
    // copy.
    std::mutex tileLock;
    std::vector<PluginRecord*> refreshedTiles;
};
