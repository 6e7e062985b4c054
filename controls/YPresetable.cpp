/*
 * Names presets through a replaceable question and builds their captions. SavePreset repeats the
 * question until it gets a name or a refusal, and writes to the element only after confirmation.
 */
#include "controls/YPresetable.h"

#include <atomic>

#include "graphics/text/TextPainterPtr.h"
#include "text/YElement.h"

namespace {

bool AnswerCancelled(YControl*, YString&, YString&)
{
    return false;
}

std::atomic<PresetNameQuestion> g_question{&AnswerCancelled};

}  // namespace

void SetPresetNameQuestion(PresetNameQuestion question)
{
    // Null is never stored, so SavePreset can call the loaded pointer without a test.
    g_question.store(question != nullptr ? question : &AnswerCancelled);
}

bool YPresetable::GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl*)
{
    if (preset.FindAttribute("name") == nullptr)
        return false;
    const YString name = preset.GetAttributeText("name");
    painter = MakeTextPainter(name.IsEmpty() ? YString("Unnamed preset") : name, TextLayout::SingleLineVCenter);
    return true;
}

bool YPresetable::SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name)
{
    if (quiet)
        return true;
    // Works on a copy, so cancelling leaves the caller's name unchanged.
    YString proposed = name;
    if (proposed.IsEmpty()) {
        proposed = YString("Preset ");
        // Widened before adding, so the largest count cannot overflow; a count of 4 proposes
        // "Preset 5".
        proposed.Append(YString::FromInteger(int64_t(count) + 1));
    }
    YString info = preset.GetAttributeText("info");
    for (;;) {
        if (!g_question.load()(window, proposed, info))
            return false;
        if (!proposed.IsEmpty())
            break;
    }
    preset.SetAttribute("name", YVariant(proposed));
    preset.SetAttribute("info", YVariant(info));
    name = proposed;
    return true;
}
