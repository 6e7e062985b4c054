/*
 * Computes each clip from the one saved at construction, and tracks in `changed` whether Restore
 * has anything to undo.
 */
#include "graphics/drawing/DrawerClipGuard.h"

#include "graphics/drawing/YDrawer.h"

#include <algorithm>

DrawerClipGuard::DrawerClipGuard(YDrawer& d, const YRect& rect, ClipMode mode) : drawer(d), savedClip(d.GetClip())
{
    Change(rect, mode);
}

void DrawerClipGuard::Change(const YRect& rect, ClipMode mode)
{
    YRect clip = rect;
    if (mode == ClipMode::Intersect) {
        clip.x0 = std::max(rect.x0, savedClip.x0);
        clip.y0 = std::max(rect.y0, savedClip.y0);
        clip.x1 = std::min(rect.x1, savedClip.x1);
        clip.y1 = std::min(rect.y1, savedClip.y1);
    }
    // An earlier Change's clip stays in force here, and `changed` stays set, so Restore still
    // undoes it.
    if (clip.IsEmpty()) {
        empty = true;
        return;
    }
    drawer.SetClip(clip);
    empty = false;
    changed = true;
}

void DrawerClipGuard::Restore()
{
    if (!changed)
        return;
    drawer.SetClip(savedClip);
    changed = false;
}
