// The multi-line edit against the work it cannot do without: a wrapping edit of 600 x 400 pixels
// in the built-in style holding 65,536 characters (the paste limit) of words and line feeds,
// scrolled to the middle of its text, drawn by the software drawer into a 600 x 400 bitmap.
// - BM_EditPaint: the edit's Paint with a selection over four shown lines and the cursor bar on;
//   BM_EditVisibleLinesDirect: the lines the text area shows drawn straight through
//   YDrawer::AlignedTextOut with the same selection fill and cursor line. Both end with the same
//   pixels (the reference checks it once before timing). Painting stops at the first line below
//   the text area, so the hundreds of lines above and below cost nothing.
// - BM_EditInsertChar: one character typed in the middle of the text (the insert, the full
//   relayout, the scroll to the cursor); a Backspace outside the timing restores the text.
//   BM_EditWrapWalk: one walk of YFont::GetLineBreak over the same text at the same width,
//   appending the spans to a vector. The gap is the line table, the scroll bars and the insert.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "controls/ControlInternals.h"
#include "controls/standard/YEdit.h"
#include "core/Upward.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/ControlMessage.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"

namespace {

constexpr int32_t Width = 600;
constexpr int32_t Height = 400;
constexpr int32_t TextLength = YEdit::PasteLimit;
constexpr int32_t BackspaceKey = 8;

void QuietLog(const YString&) {}

// Words of 1 to 10 letters separated by spaces, a line feed after every 1 to 60 words: a text of
// short and long paragraphs, the same on every run.
YString WordsAndLineFeeds(int32_t length)
{
    uint32_t seed = 0x9E3779B9u;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    std::u16string text;
    text.reserve(size_t(length));
    uint32_t wordsLeft = 1 + next(60);
    while (int32_t(text.size()) < length) {
        const uint32_t letters = 1 + next(10);
        for (uint32_t i = 0; i < letters; ++i)
            text.push_back(char16_t(u'a' + next(26)));
        if (--wordsLeft == 0) {
            text.push_back(u'\n');
            wordsLeft = 1 + next(60);
        } else {
            text.push_back(u' ');
        }
    }
    text.resize(size_t(length));
    return YString(std::u16string_view(text));
}

// The built-in style read once, a window styled by it and the edit filling it.
struct Fixture {
    std::unique_ptr<YTexturedStyles> style;
    std::unique_ptr<YControl> window;
    YEdit* edit = nullptr;
    YBitmap target{Width, Height};

    Fixture()
    {
        BindLogSink(&QuietLog);
        fontlibrary::Start();
        styletest::LoadBuiltInStyleBlock();
        style = std::make_unique<YTexturedStyles>();
        style->ReadDefinition(nullptr);
        window = std::make_unique<YControl>(nullptr, YString("window"));
        window->SetWindowStyle(style.get());
        window->SetSize(YPoint{Width, Height});
        window->UpdateVisualState();
        edit = new YEdit(window.get(), YString("edit"), WordsAndLineFeeds(TextLength), EditKeyboardButton::None);
        edit->EditFlags = YEdit::WrapLines | YEdit::MultiLine;
        edit->SetSize(YPoint{Width, Height});
        // The second pass lays the text out beside the vertical bar that the first one shows.
        edit->UpdateVisualState();
        edit->UpdateVisualState();
    }

    // The cursor in the middle of the text, scrolled into view, and a selection from the third
    // shown line to the sixth ending at the cursor, with the bar drawn.
    void ShowTheMiddle()
    {
        edit->SetSelection(0, -1);
        edit->Cursor = edit->Anchor = TextLength / 2;
        edit->ScrollToCursor();
        const std::vector<LineSpan>& lines = edit->GetLines();
        const size_t first = size_t(edit->FirstLine);
        edit->Anchor = lines[first + 2].start + 3;
        edit->Cursor = lines[first + 5].start + 7;
        edit->SelectionEnd = edit->Cursor;
        edit->BlinkPhase = 1;
    }

