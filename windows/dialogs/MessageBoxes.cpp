#include "windows/dialogs/MessageBoxes.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "controls/ControlInternals.h"
#include "controls/ForcedCursorSuspension.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "graphics/text/StmlDocument.h"
#include "graphics/text/StmlElements.h"
#include "gui/WindowSystem.h"

namespace {

constexpr uint8_t CentredBothWays = 0;
constexpr int32_t MessageBorder = 10;
constexpr int32_t ButtonMinimalClientHeight = 24;

// The message's natural width, measured with the box's drawing surface: its widest line.
int32_t NaturalWidth(YControl& box, const YTextPainterPtr& message)
{
    if (message.IsEmpty())
        return 0;
    controlinternals::MeasuringDrawer measuring(box);
    int32_t width = 0;
    int32_t height = 0;
    message->GetSize(message, measuring.Get(), width, height);
    return width;
}

// The "Info" label of a box. Its minimal size is the message wrapped at the width the box gives
// it, with every line in it: the plastic fit alone would aim at the screen's proportion, which
// may leave the last line outside the label.
class MessageLabel : public YLabel {
public:
    MessageLabel(YControl* parent, const YTextPainterPtr& content)
        : YLabel(parent, YString("Info"), content, LabelWidth::Stretch)
    {
    }
    void AdjustMinimalSize(YPoint& size) override
    {
        YStyles* style = GetScaledStyle();
        const int32_t least = style != nullptr ? style->ScaleX(GetMinClientSize().x) : GetMinClientSize().x;
        const int32_t width = std::max(textWidth, least);
        const int32_t height = ComputePlasticSize(0, width);
        // The box measures its client control without the layout border it then places the
        // label inside: the border's room is part of the label's minimal size.
        UpdateEffectiveBorder();
        const YPoint room{2 * GetEffectiveBorder(LayoutAxis::X), 2 * GetEffectiveBorder(LayoutAxis::Y)};
        size.x = (style != nullptr ? style->AddBorders(this, false, width) : width) + room.x;
        size.y = (style != nullptr ? style->AddBorders(this, true, height) : height) + room.y;
    }

