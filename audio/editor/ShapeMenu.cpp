/*
 * Draws the pictures of the basic shapes and runs the popup menu from which the signal-generator
 * editor picks one. OnShapeMenu builds an item per shape from its name and its picture, and the
 * chosen item's value comes back through OnShapeMenuChoice as the shape to select. The pictures
 * are drawn on first use and stay in the editor's shapeMenuIcons; the items' painters merely point
 * at them, so the slots must outlive an open menu.
 */
#include "audio/editor/ShapeMenu.h"

#include <algorithm>
#include <cmath>

#include "audio/editor/SignalGeneratorEditor.h"
#include "audio/generator/ShapeTables.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YKnob.h"
#include "dsp/ShapeNames.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/text/TextPainter.h"
#include "gui/VirtualKeys.h"

namespace {

}  // namespace

void DrawShapePicture(YBitmap& picture, int32_t shape, int32_t width, int32_t height, YColor color)
{
    // Odd sizes give the picture an exact middle row: a height of 40 becomes 41 rows with row 20
    // in the middle.
    const int32_t w = width | 1;
    const int32_t h = height | 1;
    const int32_t middle = h / 2;
    // Negative because rows count downwards. For height 40 the scale is -20, so +1 lands on row 0
    // and -1 on row 40.
    const double scale = -double(height & ~1) / 2.0;
    auto row = [&](double v) { return v * scale + middle; };

    picture.SetSize(w, h);
    picture.Fill(color & 0x00FFFFFFu);
    const float* table = ShapeTables[std::clamp(shape, 0, BasicShapeCount - 1)];
    const YColor rgb = color & 0x00FFFFFFu;
    const uint32_t alpha = color >> 24;
    // A quarter of the alpha: 255 gives 256 / 4 = 64.
    const YColor fill = rgb | (((alpha + 1) / 4) << 24);

    YDrawerToYBitmap drawer(&picture);
    YPointDArray curve;
    // Starts from the period's last value at the left edge, so a jump across the wrap shows as a
    // vertical stroke there.
    curve.Append(YPointD{0, row(table[ShapeLength - 1])});
    const double step = double(ShapeLength) / double(w);
    for (int32_t x = 0; x < w; ++x) {
        // Rounding can reach ShapeLength itself in the last column; the remainder takes that back
        // to entry 0.
        const int64_t k = std::lrint(step * x) % ShapeLength;
        const double y = row(table[k]);
        curve.Append(YPointD{double(x), y});
        const int32_t yr = int32_t(std::lrint(y));
        YRect column{x, std::min(middle, yr), x, std::max(middle, yr)};
        drawer.FillRectangle(column, fill, BlendMode::Overlay);
    }
    curve.Append(YPointD{double(w), row(table[0])});
    drawer.PolyLineF(curve, YPen{rgb | 0xFF000000u, 1, BlendMode::Overlay}, YPoint{0, 0});
}

void MakeIconTextPainter(YTextPainterPtr& handle, const YString& text, YBitmap* bitmap, int32_t iconPosition)
{
    YTextPainterPtr made;
    YTextPainter& painter = made.Edit();
    painter.SetText(text);
    painter.SetBitmap(bitmap);
    painter.iconPosition = iconPosition;
    // The handle is replaced only now, once the painter is complete.
    handle = made;
}

YBitmap* SignalGeneratorEditor::GetShapeMenuPicture(int32_t shape)
{
    // Size and colour are read only while the slot is empty. The index must lie within
    // shapeMenuIcons.
    std::unique_ptr<YBitmap>& slot = shapeMenuIcons[shape];
    if (slot == nullptr) {
        YStyles* style = GetScaledStyle();
        const int32_t w = style != nullptr ? style->ScaleX(ShapePictureWidth) : ShapePictureWidth;
        const int32_t h = style != nullptr ? style->ScaleY(ShapePictureHeight) : ShapePictureHeight;
        auto picture = std::make_unique<YBitmap>();
        DrawShapePicture(*picture, shape, w, h, GetColor(StyleColor::Shape));
        slot = std::move(picture);
    }
    return slot.get();
}

void SignalGeneratorEditor::ResetPhase()
{
    generator->Edited.Phase = 0;
    EventArgument args;
    // Raised after the value is stored, so that listeners read the new phase.
    generator->SettingEvents[4].ExecuteImmediately(args);  // event 5, "Phase"
    ApplyAndTell();
}

void SignalGeneratorEditor::OnShapeMenu(ControlEventArgs&)
{
    if ((GetKeyModifiers(*this) & keystate::Ctrl) != 0) {
        ResetPhase();
        return;
    }
    auto* menu = new PopupList(this, YString("Menu"));
    MakeCurrentPopup(*menu);
    menu->columnCount = ShapeMenuColumns;
    for (int32_t i = 0; i < ShapeMenuEntryCount; ++i) {
        YTextPainterPtr painter;
        MakeIconTextPainter(painter, YString::FromLatin1(GetShapeName(i)), GetShapeMenuPicture(i),
                            YTextPainter::IconAbove);
        YTextPainter& edit = painter.Edit();
        edit.SetBorders(YPoint{ShapeMenuBorder, ShapeMenuBorder});
        edit.layoutFlags = TextLayout::SingleLineCentered;
        menu->AddItem(new PopupListItem(painter, i));
    }
    menu->choiceEvent.Connect(this, &SignalGeneratorEditor::OnShapeMenuChoice);
    menu->Open();
    menu->ShowModeless();
    menu->UpdateWindow();
}

void SignalGeneratorEditor::OnShapeMenuChoice(PopupChoiceArgs& args)
{
    ChooseShape(args.value);
}
