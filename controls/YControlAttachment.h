#pragma once
// YControlAttachment: a small command object attached to a control or window
// (YControl::AddAttachment), such as a window's "ScaleDown" and "ScaleUp" buttons or a panel's
// caption switches. The textured style shows a window's attachments as caption buttons: the
// item gives the button's id, contents, bindings, help, look (flags A and B) and place (order
// key). Its users connect their handler to the press event; the caption button raises it with
// the button's switched state in the argument's extra word.
//
// Ownership: the control the item is attached to owns it (deletes it with itself); the item owns
// its painters, texts and the owned objects of its tagged cells. The button and owner pointers
// are not owned. GUI thread only.
//
//     auto* item = new YControlAttachment("Invert", MakeTextPainter("Invert", TextLayout::Left), ItemSwitch::Switchable,
//                                         BoolBinding::To(window->invert));
//     item->pressEvent.Connect(window, &SettingsWindow::OnInvert);
//     window->AddAttachment(item);

#include <cstdint>

#include "controls/BoolBinding.h"
#include "core/YArray.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/text/TextPainterPtr.h"

class YControl;

enum class ItemSwitch { Plain, Switchable };

class YControlAttachment : public YEventReceiver {
public:
    // Flags A (the low byte of `flags`).
    static constexpr uint32_t Visible = 0x01;
    static constexpr uint32_t Enabled = 0x02;
    static constexpr uint32_t IgnoresMouse = 0x04;
    static constexpr uint32_t NoBackground = 0x08;
    static constexpr uint32_t EnabledWithSubControls = 0x10;  // enabled only while the window enables them
    // A switch: its button toggles, and its on-state is saved with the window's state under
    // the id.
    static constexpr uint32_t Switchable = 0x20;
    static constexpr uint32_t ToggleOnPress = 0x40;  // with Switchable
    static constexpr uint32_t ContributesHelp = 0x80;
    // Flags B (the next byte).
    static constexpr uint32_t KeepAutoMinimalSize = 0x0100;
    static constexpr uint32_t UpperCase = 0x0200;
    static constexpr uint32_t GapRight = 0x0400;
    static constexpr uint32_t Unswitchable = 0x0800;
    static constexpr uint32_t SwitchedContentGiven = 0x1000;
    static constexpr uint32_t PreferAlternateContent = 0x2000;
    static constexpr uint32_t FullContentAlpha = 0x4000;

    // The item's help is part of its window's help when both of these flags are set.
    static constexpr uint32_t HelpShown = Visible | ContributesHelp;

    // The label is shared; the toggle binds as BoolBinding does. Visible, enabled, enabled with
    // the sub-controls, toggling on press, contributing help, keeping the automatic minimal size.
    YControlAttachment(const YString& id, const YTextPainterPtr& label, ItemSwitch switching,
                       const BoolBinding& toggle);
    // The events go first (their handlers never see a half-destroyed item), then the cells (an
    // owned object in one is deleted), texts and painters; last the receiver leaves every event
    // it is connected to.
    ~YControlAttachment() override = default;

    uint8_t FlagsA() const { return uint8_t(flags); }
    uint8_t FlagsB() const { return uint8_t(flags >> 8); }
    bool IsSwitchable() const { return (flags & Switchable) != 0; }
    bool SavesState() const { return IsSwitchable(); }
    bool IsOn() const { return toggle.Get(); }

    YTextPainterPtr label;
    YTextPainterPtr alternates[3];  // switched content, second alternate, alternate content
    BoolBinding toggle;
    BoolBinding secondBinding;
    YString id;
    YString helpText;  // help mark-up shown in the window's help
    FixedHashSet8 cells;
    YControl* owner = nullptr;   // set by YControl::AddAttachment
    YControl* button = nullptr;  // the caption button that shows the item, when one exists
    uint32_t flags = 0;
    int8_t orderKey = 0;  // caption buttons are placed in the order of their items' keys
    bool changed = false;
    YColor colour = 0x00808080u;  // alpha 0: YControl::AddAttachment gives it the owner's colour
    int32_t layoutRatioX = 0;
    int32_t minimalClientWidth = 0;
    int32_t maximalWidth = 2147483647;

    // Declared last, destroyed first.
    YEvent<EventArgument> pressEvent;  // the command
    YEvent<EventArgument> secondEvent;
    YEvent<EventArgument> thirdEvent;
};
