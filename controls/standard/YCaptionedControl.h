#pragma once
// YCaptionedControl: the base of every control whose face is a text, an icon or a styled
// document (labels, buttons, check boxes, the value controls, list items). It adds two things
// to YControl:
// - the content: a shared, copy-on-write YTextPainterPtr that the control measures itself from
//   and paints; whoever passed it in keeps its own handle;
// - the caption: an optional text drawn turned by 90 degrees. It is rendered once with the
//   control's font into a cached 8-bit mask, which then becomes the content (a painter showing
//   the mask in style colour 1). The mask is rendered again only after SetCaption, a style
//   change (DetachStyle) or a change of the font's line height; content set in between stays.
//
//     auto* label = new YCaptionedControl(panel, "name", MakeTextPainter("Name", TextLayout::SingleLineVCenter));
//     label->SetContent(MakeTextPainter("Other", TextLayout::SingleLineVCenter));     // repaints
//     label->SetCaption("Volume", CaptionDirection::BottomToTop);
//
// Rules: GetContentSize reports the natural width only with report bit 0 and the height only
// with bit 1 (both set at first); with neither it leaves the caller's values and renders
// nothing. Measuring uses the window painter's drawer, else a stand-alone drawer that serves
// the style only, so no window surface is needed. An empty caption never replaces the content.
//
// Threads: the caption lock (recursive) guards the content handle, the caption text, the mask
// and the rendered line height; a copy from GetContent may be used after the lock is released
// because shared painters are never changed in place. ContentHandle and LoadProperties do not
// lock: they serve the GUI thread while the control is built.

#include <cstdint>

#include "controls/YControl.h"
#include "core/YLock.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/text/TextPainterPtr.h"

enum class CaptionDirection : uint8_t {
    TopToBottom = 0,  // turned clockwise
    BottomToTop = 1,  // turned counter-clockwise
};

class YCaptionedControl : public YControl {
public:
    // The report flags of GetContentSize.
    static constexpr uint8_t ReportWidth = 0x01;
    static constexpr uint8_t ReportHeight = 0x02;

    YCaptionedControl(YControl* parent, const YString& id, const YTextPainterPtr& content);
    ~YCaptionedControl() override;

    // ----- YControl operations -------------------------------------------------------------
    // The control's properties, then the content's ("stml", "text", "icon", "bitmap", "font",
    // "alignment", "borderx", "bordery", "spacebetweentextandbitmap").
    void LoadProperties(YElement& node) override;
    // The style goes; the caption is rendered again with the next style's font.
    void DetachStyle() override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    // The content's width for a height (axis 1) or height for a width (axis 0); the caption is
    // not rendered here.
    int32_t ComputePlasticSize(int32_t axis, int32_t length) override;
    // Types above 1: the style's frame. Types 0 and 1: only a highlighted control, filled with
    // the contrast colour of style colour 1.
    bool PaintBackground(YDrawer& drawer) override;
    // The content in the client area, within the drawer's clip, at the content alpha.
    void Paint(YDrawer& drawer) override;
    // The content (GetContent) when asked for.
    void DescribeTexts(const TextsRequest& request, ElementTexts& texts) override;

    // ----- operations added here, in their order -------------------------------------------
    // Called with the stored handle just after SetContent or SetContentShared replaced it.
    virtual void PrepareContent(YTextPainterPtr& content);
    // A new handle sharing the content. The drawer (may be null) and the room available (may
    // be 0 x 0) let classes choose another content by state or by room.
    virtual YTextPainterPtr GetContent(YDrawer* drawer, int32_t width, int32_t height);
    // The stored handle itself, not locked and not copied.
    virtual YTextPainterPtr& ContentHandle();

    // Shares the content, then PrepareContent and a repaint; the same plain text as the stored
    // content (IsSamePlainText) changes nothing.
    void SetContent(const YTextPainterPtr& content);
    // The same without the repaint: for a content replaced in place while it is shown.
    void SetContentShared(const YTextPainterPtr& content);
    // Stores the caption for the next measurement or paint; neither repaints nor relayouts.
    // (The control core's SetCaption, the caption-strip text, stays beside it.)
    void SetCaption(const YString& text, CaptionDirection direction);
    using YControl::SetCaption;
    const YString& GetCaptionText() const { return captionText; }
    // Renders the caption into the mask when it is empty or the font's line height changed,
    // and shows the mask as the content.
    void RenderCaption();
    // Fills the row: horizontal ratio 100, placement 0, the content on one line centred both
    // ways.
    void SetCentredSingleLine();

    // The contrast colour of a colour: black when its brightest channel is 128 or more, white
    // when it is 0, else scaled so that the brightest channel is 255; the alpha stays.
    static YColor ContrastColor(YColor color);

    uint8_t ReportFlags = ReportWidth | ReportHeight;
    uint8_t ContentAlpha = 255;
    // The marked item of a tab set, list or selector: types 0 and 1 fill their background.
    bool Highlighted = false;

protected:
    // The caption lock, for classes that keep further contents under it.
    YCriticalSectionLock& CaptionLock() { return captionLock; }

private:
    // RenderCaption's work, for callers that hold the caption lock already.
    void RenderCaptionHeld();

    YTextPainterPtr content;
    YCriticalSectionLock captionLock;
    YString captionText;
    YAlphaMask captionMask;
    CaptionDirection captionDirection = CaptionDirection::BottomToTop;
    int32_t renderedLineHeight = 0;
};
