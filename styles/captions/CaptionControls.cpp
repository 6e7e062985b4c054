#include "styles/captions/CaptionControls.h"

#include "controls/ControlInternals.h"
#include "controls/YControlAttachment.h"
#include "controls/layouts/YLineLayouts.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/fonts/YFont.h"
#include "gui/VirtualKeys.h"
#include "styles/CaptionItemOrder.h"
#include "styles/YTexturedStyles.h"
#include "styles/captions/CaptionFrame.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t CaptionGap = 8;          // the spacer right of an item's button
constexpr int32_t TextAreaExtraWidth = 8;  // beside the caption text
constexpr uint8_t FullItemContentAlpha = 255;
constexpr uint8_t DimItemContentAlpha = 180;

// The window's caption buttons bits.
constexpr uint8_t CloseBit = 1;
constexpr uint8_t MaximizeBit = 2;
constexpr uint8_t MinimizeBit = 4;
constexpr uint8_t HelpBit = 8;

int32_t Clamp32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

StyleFont ClampFont(int32_t index)
{
    return FromStyleNumber<StyleFont>(std::clamp(index, 0, StyleFontCount - 1));
}

// The press handlers, bound to the window.
void OnHelpPressed(YControl* window, ControlEventArgs&)
{
    window->HandleHelpKey();
}
void OnCollapsePressed(YControl* window, ControlEventArgs&)
{
    window->OnCaptionCollapse();
}
void OnMinimizePressed(YControl* window, ControlEventArgs&)
{
    window->OnCaptionMinimize();
}
void OnMaximizePressed(YControl* window, ControlEventArgs&)
{
    window->OnCaptionMaximize();
}
void OnClosePressed(YControl* window, ControlEventArgs&)
{
    window->OnCaptionClose();
}
void OnDeveloperClick(YControl* window, ControlEventArgs&)
{
    window->HandleDeveloperKeys();
}
// A caption item's button: its switched state goes to the item, whose press event runs with it.
void OnItemPressed(YControl* window, ControlEventArgs& args)
{
    auto* button = static_cast<YButton*>(args.sender);
    if (button != nullptr)
        window->OnCaptionCheckBox(*button, button->IsOn());
}
void OnCaptionPanelDoubleClick(CaptionPanel* panel, ControlEventArgs&)
{
    OnCaptionDoubleClick(*panel);
}
// The button's on-change event reaches its item's second event.
void ForwardToItem(YControlAttachment* item, ControlEventArgs& args)
{
    ForwardEvent(item->secondEvent, args);
}

using PressHandler = void (*)(YControl*, ControlEventArgs&);

struct ButtonRequest {
    bool visible = false;
    YString id;
    YTextPainterPtr content;
    PressHandler press = nullptr;
    PressHandler rightClick = nullptr;
    bool gap = false;
    YControlAttachment* item = nullptr;
};

CaptionButton* MakeButton(CaptionDecoration& decoration, YControl& window, const ButtonRequest& request)
{
    auto* button = new CaptionButton(decoration.panel, request.id, request.content);
    YControlAttachment* item = request.item;
    if (item != nullptr && (item->FlagsA() & YControlAttachment::NoBackground) != 0) {
        button->SetControlType(ControlKind::NoBackground);
        button->SetShowBackground(false);
    }
    button->SetFlag(ControlFlag::tabstop, false);
    button->SetFlag(ControlFlag::ShowSubControlHelp, false);
    button->SetLayoutRatio(LayoutAxis::X, 0);
    if (item != nullptr) {
        const uint8_t b = item->FlagsB();
        button->ContentAlpha = (b & 0x40) != 0 ? FullItemContentAlpha : DimItemContentAlpha;
        button->SetLayoutRatio(LayoutAxis::X, item->layoutRatioX);
        button->SetMinClientSize(LayoutAxis::X, item->minimalClientWidth);
        button->SetMaximalSize(YPoint{item->maximalWidth, button->GetMaximalSize(LayoutAxis::Y)});
        button->SetFlag(ControlFlag::UpperCaseText, (b & 0x02) != 0);
        if ((b & 0x01) == 0) {
            button->SetFlag(ControlFlag::SizeFromLayout, false);
            button->SetFlag(ControlFlag::AutoMinimalWidth, false);
            button->SetFlag(ControlFlag::AutoMinimalHeight, false);
        }
        if ((b & 0x20) != 0) {
            button->ButtonFlags |= YButton::UseAlternateContent;
            button->SetAlternateContent(item->alternates[2]);
        }
    }
    button->RecalcLayout();
    if (request.press != nullptr)
        button->ClickEvent.ConnectFunction(&window, request.press);
    if (request.rightClick != nullptr)
        button->RightClickEvent.ConnectFunction(&window, request.rightClick);
    return button;
}

