#include "app/ui/StatusLineLabel.h"

#include <vector>

#include "graphics/text/TextPainter.h"

namespace {

const YString Ellipsis(u"...");

}  // namespace

YString ShortenAtWord(const YString& text, const std::function<bool(const YString&)>& fits)
{
    if (fits(text))
        return text;
    // Every part that ends before a blank and holds a word, shortest first.
    std::vector<YString> parts;
    int32_t end = -1;
    for (int32_t i = 0; i < text.Length(); ++i) {
        if (text[i] != u' ') {
            end = i + 1;
            continue;
        }
        if (end > 0 && (parts.empty() || parts.back().Length() != end))
            parts.push_back(text.Left(end) + Ellipsis);
    }
    // The longest that fits, found by halving: a shorter part fits whenever a longer one does.
    size_t low = 0;
    size_t high = parts.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (fits(parts[middle]))
            low = middle + 1;
        else
            high = middle;
    }
    return low > 0 ? parts[low - 1] : Ellipsis;
}

StatusLineLabel::StatusLineLabel(YControl* parent, const YTextPainterPtr& content)
    : YLabel(parent, YString(), content, LabelWidth::Stretch)
{
    ReportFlags = ReportHeight;
}

StatusLineLabel::~StatusLineLabel() = default;

YTextPainterPtr StatusLineLabel::GetContent(YDrawer* drawer, int32_t width, int32_t height)
{
    YTextPainterPtr whole = YLabel::GetContent(drawer, width, height);
    if (drawer == nullptr || width <= 0 || whole.IsEmpty())
        return whole;
    const YString text = whole.GetText();
    const auto fits = [&](const YString& candidate) {
        YTextPainterPtr trial = whole;
        trial.SetText(candidate);
        int32_t w = 0;
        int32_t h = 0;
        trial->GetSize(trial, *drawer, w, h);
        return w <= width;
    };
    const YString shown = ShortenAtWord(text, fits);
    if (shown == text)
        return whole;
    YTextPainterPtr shortened = whole;
    shortened.SetText(shown);
    return shortened;
}
