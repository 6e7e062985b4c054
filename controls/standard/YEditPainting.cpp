// YEdit's text on the screen: the layout of its lines, the scroll bars and the scrolling that keeps the
// cursor in sight, the hit test of a point, the painting of the text and selection, and the blinking
// cursor.

#include "controls/standard/YEdit.h"

#include <algorithm>

#include "controls/standard/YEditInternals.h"
#include "controls/standard/YScrollBar.h"
#include "core/YException.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/YFont.h"

using editinternals::LineFeed;

namespace {

// Used with BlendMode::Invert for both the selection band and the cursor bar. They act on what is
// already drawn, so they must be painted after the text.
constexpr YColor InvertColor = 0xFFFFFFFFu;

}  // namespace

// ----- layout, scrolling and hit test -----------------------------------------------------------

YRect YEdit::GetTextRect()
{
    // Layout, hit test and painting take their area from here, so a change to it moves all of them
    // together.
    return GetClientArea();
}

// Rebuilds the line spans from Text and must run after each change of the text, the font or the
// width, because cursor movement, hit test and painting index the text through them. A single-line
// edit keeps the list empty, which GetCursorLine reports as -1.
void YEdit::LayoutText()
{
    if (!IsMultiLine()) {
        lines.clear();
        UpdateScrollBars();
        return;
    }
    lines.clear();
    const YRect area = GetTextRect();
    const int32_t w = area.x1 - area.x0;
    if (w < 0)
        return;
    YFont* font = EditFont();
    const YString& text = *Text;
    const int32_t length = text.Length();
    if (WrapsLines() && font != nullptr) {
        int32_t s = 0;
        int32_t n = length;
        while (n > 0) {
            // From s on in place: a copy of the rest for every line would make a relayout
            // quadratic in the length.
            int32_t e = font->GetLineBreak(text, s, w);
            // At least one character goes on each line, even if the area is too narrow for it;
            // otherwise s and n would not change and the loop would not end.
            e = std::clamp(e, 1, n);
            LineSpan line{s, e};
            s += e;
            n -= e;
            // The break count includes the line feed, but the span does not. "ab" and a line feed
            // give the span {0, 2}, and since nothing follows, the empty line {3, 0} is added so
            // that the cursor can stand below the last break.
            if (text[s - 1] == LineFeed) {
                line.length = e - 1;
                if (n == 0) {
                    lines.push_back(line);
                    lines.push_back(LineSpan{s, 0});
                    break;
                }
            }
            lines.push_back(line);
        }
    } else {
        // Only this branch measures the longest line, since the horizontal bar is shown only when
        // lines do not wrap. Wrapping without a font also ends up here and breaks at line feeds
        // alone.
        LongestLine = 0;
        int32_t s = 0;
        while (s < length) {
            int32_t end = text.FindChar(LineFeed, s);
            if (end < 0)
                end = length;
            lines.push_back(LineSpan{s, end - s});
            LongestLine = std::max(LongestLine, Width(text, s, end - s));
            s = end + 1;
        }
        // The loop ends once s reaches the length, so the empty line after a closing line feed has
        // to be added separately.
        if (length > 0 && text[length - 1] == LineFeed)
            lines.push_back(LineSpan{length, 0});
    }
    // Empty text still gets one empty line. This also keeps the upper bound of the clamp below
    // from becoming -1.
    if (lines.empty())
        lines.push_back(LineSpan{0, 0});
    FirstLine = std::clamp(FirstLine, 0, int32_t(lines.size()) - 1);
    // The rectangle includes its last row, hence the + 1. Only whole lines count: 110 rows at a
    // line height of 20 give 5.
    VisibleLines = (area.y1 - area.y0 + 1) / LineHeight();
    UpdateScrollBars();
}

