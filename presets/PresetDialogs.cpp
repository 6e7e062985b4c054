#include "presets/PresetDialogs.h"

#include "graphics/text/StmlDocument.h"
#include "windows/dialogs/MessageBoxes.h"
#include "windows/progress/ProgressWindow.h"

namespace {

YTextPainterPtr StyledPainter(const YString& message)
{
    auto document = std::make_unique<YStmlDocument>();
    document->SetText(message);
    return MakeDocumentPainter(std::move(document));
}

}  // namespace

PresetDialogs::~PresetDialogs() = default;

StandardPresetDialogs::StandardPresetDialogs(YControl* owner) : owner(owner) {}

StandardPresetDialogs::~StandardPresetDialogs() = default;

void StandardPresetDialogs::ShowError(const YString& message)
{
    if (owner != nullptr)
        ShowErrorBox(*owner, StyledPainter(message), YString());
}

void StandardPresetDialogs::ShowInformation(const YString& message)
{
    if (owner != nullptr)
        ShowInformationBox(*owner, StyledPainter(message), YString());
}

bool StandardPresetDialogs::AskQuestion(const YString& message)
{
    if (owner == nullptr)
        return false;
    return ShowQuestionBox(*owner, StyledPainter(message), BoxDefault::No, YString(), CloseWhenInactive::No);
}

void StandardPresetDialogs::OpenProgress(const YString& text, double maximum)
{
    progress.reset();
    if (owner == nullptr)
        return;
    progress = std::make_unique<ProgressWindow>(owner, MakeTextPainter(text, 24), 0.0, maximum, 0.0,
                                                CancelButton::Shown, 1, YString());
    progress->Show();
}

void StandardPresetDialogs::SetProgress(double value)
{
    if (progress != nullptr)
        progress->SetStageValue(value, 0, Repaint::Forced);
}

void StandardPresetDialogs::CloseProgress()
{
    progress.reset();
}
