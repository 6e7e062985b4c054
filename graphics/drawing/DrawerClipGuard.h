#pragma once
// DrawerClipGuard: narrows a drawer's clip for a scope and restores the saved clip when it ends.
// With `intersect` the new clip is the rectangle within the saved clip, otherwise the rectangle
// itself. An empty result leaves the clip alone and sets IsEmpty(): the caller draws nothing.
// Change narrows anew from the saved clip, never from the current one.

#include "graphics/base/DrawingTypes.h"

class YDrawer;

enum class ClipMode : bool { Replace = false, Intersect = true };

class DrawerClipGuard {
public:
    DrawerClipGuard(YDrawer& drawer, const YRect& rect, ClipMode mode);
    DrawerClipGuard(const DrawerClipGuard&) = delete;
    DrawerClipGuard& operator=(const DrawerClipGuard&) = delete;
    ~DrawerClipGuard() { Restore(); }

    void Change(const YRect& rect, ClipMode mode);
    // Sets the saved clip back when this guard changed it.
    void Restore();

    bool IsEmpty() const noexcept { return empty; }
    const YRect& GetSavedClip() const noexcept { return savedClip; }

private:
    YDrawer& drawer;
    YRect savedClip;
    bool empty = false;
    bool changed = false;
};