// Shows, makes or hides the slot's button; a shown button joins the panel's row, with its gap.
// True when the button was made here.
bool UpdateCaptionButton(CaptionDecoration& decoration, YControl& window, CaptionButton*& slot,
                         const ButtonRequest& request)
{
    if (!request.visible) {
        if (slot != nullptr)
            slot->SetVisible(false);
        return false;
    }
    bool made = false;
    if (slot != nullptr) {
        slot->SetContent(request.content);
        slot->SetVisible(true);
    } else {
        slot = MakeButton(decoration, window, request);
        made = true;
    }
    CaptionPanel& panel = *decoration.panel;
    panel.GetLayouts()[panel.GetLayouts().GetCount() - 1]->AddControl(slot);
    slot->SetColorize(panel.GetColorizeSetting());
    ++decoration.buttonCount;
    if (request.gap) {
        if (slot->spacer == nullptr) {
            slot->spacer = new YControl(&panel, YString());
            slot->spacer->SetControlType(ControlKind::Empty);
            slot->spacer->SetMinClientSize(YPoint{CaptionGap, 1});
            slot->spacer->SetLayoutRatio(YPoint{0, 0});
            // A gap, no control: Tab passes it by.
            slot->spacer->SetFlag(ControlFlag::tabstop, false);
        }
        slot->spacer->RecalcLayout();
        panel.GetLayouts()[panel.GetLayouts().GetCount() - 1]->AddControl(slot->spacer);
    }
    return made;
}

// The item's look and bindings on its button.
void ApplyItem(YControlAttachment& item, CaptionButton& button, YControl& window)
{
    const uint8_t a = item.FlagsA();
    const uint8_t b = item.FlagsB();
    button.SetFlag(ControlFlag::ListedInParentHelp, (a & YControlAttachment::ContributesHelp) != 0);
    button.SetVisible((a & YControlAttachment::Visible) != 0);
    button.SetFlag(ControlFlag::MouseTransparent, (a & YControlAttachment::IgnoresMouse) != 0);
    // The keyboard reaches what the mouse does: a button that takes clicks and shows the style's
    // focus ring is a Tab stop (a button without background has no ring to show).
    button.SetFlag(ControlFlag::tabstop,
                   (a & YControlAttachment::IgnoresMouse) == 0 && button.Kind() == ControlKind::CaptionButton);
    const bool withSubControls =
        (a & YControlAttachment::EnabledWithSubControls) == 0 || window.TestFlag(ControlFlag::EnabledSubControls);
    button.SetEnabled((a & YControlAttachment::Enabled) != 0 && withSubControls);
    const bool switchable = (a & YControlAttachment::Switchable) != 0;
    button.ButtonFlags =
        uint8_t(switchable ? button.ButtonFlags | YButton::Switchable : button.ButtonFlags & ~YButton::Switchable);
    button.SetColorize(item.colour);
    if (switchable) {
        const auto set = [&button](uint8_t bit, bool on) {
            button.ButtonFlags = uint8_t(on ? button.ButtonFlags | bit : button.ButtonFlags & ~bit);
        };
        set(YButton::ClickToggles, (a & YControlAttachment::ToggleOnPress) != 0);
        set(YButton::Unswitchable, (b & 0x08) != 0);
        if ((b & 0x10) != 0) {
            button.SetSwitchedContent(item.alternates[0]);
        } else {
            button.ClearSwitchedContent();
            button.Invalidate();
        }
        // The item's own storage too: the button and the item show one state.
        button.BindSwitched(BoolBinding::To(*const_cast<bool*>(item.toggle.Target())));
    }
    if (!item.alternates[1].IsEmpty())
        button.SetStateContent(item.alternates[1]);
    if (!item.secondBinding.IsOwnStorage())
        button.BindState(item.secondBinding);
}