// Passes the layout to the bars and takes the corrected scroll positions back. It is the
// counterpart of OnScrollBarChange, which copies the other way when the user moves a bar.
void YEdit::UpdateScrollBars()
{
    auto show = [](YScrollBar* bar, bool on) {
        if (bar->IsVisible() != on)
            bar->SetVisible(on);
    };
    if (!IsMultiLine()) {
        show(HorizontalBar, false);
        show(VerticalBar, false);
        return;
    }
    show(HorizontalBar, !WrapsLines());
    show(VerticalBar, true);
    const YRect area = GetTextRect();
    if (!WrapsLines()) {
        const int32_t longest = LongestLine;
        const int32_t page = std::max(std::min(longest + 1, area.x1 - area.x0), 1);
        // Positions run from 0 to longest inclusive, which makes longest + 1 of them. With longest
        // 300 and an area width of 100, the page is 100 and the last position 201, so a scroll of
        // 250 becomes 201.
        const int32_t position = std::max(std::min(longest + 1 - page, HorizontalScroll), 0);
        // The change notification is off because the scroll fields are read back from the bars
        // right here.
        HorizontalBar->SetRange(0, longest, position, page, ChangeNotification::Off);
        HorizontalBar->SetEnabled(longest >= page);
        HorizontalScroll = HorizontalBar->GetScrollPosition();
    }
    const int32_t count = int32_t(lines.size());
    const int32_t page = std::max(std::min(VisibleLines, count), 1);
    // Keeps the last page full: with 50 lines and a page of 10, a FirstLine of 45 becomes 40. If
    // all lines fit, the position is 0 and the bar is disabled.
    const int32_t position = std::max(std::min(count - page, FirstLine), 0);
    VerticalBar->SetRange(0, count - 1, position, page, ChangeNotification::Off);
    VerticalBar->SetEnabled(page < count);
    FirstLine = VerticalBar->GetScrollPosition();
}

int32_t YEdit::GetCursorLine() const
{
    if (lines.empty())
        return -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start <= Cursor && Cursor <= lines[i].start + lines[i].length)
            return int32_t(i);
    return int32_t(lines.size()) - 1;
}

// Scrolls no further than needed to bring the cursor into view. A single-line edit is left out
// because FirstShownCharacter does this for it while painting.
void YEdit::ScrollToCursor()
{
    if (!IsMultiLine())
        return;
    const int32_t c = GetCursorLine();
    if (c < 0)
        return;
    int32_t first = FirstLine;
    if (c < first)
        first = c;
    else if (c >= first + VisibleLines)
        first = c - VisibleLines + 1;
    if (first != FirstLine) {
        FirstLine = std::max(first, 0);
        UpdateScrollBars();
        Repaint();
    }
    if (WrapsLines())
        return;
    const LineSpan line = lines[size_t(c)];
    // In a multi-line edit HorizontalScroll counts pixels. With 100 visible columns, no scroll and
    // x at 150, the scroll becomes 51, which puts the bar in the last visible column.
    const int32_t x = Width(*Text, line.start, Cursor - line.start);
    const int32_t h = HorizontalScroll;
    const YRect area = GetTextRect();
    const int32_t a = area.x1 - area.x0 + 1;
    int32_t scroll = h;
    if (x < h)
        scroll = std::max(x, 0);
    else if (x >= h + a)
        scroll = x < a ? 0 : x - a + 1;
    if (scroll != h) {
        HorizontalScroll = scroll;
        UpdateScrollBars();
    }
}

void YEdit::OnScrollBarChange(ControlEventArgs&)
{
    FirstLine = VerticalBar->GetScrollPosition();
    HorizontalScroll = HorizontalBar->GetScrollPosition();
    Repaint();
}

int32_t YEdit::PositionFromPoint(int32_t x, int32_t y)
{
    // The code below measures from the left edge, which does not match centred text, so a click
    // there leaves the cursor where it is.
    if (IsCentered())
        return Cursor;
    const YString shown = DisplayText();
    const YRect area = GetTextRect();
    YFont* font = EditFont();
    if (IsMultiLine()) {
        if (lines.empty())
            return 0;
        const int32_t height = LineHeight();
        // Works in 64 bits because line height times FirstLine can exceed 32 bits in a long text.
        // With a height of 20, FirstLine 10 and y 45 in an area starting at 0, the row is 245 / 20
        // = 12. A point above the area gives an earlier row, so a drag can scroll upwards.
        const int64_t row = (int64_t(y) + int64_t(height) * FirstLine - area.y0) / height;
        const LineSpan line = lines[size_t(std::clamp<int64_t>(row, 0, int64_t(lines.size()) - 1))];
        const int32_t fit =
            font != nullptr ? font->GetFittingLength(shown.Mid(line.start, line.length), x + HorizontalScroll - area.x0)
                            : 0;
        return line.start + std::max(fit, 0);
    }
    int32_t a = x - area.x0;
    // In a single-line edit HorizontalScroll is the index of the first shown character, not a
    // pixel offset as in a multi-line one.
    int32_t d = std::clamp(HorizontalScroll, 0, shown.Length());
    if (a >= 0)
        return d + (font != nullptr ? std::max(font->GetFittingLength(shown.Mid(d), a), 0) : 0);
    // For a point left of the area, walks back over the hidden characters until their widths cover
    // the distance. With d at 5, widths of 10 and a at -15, two characters are needed and the
    // result is 3.
    while (d > 1) {
        a += Width(shown, d - 1, 1);
        if (a >= 0)
            break;
        --d;
    }
    return d - 1;
}

