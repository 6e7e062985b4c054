/*
 * Gives graph sources their default behaviour and manages their ties to an editor, an overlay and
 * an attachment. The overlay forwards its painting to the source, and the destructor leaves the
 * editor before it frees an owned attachment. The other operations are neutral defaults, apart
 * from the colour calculation.
 */
#include "graphs/editor/GraphSource.h"

#include <algorithm>

#include "graphics/drawing/YDrawer.h"
#include "graphics/drawing/YDrawerOffset.h"
#include "graphs/editor/YGraphEditor.h"

GraphSourceOverlay::GraphSourceOverlay(YGraphEditor& editor, GraphSource& source)
    : YControl(&editor, YString()), source(&source), editor(&editor)
{
    SetControlType(ControlKind::NoBackground);
}

void GraphSourceOverlay::Paint(YDrawer& drawer)
{
    // The source paints in editor coordinates and sees the editor's size.
    YDrawerOffset offset(&drawer, YPoint{-GetPosition().x, -GetPosition().y});
    // Without these the source would lay itself out for the overlay's size.
    offset.sizeOverrideWidth = editor->GetSize().x;
    offset.sizeOverrideHeight = editor->GetSize().y;
    source->Paint(*editor, offset);
}

GraphSource::~GraphSource()
{
    // Derived destructors have already run here, so virtual calls on this source reach the base
    // versions.
    if (editor != nullptr)
        editor->RemoveGraph(this);
    if (ownsAttachment)
        delete attachment;
    attachment = nullptr;
}

bool GraphSource::LoadPreset(YElement&, YControl*)
{
    return false;
}

void GraphSource::GetColor(YColor& out, YGraphEditor&, YDrawer& drawer)
{
    const YColor style = drawer.GetColor(colorIndex);
    const uint32_t styleAlpha = ColorAlpha(style);
    auto scaled = [this](uint32_t alpha) {
        const double a = std::clamp(double(alpha) * double(opacity), 0.0, 255.0);
        // Clamping lets NaN through, and converting NaN to an integer is undefined, so it becomes
        // 0.
        return uint32_t(a == a ? a : 0);
    };
    uint32_t alpha;
    YColor rgb;
    if (ColorAlpha(color) != 0) {
        rgb = color & 0x00FFFFFFu;
        // Adding 1 keeps full alpha exact: (255 + 1) * 200 >> 8 is 200, where 255 * 200 >> 8 would
        // give 199.
        alpha = ((scaled(ColorAlpha(color)) + 1) * styleAlpha) >> 8;
    } else {
        rgb = style & 0x00FFFFFFu;
        alpha = scaled(styleAlpha);
    }
    if (alpha < 2)
        alpha = 1;
    out = rgb | (alpha << 24);
}

void GraphSource::GetDefaultRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = 0;
    maxX = 1;
    minY = 0;
    maxY = 1;
}

void GraphSource::Paint(YGraphEditor&, YDrawer&) {}

void GraphSource::GetMinimalSize(int32_t& width, int32_t& height, YGraphEditor&)
{
    width = 0;
    height = 0;
}

int32_t GraphSource::OnMessage(YGraphEditor&, ControlMessage&)
{
    return 0;
}

StdCursor GraphSource::GetCursorAt(YGraphEditor&, const YPoint&, StyleCursor*&)
{
    return StdCursor::Unset;
}

void GraphSource::BuildHelpText(YElement&, int32_t) {}

void GraphSource::Reactivate(YGraphEditor&) {}

void GraphSource::Document(YGraphEditor&, DocumentationContext&) {}

void GraphSource::UpdateLayout(YGraphEditor&) {}

bool GraphSource::SaveState(YElement&)
{
    return false;
}

void GraphSource::LoadState(YElement&) {}

void GraphSource::SetAttachment(YOwnedObject* object, bool owned)
{
    // Setting the same object again keeps it alive and just changes who owns it.
    if (ownsAttachment && attachment != object)
        delete attachment;
    attachment = object;
    ownsAttachment = owned;
}