// The item's holder, made and stored in the item when it has none.
CaptionButtonHolder& HolderOf(YControlAttachment& item)
{
    if (HashSetSlot* slot = item.cells.Find(CaptionButtonHolderTag); slot != nullptr && slot->pointer != nullptr)
        return *static_cast<CaptionButtonHolder*>(static_cast<YOwnedObject*>(slot->pointer));
    auto holder = std::make_unique<CaptionButtonHolder>();
    HashSetValue value{2, static_cast<YOwnedObject*>(holder.get()), 1};
    item.cells.Insert(CaptionButtonHolderTag, value);
    return *holder.release();
}

void UpdateItemButton(CaptionDecoration& decoration, YControl& window, YControlAttachment& item)
{
    CaptionButtonHolder& holder = HolderOf(item);
    auto* slot = static_cast<CaptionButton*>(holder.button);
    ButtonRequest request;
    request.visible = true;
    request.id = item.id;
    request.content = item.label;
    request.press = &OnItemPressed;
    request.gap = decoration.buttonCount > 0 && (item.FlagsB() & 0x04) != 0;
    request.item = &item;
    const bool made = UpdateCaptionButton(decoration, window, slot, request);
    holder.button = slot;
    if (made) {
        slot->GetTaggedData().Insert(CaptionCheckBindingTag, HashSetValue{1, &item, 0});
        slot->OnChangeEvent.ConnectFunction(&item, &ForwardToItem);
    }
    item.button = slot;
    ApplyItem(item, *slot, window);
    if (HashSetSlot* shared = item.cells.Find(0); shared != nullptr)
        slot->GetTaggedData().Insert(0, HashSetValue{shared->kind, shared->pointer, 0});
}

// Tab walks the panel's children in their order: the row's controls go last, left to right as
// they show, whenever the buttons were made.
void PutChildrenInRowOrder(CaptionPanel& panel, YLayout& row)
{
    for (int32_t i = 0; i < row.controls.GetCount(); ++i)
        panel.MoveChildBefore(row.controls[i], nullptr);
}

ButtonRequest StandardButton(const char* id, StdIcon icon, bool visible, PressHandler press)
{
    ButtonRequest request;
    request.visible = visible;
    request.id = YString::FromLatin1(id);
    request.content = MakeTextPainter(icon, FitPlacement::Centered);
    request.press = press;
    request.rightClick = &OnDeveloperClick;
    return request;
}