// ----- painting ------------------------------------------------------------------------------------

void YEdit::Paint(YDrawer& drawer)
{
    // With no text to show there is nothing to select, so a selection left over is dropped before
    // the painting reads it.
    const YString shown = DisplayText();
    if (shown.IsEmpty())
        CollapseSelection();
    YFont* font = drawer.GetFont(GetOwnFont());
    if (font == nullptr || font->face == nullptr)
        return;
    const YColor color = drawer.GetColor(TextColorIndex);
    const YRect area = GetTextRect();
    const YRect oldClip = drawer.GetClip();
    // Intersects the caller's clip with the text area, so that long lines do not run over the
    // edit's border. The old clip is put back at the end; the returns before SetClip need no
    // restoring.
    const YRect clip{std::max(oldClip.x0, area.x0), std::max(oldClip.y0, area.y0), std::min(oldClip.x1, area.x1),
                     std::min(oldClip.y1, area.y1)};
    if (clip.x1 < clip.x0 || clip.y1 < clip.y0)
        return;
    drawer.SetClip(clip);
    // An empty edit is still painted while it has the focus, because the cursor bar must show.
    if (!shown.IsEmpty() || IsFocused()) {
        if (IsMultiLine())
            PaintMultiLine(drawer, *font, color, area);
        else
            PaintSingleLine(drawer, *font, color, area);
    }
    drawer.SetClip(oldClip);
}

void YEdit::PaintMultiLine(YDrawer& drawer, YFont& font, YColor color, const YRect& area)
{
    const YString& text = *Text;
    // The loop below advances y by this height, so a value of 0 would keep it from moving down the
    // area.
    const int32_t height = std::max(font.face->lineHeight, 1);
    const int32_t x0 = area.x0 - HorizontalScroll;
    const TextLayout alignment = IsCentered() ? TextLayout::SingleLine | TextLayout::Center : TextLayout::SingleLine;
    const bool selected = SelectionEnd >= 0;
    const auto [first, last] = GetSelectionRange();
    const YPen pen{InvertColor, 1, BlendMode::Invert};
    int32_t y = area.y0;
    for (size_t i = size_t(std::max(FirstLine, 0)); i < lines.size() && y <= area.y1; ++i, y += height) {
        const LineSpan line = lines[i];
        const YString shownLine = text.Mid(line.start, line.length);
        drawer.AlignedTextOut(font, YRect{x0, y, area.x1, area.y1}, shownLine, alignment, color, BlendMode::AlphaBlend);
        if (selected) {
            const int32_t a = std::max(first - line.start, 0);
            // Cuts the inclusive selection range to this line, in offsets from its start. For the
            // line {10, 5} and a selection from 12 to 20, a is 2 and b is 4, a band of three
            // characters. A line outside the selection gets b below a and no band.
            const int32_t b = std::min(last - line.start, line.length - 1);
            if (b >= a) {
                const int32_t left = x0 + Width(shownLine, 0, a);
                YRect band{left, y, left + Width(shownLine, a, b - a + 1) - 1, y + height - 1};
                drawer.FillRectangle(band, InvertColor, BlendMode::Invert);
            }
        }
        const int32_t offset = Cursor - line.start;
        const bool lastLine = i + 1 == lines.size();
        if (offset >= 0 && (offset <= line.length || lastLine) && BlinkPhase == 1 && !IsReadOnly()) {
            const int32_t x = x0 + Width(shownLine, 0, std::min(offset, line.length));
            drawer.Line(YPoint{x, y}, YPoint{x, y + height - 1}, pen);
        }
    }
}