    int32_t textWidth = 0;  // pixels: the width the message wraps at
};

// A single-line paragraph of a styled message (a path on a line of its own) keeps its line where
// it fits; a box is no wider than its limit, and a longer line would be cut at the box's edge,
// so it wraps there as the rest of the message does, a path at its separators.
void LetSingleLinesWrap(StmlBlock& block)
{
    for (const std::unique_ptr<StmlElement>& child : block.children) {
        if (auto* paragraph = dynamic_cast<StmlParagraph*>(child.get()))
            paragraph->flags &= ~TextLayout::SingleLine;
        else if (auto* inner = dynamic_cast<StmlBlock*>(child.get()))
            LetSingleLinesWrap(*inner);
        else if (auto* row = dynamic_cast<StmlTableRow*>(child.get()))
            for (const std::unique_ptr<StmlTableCell>& cell : row->cells)
                LetSingleLinesWrap(*cell);
    }
}

// The message as the box shows it: centred, and wrapping where it was one line.
YTextPainterPtr PrepareMessage(const YTextPainterPtr& message)
{
    YTextPainterPtr prepared = message;
    YTextPainter& painter = prepared.Edit();
    painter.alignment = CentredBothWays;
    if (painter.layoutFlags == TextLayout::SingleLineVCenter)
        painter.layoutFlags = TextLayout::VCenter;
    if (painter.document)
        LetSingleLinesWrap(*painter.document);
    return prepared;
}

// One button of a box: its face, its modal value and, when given, its colour.
struct ButtonSpec {
    YTextPainterPtr content;
    int32_t modalValue = ModalOk;
    YColor color = 0;  // 0: the style's
};

YTextPainterPtr Face(const char* text, StdIcon icon)
{
    return MakeTextPainter(YString::FromLatin1(text), icon, YTextPainter::IconLeft);
}

enum class EscapeCloses : bool { No = false, Yes = true };

struct BoxSpec {
    BoxImage image = BoxImage::Notice;
    const char* defaultTitle = "Information";
    std::vector<ButtonSpec> buttons;
    int32_t defaultButton = -1;
    EscapeCloses escape = EscapeCloses::Yes;
    CloseWhenInactive closeWhenInactive = CloseWhenInactive::No;
};

// Builds the box, runs it modally with the forced cursor lifted, and answers the modal result.
int32_t RunBox(YControl& parent, const YTextPainterPtr& message, const YString& title, const BoxSpec& spec)
{
    const YTextPainterPtr image = MakeStdBitmapPainter(int32_t(spec.image), FitPlacement::Centered);
    const YTextPainterPtr shared = message;
    MessageBoxWindow box(parent, title.IsEmpty() ? YString::FromLatin1(spec.defaultTitle) : title, shared, image,
                         int32_t(spec.buttons.size()), spec.defaultButton);
    ForcedCursorSuspension suspension;
    for (int32_t i = 0; i < box.GetButtonCount(); ++i) {
        const ButtonSpec& button = spec.buttons[size_t(i)];
        YButton* made = box.GetButton(i);
        made->SetContent(button.content);
        made->ModalValue = button.modalValue;
        if (button.color != 0)
            made->SetColorize(button.color);
    }
    if (spec.escape == EscapeCloses::No)
        box.SetFlag(ControlFlag::closeonescape, false);
    if (spec.closeWhenInactive == CloseWhenInactive::Yes)
        box.SetFlag(ControlFlag::CloseOnDeactivate, true);
    return box.ShowModal();
}

void RunCloseBox(YControl& parent, const YTextPainterPtr& message, const YString& title, BoxImage image,
                 const char* defaultTitle, YTextPainterPtr face)
{
    BoxSpec spec;
    spec.image = image;
    spec.defaultTitle = defaultTitle;
    spec.buttons = {ButtonSpec{std::move(face), ModalOk, 0}};
    spec.defaultButton = 0;
    RunBox(parent, message, title, spec);
}

YColor ColorOf(bool recommended)
{
    return recommended ? RecommendedButtonColor : DiscouragedButtonColor;
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(YControl& parent, const YString& title, const YTextPainterPtr& message,
                                   const YTextPainterPtr& image, int32_t count, int32_t defaultButton)
    : YControl(GuiRootOf(&parent), YString()), buttonCount(std::clamp(count, 0, MaximumButtons))
{
    InitWindow(&parent, title);

    SetFlag(ControlFlag::ResizableFromContent, false);
    SetFlag(ControlFlag::ResizableX, false);
    SetFlag(ControlFlag::ResizableY, false);
    SetFlag(ControlFlag::CloseOnDeactivate, false);
    SetFlag(ControlFlag::autosavestate, false);

    Image = new YLabel(this, YString("Image"), image, LabelWidth::Natural);

    const YTextPainterPtr shown = PrepareMessage(message);
    auto* info = new MessageLabel(this, shown);
    Info = info;
    SetClientControl(Info);
    Info->SetFlag(ControlFlag::plasticadaptsize, true);
    Info->SetLayoutRatio(YPoint{100, 100});
    Info->SetLayoutBorder(YPoint{MessageBorder, MessageBorder});
    Info->SetMinClientSize(LayoutAxis::X, MinimumMessageWidth);
    Info->SetFlag(ControlFlag::UpperCaseText, false);

    auto* row = new YSideLayout(this, SideBottom);
    for (int32_t i = 0; i < buttonCount; ++i) {
        auto* button = new YButton(this, YString("Button") + YString::FromInteger(i, 10, 0, ' '),
                                   MakeTextPainter(YString(), TextLayout::SingleLineVCenter));
        row->AddControl(button);
        Buttons[i] = button;
        button->ModalValue = ModalOk;
        button->SetMinClientSize(LayoutAxis::Y, ButtonMinimalClientHeight);
    }
    if (defaultButton >= 0 && defaultButton < buttonCount) {
        Buttons[defaultButton]->SetModalButton();
        Buttons[defaultButton]->SetFocus();
    }

    ExtraRow = new YSideLayout(this, SideBottom);
    auto* left = new YSideLayout(this, SideLeft);
    left->AddControl(Image);

    SetCaptionButtons(0);

    FitToMessage(NaturalWidth(*this, shown));
}

MessageBoxWindow::~MessageBoxWindow() = default;

YRect MessageBoxWindow::WorkArea()
{
    YWindowSystem* system = controlinternals::WindowSystem();
    if (system == nullptr)
        return YRect{0, 0, -1, -1};
    YControl* owner = GetOwner();
    return owner != nullptr ? system->GetWorkArea(owner) : system->GetWorkAreaAt(std::nullopt);
}

void MessageBoxWindow::FitToMessage(int32_t naturalWidth)
{
    YStyles* style = GetScaledStyle();
    const YRect area = WorkArea();
    int32_t limit = style != nullptr ? style->ScaleX(MaximumStartWidth) : MaximumStartWidth;
    // A screen narrower than the limit would squeeze the box afterwards and cut its lines.
    if (!area.IsEmpty())
        limit = std::min(limit, area.x1 - area.x0 + 1);
    auto* info = static_cast<MessageLabel*>(Info);
    const auto measure = [this] {
        ResetClientSizes();
        RecalcLayout();
        return GetMinimalSize().x;
    };
    // The message at its natural width first; a box wider than the limit gives its message
    // what the limit leaves beside the image, the borders and the frame.
    info->textWidth = naturalWidth;
    const int32_t wide = measure();
    if (wide > limit) {
        info->textWidth = std::max(1, naturalWidth - (wide - limit));
        measure();
    }
    if (!area.IsEmpty())
        WidenToFitHeight(area);
    StoreSize(GetMinimalSize());
    SetFlag(ControlFlag::LayoutValid, false);
}

void MessageBoxWindow::WidenToFitHeight(const YRect& area)
{
    const int32_t areaWidth = area.x1 - area.x0 + 1;
    const int32_t areaHeight = area.y1 - area.y0 + 1;
    if (GetMinimalSize().y <= areaHeight || GetMinimalSize().x >= areaWidth)
        return;
    // A message too tall for the screen at the limit takes more of the screen's width, as little
    // as lets it fit: the smallest width that does, found by halving.
    auto* info = static_cast<MessageLabel*>(Info);
    const auto heightAt = [this, info](int32_t textWidth) {
        info->textWidth = textWidth;
        ResetClientSizes();
        RecalcLayout();
        return GetMinimalSize().y;
    };
    int32_t fits = info->textWidth + (areaWidth - GetMinimalSize().x);
    int32_t tooNarrow = info->textWidth;
    if (heightAt(fits) <= areaHeight) {
        while (fits - tooNarrow > 1) {
            const int32_t middle = tooNarrow + (fits - tooNarrow) / 2;
            if (heightAt(middle) <= areaHeight)
                fits = middle;
            else
                tooNarrow = middle;
        }
    }
    heightAt(fits);
}

YButton* MessageBoxWindow::GetButton(int32_t index) const
{
    return index >= 0 && index < buttonCount ? Buttons[index] : nullptr;
}

YTextPainterPtr MakeStdBitmapPainter(int32_t number, FitPlacement placement)
{
    YTextPainterPtr handle;
    YTextPainter& painter = handle.Edit();
    painter.SetStdBitmap(number);
    painter.iconPlacement = placement;
    return handle;
}

YTextPainterPtr MakeDocumentPainter(std::unique_ptr<YStmlDocument> document)
{
    YTextPainterPtr handle;
    handle.Edit().SetStmlDocument(std::move(document));
    return handle;
}

void ShowErrorBox(YControl& parent, const YTextPainterPtr& message, const YString& title)
{
    RunCloseBox(parent, message, title, BoxImage::Exclamation, "Error", Face("Close", StdIcon::Close));
}

void ShowInformationBox(YControl& parent, const YTextPainterPtr& message, const YString& title)
{
    RunCloseBox(parent, message, title, BoxImage::Notice, "Information", Face("Close", StdIcon::Close));
}

void ShowInformationOkBox(YControl& parent, const YTextPainterPtr& message, const YString& title)
{
    RunCloseBox(parent, message, title, BoxImage::Notice, "Information", Face("Ok", StdIcon::Ok));
}

bool ShowQuestionBox(YControl& parent, const YTextPainterPtr& message, BoxDefault yesIsDefault, const YString& title,
                     CloseWhenInactive closeWhenInactive)
{
    const bool yes = yesIsDefault == BoxDefault::Yes;
    BoxSpec spec;
    spec.image = BoxImage::Question;
    spec.defaultTitle = "Question";
    spec.buttons = {ButtonSpec{Face("Yes", StdIcon::Ok), ModalYes, ColorOf(yes)},
                    ButtonSpec{Face("No", StdIcon::Cancel), ModalNo, ColorOf(!yes)}};
    spec.defaultButton = yes ? 0 : 1;
    spec.escape = EscapeCloses::No;
    spec.closeWhenInactive = closeWhenInactive;
    return RunBox(parent, message, title, spec) == ModalYes;
}

int32_t ShowYesNoIgnoreBox(YControl& parent, const YTextPainterPtr& message, int32_t defaultChoice,
                           const YString& title)
{
    BoxSpec spec;
    spec.image = BoxImage::Question;
    spec.defaultTitle = "Question";
    const bool yesGreen = defaultChoice != 0;
    spec.buttons = {ButtonSpec{Face("Yes", StdIcon::Ok), ModalYes, ColorOf(yesGreen)},
                    ButtonSpec{Face("No", StdIcon::Cancel), ModalNo, ColorOf(!yesGreen)},
                    ButtonSpec{Face("Ignore", StdIcon::Help), ModalOk, 0}};
    spec.defaultButton = defaultChoice == 0 ? 0 : defaultChoice == 1 ? 1 : 2;
    spec.escape = EscapeCloses::No;
    switch (RunBox(parent, message, title, spec)) {
    case ModalOk: return -1;
    case ModalNo: return 0;
    case ModalYes: return 1;
    default:
        // No answer was given (the box got no native window): the default choice's answer
        // stands, so that a failure never reads as a Yes.
        return defaultChoice == 0 ? 1 : defaultChoice == 1 ? 0 : -1;
    }
}

int32_t ShowYesNoCancelBox(YControl& parent, const YTextPainterPtr& message, int32_t defaultChoice,
                           const YString& title)
{
    const int32_t defaultButton = defaultChoice == 0 ? 1 : defaultChoice == 1 ? 0 : defaultChoice;
    BoxSpec spec;
    spec.image = BoxImage::Question;
    spec.defaultTitle = "Question";
    spec.buttons = {ButtonSpec{Face("Yes", StdIcon::Ok), ModalYes, ColorOf(defaultButton == 0)},
                    ButtonSpec{Face("No", StdIcon::Cancel), ModalNo, ColorOf(defaultButton == 1)},
                    ButtonSpec{Face("Cancel", StdIcon::Cancel), ModalCancel, ColorOf(defaultButton == 2)}};
    spec.defaultButton = defaultButton;
    return RunBox(parent, message, title, spec);
}

int32_t ShowChoiceBox(YControl& parent, const YTextPainterPtr& message, const YTextPainterPtr& first,
                      const YTextPainterPtr& second, const YTextPainterPtr& third, int32_t recommended,
                      const YString& title)
{
    BoxSpec spec;
    spec.image = BoxImage::Question;
    spec.defaultTitle = "Question";
    spec.buttons = {ButtonSpec{first, ModalOk, ColorOf(recommended == 0)},
                    ButtonSpec{second, ModalCancel, ColorOf(recommended == 1)},
                    ButtonSpec{third, ModalYes, ColorOf(recommended == 2)}};
    spec.defaultButton = recommended;
    return RunBox(parent, message, title, spec);
}
