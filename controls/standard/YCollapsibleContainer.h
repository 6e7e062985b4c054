#pragma once
// YCollapsibleContainer: a group of controls that the user folds away to make room for other
// editors. A "Collapse" button beside the group hides it and shows an "Expand" button in its
// place (or in another control), which brings it back. Code puts the group's controls into Inner.
//
//     auto* group = new YCollapsibleContainer(window, "tools", "Tools", SideTop, 2,
//                                             nullptr, nullptr, {.onCollapse = true});
//     auto* column = new YStackLayout(group->Inner, StackVertical);
//
// Rules:
// - The requested state (read through the binding, which may name an owner's flag) and the
//   applied state are apart: a write to the bound flag or a loaded window state takes effect at
//   the next Actualise or minimal-size computation; the buttons apply at once.
// - With option ResizeWindow a collapse shrinks the window by what the last expansion made it
//   grow, or, with no growth recorded, by how much its minimal size fell (never below 0).
// - With the expand button elsewhere, the collapsed container hides whole and the button shows
//   only while every ancestor of the container is visible.
// - The window state keeps the requested state as "CollapsedState"; a state without it restores
//   the container collapsed.
//
// Threads: GUI thread only.

#include <cstdint>

#include "controls/YControl.h"
#include "graphics/text/TextPainterPtr.h"

class YButton;
class YLayout;
class YPanel;
class YSplitter;

// The collapsed flag: the container's own value, or an owner's through the pointer; copied is
// set whenever the container writes through the pointer.
struct CollapsedFlagBinding {
    bool value = false;
    bool* pointer = nullptr;
    bool copied = false;
};

class YCollapsibleContainer : public YControl {
public:
    // Bits of Options.
    static constexpr uint8_t ResizeWindow = 0x01;
    static constexpr uint8_t ExpandBar = 0x02;
    static constexpr int32_t ExpandBarBorder = 8;

    // The caption's place on the buttons: onCollapse, the collapse button shows it instead of
    // the icon; onExpand, the expand button carries it written upwards (a sideways fold's
    // always does).
    struct ButtonCaptions {
        bool onCollapse = false;
        bool onExpand = false;
    };
    // Side: where the collapse button sits (0 left, 1 right, 2 top, 3 bottom). Direction 0 and
    // 1 fold sideways, 2 and 3 vertically. An expand parent takes the expand button, which is
    // then added to the expand layout when one is given.
    YCollapsibleContainer(YControl* parent, const YString& id, const YString& caption, int32_t buttonSide,
                          int32_t direction, YControl* expandParent, YLayout* expandLayout, ButtonCaptions captions);
    ~YCollapsibleContainer() override;

    // ----- YControl operations --------------------------------------------------------------
    // The control core's border computation; the first call saves the own ratios; then the
    // requested state is applied.
    void UpdateEffectiveBorder() override;
    // Applies the requested state only when it differs from the applied one.
    void Actualise() override;
    // The control core's steps, then an expansion without window resize or event.
    void Reactivate() override;
    bool SaveWindowState(YElement& node) override;
    void LoadWindowState(YElement& node) override;

    // ----- the state ------------------------------------------------------------------------
    bool IsRequestedCollapsed() const { return *collapsed.pointer; }
    bool IsAppliedCollapsed() const { return applied; }
    // Binds the requested state to an owner's flag (null: the own storage again).
    void BindCollapsed(bool* flag);
    // Shows the state requested: visibility, client control, ratios, the splitter cell.
    void ApplyCollapsedState();
    // The buttons' click: inverts the state, applies it and resizes the window.
    void OnToggleClicked(ControlEventArgs& args);
    // The container occupies the splitter's cell, whose open flag follows the state.
    void SetSplitterCell(YSplitter* splitter, int32_t column, int32_t row);
    // Another control whose layout ratios become these when collapsed and when expanded.
    void SetRatioTarget(YControl* target, const YPoint& whenCollapsed, const YPoint& whenExpanded);

    YPanel* Inner = nullptr;
    YButton* CollapseButton = nullptr;
    YButton* ExpandButton = nullptr;
    YString Caption;
    bool Horizontal = false;
    YPoint WindowGrowth{-1, -1};
    bool ExpandElsewhere = false;
    uint8_t Options = ResizeWindow;

private:
    void WriteRequested(bool value);
    void ApplyVisibility(bool c);
    void MakeExpandBar();
    void UpdateSplitterCell(bool c);
    bool AncestorsVisible();
    void ShrinkWindow(YControl& window, const YPoint& minimalBefore);

    CollapsedFlagBinding collapsed;
    bool applied = false;
    YSplitter* splitter = nullptr;
    int32_t splitterColumn = 0;
    int32_t splitterRow = 0;
    bool ownRatiosSaved = false;
    YPoint ownRatios[2];  // [0] collapsed, [1] expanded
    YControl* ratioTarget = nullptr;
    YPoint targetRatios[2];
    YLayout* expandLayout = nullptr;
    YTextPainterPtr expandFace;
};
