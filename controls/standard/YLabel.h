#pragma once
// The labels: passive captioned controls that show a text, an icon or a styled document, and
// the colour swatch. None takes the keyboard focus; all are mouse-transparent in the standard
// controls' sense (hover and focus changes do not repaint them, their parent answers cursor
// queries) and never use the style's upper case.
//
//     auto* name = new YLabel(panel, "name", MakeTextPainter("Name", TextLayout::SingleLineVCenter), LabelWidth::Natural);
//     YMultilineLabel* label = AddLabeledControl(*grid, YString("Volume"), *knob);
//
// - YLabel ("static"): one line, vertically centred; with LabelWidth::Natural its horizontal
//   layout ratio is 0, with LabelWidth::Stretch it keeps the base's.
// - YMultilineLabel ("label"): the label of a row, placed left and centred, ratios 0 and 0; it
//   measures style metric 7 wider so that a gap stays before the control after it.
// - "multilinestatic": a plain YCaptionedControl with the label defaults, several lines,
//   ratios 100 and 100 (MakeMultilineStatic).
// - YColorLabel: a swatch of an explicit colour, or of a style colour while the explicit
//   colour's alpha is 0, under its optional content.

#include <cstdint>

#include "controls/standard/YCaptionedControl.h"

// The content alpha of labels.
constexpr uint8_t LabelContentAlpha = 180;

// Tab stop off, mouse-transparent, no upper case, the label type and the label content alpha.
void ApplyLabelDefaults(YCaptionedControl& control);
// Mouse-transparent in the standard controls' sense: hover does not repaint the control and
// cursor queries go to its parent; it still receives messages.
void MakeMouseTransparent(YControl& control);

enum class LabelWidth : bool { Natural = false, Stretch = true };

class YLabel : public YCaptionedControl {
public:
    YLabel(YControl* parent, const YString& id, const YTextPainterPtr& content, LabelWidth width);
    ~YLabel() override;
};

class YMultilineLabel : public YCaptionedControl {
public:
    YMultilineLabel(YControl* parent, const YString& id, const YTextPainterPtr& content);
    ~YMultilineLabel() override;
    // The captioned size, with style metric 7 added to a reported width.
    void GetContentSize(int32_t& width, int32_t& height) override;
};

// The "multilinestatic" of the registry: a YCaptionedControl with an empty text of several
// lines (TextLayout::VCenter) and the label defaults, ratios 100 and 100.
YCaptionedControl* MakeMultilineStatic(YControl* parent, const YString& id);

class YColorLabel : public YCaptionedControl {
public:
    static constexpr uint8_t Clickable = 0x01;  // shows the "link" cursor

    // An empty one-line content, control type 1 (no frame), the field defaults below.
    YColorLabel(YControl* parent, const YString& id);
    ~YColorLabel() override;

    // 1 x 1 without an icon, a document or a text; else the captioned size.
    void GetContentSize(int32_t& width, int32_t& height) override;
    // The swatch in the client area shrunk by the inset, then the content over it.
    void Paint(YDrawer& drawer) override;
    // The "link" cursor while clickable; else the base's.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;

    // The swatch's colour: the explicit colour, else the colour index's, its alpha scaled by
    // the opacity and by the alpha of style colour 1.
    YColor SwatchColor(YDrawer& drawer) const;

    StyleColor ColorIndex = StyleColor::Shape;
    uint8_t Opacity = 255;
    YColor Color = 0x00FFFFFF;  // alpha 0: the colour index is used
    int32_t CornerRadius = 0;
    int32_t Inset = 0;
    uint8_t LabelFlags = 0;

private:
    bool ShowsContent();
};

// A row of a container: a YMultilineLabel with the text, named after the control's id followed
// by "Label", ratios 0 and 0, then the control (horizontal ratio 100, the label its companion),
// both added to the container's last layout, or to a new two-column grid without one.
YMultilineLabel* AddLabeledControl(YControl& container, const YString& text, YControl& control);