void UpdateStandardButtons(CaptionDecoration& d, YControl& w)
{
    const uint8_t bits = w.GetCaptionButtons();
    const bool window = w.IsWindow();
    UpdateCaptionButton(d, w, d.help,
                        StandardButton("Help", StdIcon::Help,
                                       (bits & HelpBit) != 0 && !w.TestFlag(ControlFlag::UseParentHelp),
                                       &OnHelpPressed));
    // Help is the window's own content, so Tab reaches it; the window-manager buttons after it
    // have their keys at the window manager.
    if (d.help != nullptr)
        d.help->SetFlag(ControlFlag::tabstop, true);
    // A collapsed area's button is the chevron that opens it again, so that open and closed differ.
    UpdateCaptionButton(d, w, d.collapse,
                        StandardButton("Collapse", w.IsCollapsed() ? StdIcon::DownThin : StdIcon::Collapse,
                                       w.HasCollapseButton(), &OnCollapsePressed));
    UpdateCaptionButton(d, w, d.minimize,
                        StandardButton("Minimize", StdIcon::Minimize,
                                       (bits & MinimizeBit) != 0 && window && w.CanMinimize(), &OnMinimizePressed));
    const bool maximizable =
        window && (bits & MaximizeBit) != 0 && !w.IsCollapsed() && w.IsResizable(true) && !w.IsFramedAsDialog();
    UpdateCaptionButton(d, w, d.maximize,
                        StandardButton("Maximize", StdIcon::FullScreen, maximizable, &OnMaximizePressed));
    if (d.maximize != nullptr) {
        d.maximize->ButtonFlags |= YButton::Switchable;
        // Maximised, the button shows the restore image, where the style has one.
        YStyles* style = w.GetScaledStyle();
        if (YAlphaMask* restore = style != nullptr ? style->GetStdIcon(StdIcon::Unmaximize, &w, 0) : nullptr;
            restore != nullptr && restore->width > 0 && restore->height > 0)
            d.maximize->SetSwitchedContent(MakeTextPainter(StdIcon::Unmaximize, FitPlacement::Centered));
        d.maximize->SetSwitched(w.IsMaximized());
    }
    UpdateCaptionButton(d, w, d.close,
                        StandardButton("Close", StdIcon::Close, (bits & CloseBit) != 0 && window, &OnClosePressed));
}

}  // namespace

// ----- the controls --------------------------------------------------------------------------

CaptionPanel::CaptionPanel(YControl* window, const CaptionVariant* variant)
    : YPanel(window, YString::FromLiteral("CaptionPanel"), PanelFrame::None), variant(variant)
{
    SetFlag(ControlFlag::overlaycontrol, true);
    SetCaptionStrip(true);
    SetFlag(ControlFlag::SizeFromLayout, false);
    SetFlag(ControlFlag::enablesavestate, false);
    SetFlag(ControlFlag::HelpRoot, false);
    // The caption belongs to the window's frame, not to its contents: while the window's
    // sub-controls are off, each item's button follows its own EnabledWithSubControls flag
    // (ApplyItem), so that a switch that turned them off can turn them on again.
    SetFlag(ControlFlag::InputOverride2, true);
    textArea = new CaptionTextArea(this, variant);
}

void CaptionPanel::AdjustMinimalSize(YPoint& size)
{
    if (variant != nullptr)
        size.x = Clamp32(int64_t(size.x) + variant->contentLeftBorder + variant->contentRightBorder);
}

int32_t CaptionPanel::OnMessage(ControlMessage& message)
{
    if (message.type == MessageLeftDoubleClick)
        return 1;
    return YPanel::OnMessage(message);
}

CaptionTextArea::CaptionTextArea(CaptionPanel* panel, const CaptionVariant* variant)
    : YPanel(panel, YString::FromLiteral("Dummy"), PanelFrame::None), variant(variant)
{
    SetCaptionStrip(true);
    SetFlag(ControlFlag::enablesavestate, false);
    SetFlag(ControlFlag::HelpRoot, false);
    SetLayoutRatio(LayoutAxis::X, 0);
}

void CaptionTextArea::GetContentSize(int32_t& width, int32_t& height)
{
    (void)height;
    YControl* window = GetParent() != nullptr ? GetParent()->GetParent() : nullptr;
    YStyles* style = GetScaledStyle();
    if (window == nullptr || style == nullptr || variant == nullptr)
        return;
    const StyleFont font = ClampFont(variant->captionFont);
    int32_t textWidth = 0;
    if (window->HasCaptionPainter()) {
        YTextPainterPtr painter = window->GetCaptionPainter();
        painter.Edit().fontIndex = font;
        const bool upper = TestFlag(ControlFlag::UpperCaseText);
        SetFlag(ControlFlag::UpperCaseText, window->GetCaptionUpperCase());
        controlinternals::MeasuringDrawer drawer(*this);
        int32_t h = 0;
        painter->GetSize(painter, drawer.Get(), textWidth, h);
        SetFlag(ControlFlag::UpperCaseText, upper);
    } else if (YFont* f = style->GetFont(font, nullptr, 0); f != nullptr) {
        textWidth = f->GetTextExtent(window->GetCaptionText()).first;
    }
    width = Clamp32(int64_t(textWidth) + TextAreaExtraWidth);
}