// Chooses the first character to draw so that the cursor is in sight, and stores it in
// HorizontalScroll for PositionFromPoint. A single-line edit therefore scrolls during painting,
// not when the cursor moves.
int32_t YEdit::FirstShownCharacter(YFont& font, const YString& shown, const YRect& area)
{
    const int32_t room = area.x1 - area.x0;
    const int32_t length = shown.Length();
    int32_t s = std::clamp(HorizontalScroll, 0, length);
    // Text that fits as a whole is shown from its start, even if an earlier, longer text had been
    // scrolled.
    if (font.GetTextWidth(shown) < room) {
        s = 0;
    } else if (Cursor < s) {
        s = Cursor;
    } else {
        int32_t w = font.GetTextWidth(shown.Mid(s, Cursor - s));
        // Drops characters on the left until the stretch up to the cursor fits. With widths of 10,
        // room for 35 and the cursor at 6, the width goes 60, 50, 40, 30 and s ends at 3.
        // Subtracting one advance at a time saves measuring the rest anew for each step.
        while (w > room && s < length) {
            if (s + 1 < std::min(Cursor, length))
                w -= font.CharacterAdvance(shown[s]);
            else
                w = 0;
            ++s;
        }
    }
    if (s != HorizontalScroll) {
        const bool reset = s == 0;
        HorizontalScroll = s;
        if (reset)
            UpdateScrollBars();
    }
    return s;
}

// Draws and measures DisplayText, not Text, so that the band and the bar line up with the
// characters on the screen.
void YEdit::PaintSingleLine(YDrawer& drawer, YFont& font, YColor color, const YRect& area)
{
    const YString shown = DisplayText();
    const int32_t s = FirstShownCharacter(font, shown, area);
    const YString visible = shown.Mid(s);
    drawer.AlignedTextOut(font, area, visible,
                          IsCentered() ? TextLayout::SingleLineCentered : TextLayout::SingleLineVCenter, color,
                          BlendMode::AlphaBlend);
    if (SelectionEnd >= 0) {
        const auto [first, last] = GetSelectionRange();
        const int32_t a = std::max(first - s, 0);
        const int32_t b = std::max(last - s, 0);
        if (b >= a) {
            const int32_t left = area.x0 + Width(visible, 0, a);
            YRect band{left, area.y0, left + Width(visible, a, b - a + 1) - 1, area.y1};
            drawer.FillRectangle(band, InvertColor, BlendMode::Invert);
        }
    }
    if (BlinkPhase == 1 && !IsReadOnly()) {
        // FirstShownCharacter returns an index at or before the cursor, so this measures the shown
        // characters to the left of the bar.
        const int32_t x = area.x0 + Width(visible, 0, Cursor - s);
        drawer.Line(YPoint{x, area.y0}, YPoint{x, area.y1}, YPen{InvertColor, 1, BlendMode::Invert});
    }
}

// ----- blinking ------------------------------------------------------------------------------------

void YEdit::StartBlink()
{
    // The bar is made visible before the timer starts, so it shows at once and stays steady when
    // CursorBlinks is off. The timer is created on first use and kept for later starts.
    BlinkPhase = 1;
    Repaint();
    if (!CursorBlinks)
        return;
    try {
        if (!timer)
            timer = std::make_unique<BlinkTimer>(*this);
        timer->Start(BlinkPeriodMs);
    } catch (const YException& error) {
        // Without a native window system the bar stays drawn and does not blink.
        DoNothing(error.message);
    }
}

// Phase 0 hides the bar, since the paint methods draw it only in phase 1. The timer is stopped but
// not destroyed, and it does not exist if the edit has not started blinking.
void YEdit::StopBlink()
{
    BlinkPhase = 0;
    Repaint();
    if (timer)
        timer->Stop();
}

// Called by BlinkTimer on each tick, through the reference it holds to this edit.
void YEdit::OnCursorTimer()
{
    BlinkPhase = BlinkPhase == 1 ? 0 : 1;
    RefreshAndUpdateWindow();
}