    YDrawerToYBitmap Drawer() { return YDrawerToYBitmap(&target, controlinternals::StyleContextOf(*edit)); }
    void Clear() { std::fill(target.pixels, target.pixels + size_t(Width) * Height, 0xFFFFFFFFu); }
};

Fixture& Get()
{
    static Fixture fixture;
    return fixture;
}

void BM_EditPaint(benchmark::State& state)
{
    Fixture& f = Get();
    f.ShowTheMiddle();
    YDrawerToYBitmap drawer = f.Drawer();
    for (auto _ : state) {
        f.edit->Paint(drawer);
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = double(f.edit->GetLines().size());
}
BENCHMARK(BM_EditPaint)->Arg(TextLength)->Unit(benchmark::kMicrosecond);

// The reference's work: what the text area shows, measured once, then drawn.
class DirectLines {
public:
    explicit DirectLines(Fixture& f) : drawer(f.Drawer())
    {
        YEdit& edit = *f.edit;
        area = edit.GetTextRect();
        font = drawer.GetFont(edit.GetOwnFont());
        color = drawer.GetColor(edit.TextColorIndex);
        const int32_t height = std::max(font->face->lineHeight, 1);
        const YString text = edit.GetText();
        const std::vector<LineSpan>& lines = edit.GetLines();
        const auto [first, last] = edit.GetSelectionRange();
        int32_t y = area.y0;
        for (size_t i = size_t(edit.FirstLine); i < lines.size() && y <= area.y1; ++i, y += height) {
            const LineSpan line = lines[i];
            Shown shown{text.Mid(line.start, line.length), y, std::nullopt, std::nullopt};
            const int32_t a = std::max(first - line.start, 0);
            const int32_t b = std::min(last - line.start, line.length - 1);
            if (b >= a) {
                const int32_t left = area.x0 + font->GetTextWidth(shown.text.Left(a));
                shown.band =
                    YRect{left, y, left + font->GetTextWidth(shown.text.Mid(a, b - a + 1)) - 1, y + height - 1};
            }
            const int32_t offset = edit.Cursor - line.start;
            if (offset >= 0 && offset <= line.length) {
                const int32_t x = area.x0 + font->GetTextWidth(shown.text.Left(offset));
                shown.bar = std::pair{YPoint{x, y}, YPoint{x, y + height - 1}};
            }
            this->lines.push_back(shown);
        }
    }

    void Paint()
    {
        const YRect oldClip = drawer.GetClip();
        drawer.SetClip(IntersectRect(oldClip, area));
        const YPen pen{0xFFFFFFFFu, 1, BlendMode::Invert};
        for (Shown& line : lines) {
            drawer.AlignedTextOut(*font, YRect{area.x0, line.y, area.x1, area.y1}, line.text, TextLayout::SingleLine,
                                  color, BlendMode::AlphaBlend);
            if (line.band)
                drawer.FillRectangle(*line.band, 0xFFFFFFFFu, BlendMode::Invert);
            if (line.bar)
                drawer.Line(line.bar->first, line.bar->second, pen);
        }
        drawer.SetClip(oldClip);
    }

    size_t Count() const { return lines.size(); }

private:
    struct Shown {
        YString text;
        int32_t y;
        std::optional<YRect> band;
        std::optional<std::pair<YPoint, YPoint>> bar;
    };

    YDrawerToYBitmap drawer;
    YRect area;
    YFont* font = nullptr;
    YColor color = 0;
    std::vector<Shown> lines;
};

void BM_EditVisibleLinesDirect(benchmark::State& state)
{
    Fixture& f = Get();
    f.ShowTheMiddle();
    DirectLines direct(f);
    f.Clear();
    direct.Paint();
    const YBitmap painted = f.target;
    f.Clear();
    YDrawerToYBitmap drawer = f.Drawer();
    f.edit->Paint(drawer);
    if (!std::equal(painted.pixels, painted.pixels + size_t(Width) * Height, f.target.pixels)) {
        state.SkipWithError("the direct lines and the edit's paint leave different pixels");
        return;
    }
    for (auto _ : state) {
        direct.Paint();
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = double(direct.Count());
}
BENCHMARK(BM_EditVisibleLinesDirect)->Arg(TextLength)->Unit(benchmark::kMicrosecond);

void BM_EditInsertChar(benchmark::State& state)
{
    Fixture& f = Get();
    f.edit->SetSelection(0, -1);
    f.edit->Cursor = f.edit->Anchor = TextLength / 2;
    ControlMessage typed;
    typed.type = MessageCharacter;
    typed.character = u'x';
    ControlMessage backspace;
    backspace.type = MessageKeyDown;
    backspace.key = BackspaceKey;
    for (auto _ : state) {
        f.edit->OnMessage(typed);
        benchmark::ClobberMemory();
        state.PauseTiming();
        f.edit->OnMessage(backspace);
        state.ResumeTiming();
    }
    if (f.edit->GetText().Length() != TextLength)
        state.SkipWithError("the typed character was not inserted and removed");
    state.counters["lines"] = double(f.edit->GetLines().size());
}
BENCHMARK(BM_EditInsertChar)->Arg(TextLength)->Unit(benchmark::kMicrosecond);

void BM_EditWrapWalk(benchmark::State& state)
{
    Fixture& f = Get();
    const YString text = f.edit->GetText();
    const YRect area = f.edit->GetTextRect();
    const int32_t width = area.x1 - area.x0;
    const YFont& font = *f.edit->GetFont();
    std::vector<LineSpan> spans;
    for (auto _ : state) {
        spans.clear();
        for (int32_t s = 0; s < text.Length();) {
            const int32_t e = std::clamp(font.GetLineBreak(text, s, width), 1, text.Length() - s);
            spans.push_back(LineSpan{s, e});
            s += e;
        }
        benchmark::DoNotOptimize(spans.data());
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = double(spans.size());
}
BENCHMARK(BM_EditWrapWalk)->Arg(TextLength)->Unit(benchmark::kMicrosecond);

}  // namespace