void CaptionTextArea::UpdateVisualState()
{
    RecalcLayout();
    YPanel::UpdateVisualState();
}

CaptionButton::CaptionButton(CaptionPanel* panel, const YString& id, const YTextPainterPtr& content)
    : YButton(panel, id, content), panel(panel)
{
    SetControlType(ControlKind::CaptionButton);
    // The pointer coming and going repaints the button, so that its hover shows.
    SetFlag(ControlFlag::ShowsPressedState, true);
}

void CaptionButton::AdjustAreas(YRect& active, YRect& client)
{
    YButton::AdjustAreas(active, client);
    int32_t width = 0;
    int32_t height = 0;
    GetContentSize(width, height);
    const int32_t missing = height - (client.y1 - client.y0 + 1);
    if (missing <= 0)
        return;
    const int32_t bottom = GetEffectiveSize().y - 1;
    const int32_t up = std::min(client.y0, missing / 2);
    client.y0 -= up;
    client.y1 = std::min(bottom, client.y1 + (missing - up));
}

CaptionButton::~CaptionButton()
{
    // An item's holder would otherwise delete this button a second time.
    if (HashSetSlot* slot = GetTaggedData().Find(CaptionCheckBindingTag); slot != nullptr && slot->pointer != nullptr) {
        auto* item = static_cast<YControlAttachment*>(slot->pointer);
        if (HashSetSlot* held = item->cells.Find(CaptionButtonHolderTag); held != nullptr && held->pointer != nullptr)
            static_cast<CaptionButtonHolder*>(static_cast<YOwnedObject*>(held->pointer))->button = nullptr;
        if (item->button == this)
            item->button = nullptr;
    }
    delete spacer;
}

CaptionButtonHolder::~CaptionButtonHolder()
{
    if (button == nullptr)
        return;
    YControl* held = button;
    button = nullptr;
    held->DestroyNativeWindow();
    delete held;
}

// ----- the decoration ------------------------------------------------------------------------

CaptionDecoration* FindCaptionDecoration(YControl& window)
{
    HashSetSlot* slot = window.GetTaggedData().Find(CaptionDecorationTag);
    if (slot == nullptr || slot->pointer == nullptr)
        return nullptr;
    return static_cast<CaptionDecoration*>(static_cast<YOwnedObject*>(slot->pointer));
}

bool CreateCaptionControls(YTexturedStyles& style, YControl& window)
{
    if (CaptionDecoration* decoration = FindCaptionDecoration(window))
        return UpdateCaptionButtons(*decoration, style, window);
    const CaptionVariant* variant = style.GetCaptionVariant(window.Kind(), window.GetCaptionType());
    if (variant == nullptr)
        return true;
    auto decoration = std::make_unique<CaptionDecoration>();
    auto panel = std::make_unique<CaptionPanel>(&window, variant);
    decoration->panel = panel.get();
    panel->LeftDoubleClickEvent.ConnectFunction(panel.get(), &OnCaptionPanelDoubleClick);
    panel->textArea->RightClickEvent.ConnectFunction(&window, &OnDeveloperClick);
    HashSetValue value{2, static_cast<YOwnedObject*>(decoration.get()), 1};
    window.GetTaggedData().Insert(CaptionDecorationTag, value);
    panel.release();  // the window's child from now on
    return UpdateCaptionButtons(*decoration.release(), style, window);
}

