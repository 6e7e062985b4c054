/*
 * Gives the window interface bodies that work with no window at all, so that callers need no
 * separate path for a silent run. Plain boxes log their content and return at once with a default,
 * while the styled ones forward to the plain virtual methods and so reach whatever a binding
 * overrides there. No state is kept between calls, and record pointers are never dereferenced.
 */
#include "app/catalog/QuarriosView.h"

#include "core/Upward.h"

QuarriosView::~QuarriosView() = default;

// Only the content is logged; the callers drop the title.
void QuarriosView::LogDialogNotShown(const YString& content)
{
    WriteToLog(YString("Dialog not shown in silent mode: ") + content);
}

void QuarriosView::BuildWindow() {}

int32_t QuarriosView::ShowModal()
{
    return -1;
}

void QuarriosView::ShowErrorBox(const YString& content, const YString&)
{
    LogDialogNotShown(content);
}

void QuarriosView::ShowInformationBox(const YString& content, const YString&)
{
    LogDialogNotShown(content);
}

// The boxes here return immediately, so work that waits for an open box is never held up.
bool QuarriosView::IsBoxOpen()
{
    return false;
}

void QuarriosView::ShowInformationOkBox(const YString& content, const YString&)
{
    LogDialogNotShown(content);
}

bool QuarriosView::ShowQuestionBox(const YString& content, bool defaultAnswer, const YString&)
{
    LogDialogNotShown(content);
    return defaultAnswer;
}

// The recommended button plays no part in the answer: with 1 recommended and 3 as default, the
// result is 3.
int32_t QuarriosView::ShowChoiceBox(const YString& content, const YString&, const YString&, const YString&, int32_t,
                                    const YString&, int32_t defaultButton)
{
    LogDialogNotShown(content);
    return defaultButton;
}

// A virtual call, so a binding that overrides only the plain box receives the mark-up as well.
void QuarriosView::ShowStyledErrorBox(const YString& markup, const YString& title)
{
    ShowErrorBox(markup, title);
}

void QuarriosView::ShowStyledInformationBox(const YString& markup, const YString& title)
{
    ShowInformationBox(markup, title);
}

void QuarriosView::ShowStyledInformationOkBox(const YString& markup, const YString& title)
{
    ShowInformationOkBox(markup, title);
}

int32_t QuarriosView::ShowStyledChoiceBox(const YString& markup, const YString& button1, const YString& button2,
                                          const YString& button3, int32_t recommendedButton, const YString& title,
                                          int32_t defaultButton)
{
    return ShowChoiceBox(markup, button1, button2, button3, recommendedButton, title, defaultButton);
}

// The answer is not looked up in the buttons, so a caller must cope with "Later" even when it
// offers no such button.
YString QuarriosView::ShowHelpWindow(const YString& content, const YString&, const YStringArray&)
{
    LogDialogNotShown(content);
    return YString("Later");
}

// Unlike the boxes, this leaves no log line; the empty result means that no folder was chosen.
YString QuarriosView::ShowDirectoryWindow(const YString&, const YString&, const YString&)
{
    return YString();
}

// A fresh object for each call, owned by the caller, who can report progress without checking for
// null.
std::unique_ptr<ProgressControls> QuarriosView::OpenProgressWindow(const YString&)
{
    return std::make_unique<SilentProgressControls>();
}

void QuarriosView::RefreshTile(PluginRecord*) {}

bool QuarriosView::HasTile(PluginRecord*)
{
    return true;
}

bool QuarriosView::IsTileSelected(PluginRecord*)
{
    return false;
}

// Nothing is remembered, so IsTileSelected stays false after a selection.
void QuarriosView::SetTileSelected(PluginRecord*, bool) {}

bool QuarriosView::IsTileSelectable(PluginRecord*)
{
    return true;
}

void QuarriosView::SetTileSelectable(PluginRecord*, bool) {}

void QuarriosView::ShowTileUnselected(PluginRecord*) {}

void QuarriosView::ClickTile(PluginRecord*) {}

void QuarriosView::ShowFolderInField(PluginFolderKind, const YString&) {}

// Compares whole names without case; a name not listed here reads off.
bool QuarriosView::IsOptionChecked(const YString& checkBoxName)
{
    // The plug-in formats are on in a silent run; the automatic options stay off.
    return checkBoxName.EqualsNoCase(YString("VST")) || checkBoxName.EqualsNoCase(YString("VST3")) ||
           checkBoxName.EqualsNoCase(YString("AAX"));
}

void QuarriosView::EnableControl(const YString&, bool) {}
void QuarriosView::SetStatusLabel(const YString&) {}
void QuarriosView::SetProgressBarRange(double, double) {}
void QuarriosView::SetProgressBarValue(double) {}
void QuarriosView::EnableProgressBar(bool) {}
void QuarriosView::Invalidate() {}
void QuarriosView::Refresh() {}
void QuarriosView::SelectTab(int32_t) {}
void QuarriosView::SetOfflineButtonCaption(const YString&) {}
// The array comes back untouched, so the caller goes on with the selection it passed in.
void QuarriosView::SelectOfflinePlugins(YStringArray&) {}
void QuarriosView::Dismiss(int32_t) {}
