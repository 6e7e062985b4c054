// Window state: what a window remembers (position, size, maximized, collapsed panels, switched
// caption items, the same of its children) as an element tree, the per-window state file
// "Window_{id}.winstate", and the preset store and load of a control, which keep the same state
// inside a preset without moving the window.

#include <algorithm>
#include <cmath>

#include "controls/ControlInternals.h"
#include "controls/WindowGeometry.h"
#include "controls/YControl.h"
#include "controls/YControlAttachment.h"
#include "controls/registry/ControlStructureFile.h"
#include "core/ScopeGuard.h"
#include "core/UnreadableFiles.h"
#include "core/Upward.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "gui/WindowSystem.h"
#include "text/ElementVocabulary.h"
#include "text/FormatScanner.h"
#include "text/YElement.h"

namespace {

using controlinternals::FlagRestorer;

const YKey CollapsedKey("collapsed");
const YKey MaximizedKey("maximized");
const YKey WindowPosKey("WindowPos");
const YKey WindowSizeKey("WindowSize");

YWindowSystem* System()
{
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetWindowSystem() : nullptr;
}

// A pair of integers as the state writes it: decimal, separated by a comma.
YString FormatPair(int32_t x, int32_t y)
{
    return FormatText("{0.6},{1.6}", x, y);
}

// A pair written with a comma, or with a semicolon; false when the text holds neither form.
bool ScanPair(const YString& text, int32_t& x, int32_t& y)
{
    {
        YFormatScanner comma("{0},{1}", text);
        if (comma.GetPlaceholderCount() >= 2) {
            comma.Get(x).Get(y);
            return true;
        }
    }
    YFormatScanner semicolon("{0};{1}", text);
    semicolon.Get(x).Get(y);
    return semicolon.GetPlaceholderCount() >= 2;
}

int32_t RoundToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int32_t>(std::clamp(std::round(value), double(INT32_MIN), double(INT32_MAX)));
}

int32_t IntegerAttribute(const YElement& node, const YKey& key)
{
    AttributeNode* attribute = node.FindAttribute(key);
    return attribute != nullptr ? attribute->value.ToInt() : 0;
}

YVariant BoolValue(bool value)
{
    YVariant variant;
    variant.SetBool(value);
    return variant;
}

double StyleScale(YControl& control)
{
    YStyles* style = control.GetScaledStyle();
    double scale = style != nullptr ? style->GetScale() : 1.0;
    return scale > 0 && std::isfinite(scale) ? scale : 1.0;
}

bool TakesPartInState(const YControl& child)
{
    return child.TestFlag(ControlFlag::enablesavestate) && !child.GetId().IsEmpty();
}

// Sets the collapsed value through the control's collapsed-flag pointer, so a control whose
// state is linked to another's keeps the link.
// A caption item keeps its on-state under its id, when it is a switch (an item without an id
// has no name to keep it under).
bool SaveAttachmentState(const YControlAttachment& item, YElement& node)
{
    if (!item.SavesState() || item.id.IsEmpty())
        return false;
    node.SetAttribute(YKey(item.id), BoolValue(item.IsOn()));
    return true;
}

void LoadAttachmentState(YControlAttachment& item, YElement& node)
{
    if (!item.SavesState() || item.id.IsEmpty())
        return;
    AttributeNode* attribute = node.FindAttribute(YKey(item.id));
    bool on = attribute != nullptr ? attribute->value.ToInt() != 0 : item.IsOn();
    item.changed = true;
    if (on != item.IsOn())
        item.toggle.Set(on);
}