void RemoveCaptionControls(YControl& window)
{
    CaptionDecoration* decoration = FindCaptionDecoration(window);
    if (decoration == nullptr)
        return;
    for (int32_t i = window.GetControlAttachments().GetCount() - 1; i >= 0; --i) {
        YControlAttachment* item = window.GetControlAttachments()[i];
        item->cells.Remove(CaptionButtonHolderTag);
        item->button = nullptr;
    }
    delete decoration->panel;
    window.GetTaggedData().Remove(CaptionDecorationTag);
}

YControl* GetCaptionItemButton(YControlAttachment& item)
{
    const HashSetSlot* slot = item.cells.Find(CaptionButtonHolderTag);
    if (slot == nullptr || slot->pointer == nullptr)
        return nullptr;
    return static_cast<CaptionButtonHolder*>(static_cast<YOwnedObject*>(slot->pointer))->button;
}

bool UpdateCaptionButtons(CaptionDecoration& decoration, YTexturedStyles& style, YControl& window)
{
    CaptionPanel& panel = *decoration.panel;
    const CaptionVariant* variant = window.GetCaptionType() == CaptionKind::None
                                        ? nullptr
                                        : style.GetCaptionVariant(window.Kind(), window.GetCaptionType());
    if (variant == nullptr) {
        panel.SetVisible(false);
        return false;
    }
    // The caption kind may have changed since the panel was made.
    panel.variant = variant;
    panel.textArea->variant = variant;
    panel.SetPosition(YPoint{variant->contentLeftBorder, variant->contentTopBorder});
    panel.SetColorize(window.GetColorizeSetting());
    const YPoint extent = window.GetEffectiveSize();
    panel.StoreSize(YPoint{
        Clamp32(int64_t(extent.x) - variant->contentLeftBorder - variant->contentRightBorder),
        Clamp32(int64_t(variant->captionImageHeight) - variant->contentTopBorder - variant->contentBottomBorder)});

    panel.DeleteLayouts();
    auto* row = new YStackLayout(&panel, 0);
    row->AddControl(panel.textArea);
    row->reverseOrder = true;

    decoration.buttonCount = 0;
    SortCaptionItems(window.GetControlAttachments());
    for (int32_t i = 0; i < window.GetControlAttachments().GetCount(); ++i)
        UpdateItemButton(decoration, window, *window.GetControlAttachments()[i]);
    UpdateStandardButtons(decoration, window);
    PutChildrenInRowOrder(panel, *row);
    return panel.SetVisible(true);
}

void OnCaptionDoubleClick(CaptionPanel& panel)
{
    YControl* window = panel.GetParent();
    if (window == nullptr)
        return;
    if (window->TestFlag(ControlFlag::collapsable)) {
        window->ToggleCollapsed();
        return;
    }
    if (!window->IsWindow())
        return;
    const bool ctrl = (GetKeyModifiers(*window) & keystate::Ctrl) != 0;
    if ((window->GetCaptionButtons() & MaximizeBit) != 0 && !window->IsCollapsed() && window->IsResizable(true) &&
        !window->IsFramedAsDialog() && !ctrl) {
        if (window->IsMaximized())
            window->RestoreWindow();
        else
            window->MaximizeWindow();
        return;
    }
    if (window->IsMaximized())
        window->RestoreWindow();
    window->AdaptSizeToContent(false);
    window->Refresh();
}

bool ForwardEvent(YEvent<EventArgument>& target, const ControlEventArgs& args)
{
    EventArgument copy;
    copy.dispatcher = args.dispatcher;
    copy.sender = args.sender;
    copy.extra = args.extra;
    return target.PostOrExecute(copy);
}

// ----- the style's operations ------------------------------------------------------------------

YControl* YTexturedStyles::GetCaptionItemButton(YControlAttachment* item)
{
    return item != nullptr ? ::GetCaptionItemButton(*item) : nullptr;
}

bool YTexturedStyles::CreateCaptionControls(YControl* control)
{
    return ::CreateCaptionControls(*this, *control);
}

void YTexturedStyles::RemoveCaptionControls(YControl* control)
{
    ::RemoveCaptionControls(*control);
}
