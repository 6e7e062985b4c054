#pragma once
// What the application's tour targets build on: a tab selected for a step and selected back
// afterwards, a collapsed container expanded and collapsed again, and a control found by name in
// a window's caption panel. Each activation remembers only what it changed, so undoing it never
// touches what the user changed meanwhile beyond its own change. GUI thread only.
//
//     TabActivation tab;
//     bool changed = tab.Select(*tabs, item);   // true: remember to call Restore
//     ...
//     tab.Restore();

#include <cstdint>

#include "core/YString.h"

class YControl;
class YTabItem;
class YTabSet;

class TabActivation {
public:
    // Selects the item's tab when another is selected; true only when the selection changed and
    // nothing was remembered yet (then the tab set and the former position are remembered).
    bool Select(YTabSet& tabs, const YTabItem* item);
    // Selects the remembered position again when the selection moved away from it; then forgets.
    // The tab set must still exist.
    void Restore();

    YTabSet* GetTabSet() const { return tabSet; }

private:
    YTabSet* tabSet = nullptr;
    int32_t previous = -1;
};

class ExpandActivation {
public:
    // Gives the container its own collapsed value, false; true only when it was not remembered
    // yet (then it is remembered).
    bool Expand(YControl& container);
    // Forgets the container; when the window still contains it and it is expanded, its own
    // collapsed value becomes true.
    void Collapse(YControl& window);

    YControl* GetContainer() const { return container; }

private:
    YControl* container = nullptr;
};

// The control named so (ignoring case) in the window's caption panel: the first direct child
// named "CaptionPanel", itself or its first descendant by that name; null when there is none.
YControl* FindInCaptionPanel(YControl& window, const YString& name);