// The position, size and maximized state of a window from its state element.
void LoadWindowPlacement(YControl& w, YElement& node)
{
    YWindowSystem* system = System();
    if ((w.GetCaptionButtons() & 2) != 0 && !w.IsCollapsed() && w.IsResizable(true) &&
        IntegerAttribute(node, MaximizedKey) != 0) {
        w.MaximizeWindow();
        w.SetFlag(ControlFlag::StatePositioned, true);
        return;
    }
    AttributeNode* positionText = node.FindAttribute(WindowPosKey);
    if (positionText == nullptr || system == nullptr)
        return;
    int32_t x = 0, y = 0;
    ScanPair(positionText->value.ToText(), x, y);
    if (!w.TestFlag(ControlFlag::LayoutValid))
        w.RecalcLayout();
    int32_t width = w.GetSize().x, height = w.GetSize().y;
    if (AttributeNode* sizeText = node.FindAttribute(WindowSizeKey)) {
        int32_t designWidth = 0, designHeight = 0;
        ScanPair(sizeText->value.ToText(), designWidth, designHeight);
        double scale = StyleScale(w);
        width = RoundToInt(designWidth * scale);
        height = RoundToInt(designHeight * scale);
    }
    // Outside text: a size below the window's minimum (or none at all) cannot be a window.
    width = std::max({width, w.GetMinimalSize().x, 1});
    height = std::max({height, w.GetMinimalSize().y, 1});
    // A position so far out that the window's far edge would pass the largest integer moves
    // back by what is missing, so the rectangle keeps the window's whole size.
    x = std::min(x, INT32_MAX - width + 1);
    y = std::min(y, INT32_MAX - height + 1);
    YRect area = system->GetWorkAreaAt(YPoint{x, y});
    YRect rect{x, y, x + (width - 1), y + (height - 1)};
    if (!area.IsEmpty()) {
        rect = FitRectIntoArea(rect, area, false);
        width = std::min(width, area.x1 - area.x0 + 1);
        height = std::min(height, area.y1 - area.y0 + 1);
    }
    w.SetPosition(YPoint{rect.x0, rect.y0});
    w.StoreSize(YPoint{width, height});
    if (w.IsCollapsed()) {
        YStyles* style = w.GetScaledStyle();
        w.SetCollapsedSize(style != nullptr ? style->GetCaptionSize(&w) : YPoint{0, 0});
    }
    if (w.HasNativeWindow()) {
        YPoint shown = w.GetEffectiveSize();
        system->SetWindowRect(&w, YRect{w.GetPosition().x, w.GetPosition().y, w.GetPosition().x + shown.x - 1,
                                        w.GetPosition().y + shown.y - 1});
        w.SyncNativeWindow();
    }
    w.SetFlag(ControlFlag::StatePositioned, true);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing the state
// ---------------------------------------------------------------------------------------------

bool YControl::SaveWindowState(YElement& node)
{
    bool wrote = false;
    if (Flags.Test(ControlFlag::collapsable)) {
        node.SetAttribute(CollapsedKey, BoolValue(IsCollapsed()));
        wrote = true;
    }
    if (IsWindow()) {
        if (Flags.Test(ControlFlag::savewindowpos)) {
            node.SetAttribute(WindowPosKey, FormatPair(Position.x, Position.y));
            wrote = true;
        }
        if (Flags.Test(ControlFlag::savewindowsize)) {
            // A collapsed window keeps the size it opens to, not its caption strip: read back,
            // the caption height would become the height the window expands to.
            YPoint size = IsCollapsed() ? YPoint{std::max(Size.x, CollapsedSize.x), Size.y} : GetEffectiveSize();
            double scale = StyleScale(*this);
            node.SetAttribute(WindowSizeKey, FormatPair(RoundToInt(size.x / scale), RoundToInt(size.y / scale)));
            if (IsMaximized())
                node.SetAttribute(MaximizedKey, YVariant(int32_t(1)));
            else
                node.RemoveAttribute(MaximizedKey);
            wrote = true;
        }
    }
    if (!Flags.Test(ControlFlag::savesubcontrolstate))
        return wrote;
    for (int32_t i = 0; i < Attachments.GetCount(); ++i)
        SaveAttachmentState(*Attachments[i], node);
    for (int32_t i = 0; i < Children.GetCount(); ++i) {
        YControl* child = Children[i];
        if (!TakesPartInState(*child))
            continue;
        YElement* sub = node.GetOrAddSubItem(child->Id);
        if (child->SaveWindowState(*sub)) {
            wrote = true;
        } else {
            // Nothing of the child is worth keeping: no empty element stays behind.
            node.RemoveChild(sub);
        }
    }
    return wrote;
}

YString YControl::GetStateFilePath()
{
    YControl* window = Window != nullptr ? Window : this;
    // Windows without an id would all share one file: they keep no state.
    if (window->Id.IsEmpty() || Gui == nullptr)
        return YString();
    YString name = FormatText("Window_{0}.winstate", ReplacePathSeparators(window->Id));
    return Gui->GetDataPath_File_User(name, false);
}

bool YControl::SaveWindowStateFile()
{
    YString path = GetStateFilePath();
    if (path.IsEmpty())
        return true;
    try {
        YElement root(YString("ControlState"));
        SaveWindowState(root);
        root.Save(path, true);
        return false;
    } catch (const YException&) {
        // A window that cannot keep its state (folder not writable, disk full) still closes.
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading the state
// ---------------------------------------------------------------------------------------------

void YControl::LoadStateFile()
{
    YString path = GetStateFilePath();
    if (path.IsEmpty() || !YFile::Exists(path))
        return;
    YElement root;
    bool readable = false;
    try {
        root.LoadFile(path);
        // The window's own keys; the states of its controls are under their ids, which vary.
        static const ElementVocabulary vocabulary{
            YString("ControlState"), {}, {CollapsedKey, MaximizedKey, WindowPosKey, WindowSizeKey}};
        readable = !IsForeignTree(root, vocabulary);
    } catch (const YException&) {
        readable = false;
    }
    if (readable) {
        LoadWindowState(root);
        return;
    }
    // A damaged file (or another program's) leaves the window where its layout put it, and is
    // kept aside rather than written over at the close.
    try {
        YDateTime now;
        now.SetNow();
        SetAsideUnreadableFile(path, now, YString("Window state file"));
    } catch (const YException& e) {
        WriteToLog(FormatText(YString("Window state file \"{0}\" could not be read and could not be set aside ({1})."),
                              path, e.message));
    }
}

void YControl::LoadWindowState(YElement& node)
{
    if (Flags.Test(ControlFlag::collapsable))
        SetCollapsed(IntegerAttribute(node, CollapsedKey) != 0);
    bool subControls = Flags.Test(ControlFlag::savesubcontrolstate);
    if (subControls)
        for (int32_t i = 0; i < Attachments.GetCount(); ++i)
            LoadAttachmentState(*Attachments[i], node);
    if (IsWindow() && (Flags.Test(ControlFlag::savewindowpos) || Flags.Test(ControlFlag::savewindowsize)))
        LoadWindowPlacement(*this, node);
    if (!subControls)
        return;
    for (int32_t i = 0; i < Children.GetCount(); ++i) {
        YControl* child = Children[i];
        if (!TakesPartInState(*child))
            continue;
        if (YElement* sub = node.FindSubItem(child->Id))
            child->LoadWindowState(*sub);
        else
            child->NotifyStateLoaded();
    }
}

// ---------------------------------------------------------------------------------------------
// Presets
// ---------------------------------------------------------------------------------------------

bool YControl::SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name)
{
    if (!YPresetable::SavePreset(preset, count, window, quiet, name))
        return false;
    FlagRestorer subControls(*this, ControlFlag::savesubcontrolstate);
    Flags.Set(ControlFlag::savesubcontrolstate, true);
    SaveWindowState(*preset.GetOrAddSubItem(YString("state")));
    return true;
}

bool YControl::LoadPreset(YElement& preset, YControl*)
{
    YControl* window = Window != nullptr ? Window : this;
    const bool live = window->TestFlag(ControlFlag::WindowLive);
    {
        // Restored in the reverse order: the flags, the collapsed state, then the window's
        // painting.
        FlagRestorer windowLive(*window, ControlFlag::WindowLive);
        const bool collapsed = IsCollapsed();
        ScopeGuard restoreCollapsed([&] { SetCollapsed(collapsed); });
        FlagRestorer subControls(*this, ControlFlag::savesubcontrolstate);
        FlagRestorer size(*this, ControlFlag::savewindowsize);
        FlagRestorer position(*this, ControlFlag::savewindowpos);
        window->SetFlag(ControlFlag::WindowLive, false);
        Flags.Set(ControlFlag::savewindowpos, false);
        Flags.Set(ControlFlag::savewindowsize, false);
        Flags.Set(ControlFlag::savesubcontrolstate, true);
        LoadWindowState(*preset.GetOrAddSubItem(YString("state")));
    }
    Actualise();
    if (live) {
        if (IsWindow()) {
            Refresh();
        } else if (Flags.Test(ControlFlag::Visible)) {
            Invalidate();
            InvalidateTree();
        }
    }
    return true;
}
