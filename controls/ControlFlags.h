#pragma once
// The 104 one-bit switches of a control, in 13 bytes: bit n is bit n mod 8 of byte n div 8, so
// the bytes are the flags' stored form. The names are those of the properties that set them
// where a property does ("tabstop", "closeonescape", ...), else of what they mean.
//
//     ControlFlags flags = ControlFlags::Defaults(false);
//     if (flags.Test(ControlFlag::tabstop)) ...
//     flags.Set(ControlFlag::Visible, false);
//
// Construction defaults: every control keeps no aspect ratio (layoutsaveratiox / y clear) and
// detects its minimal size (AutoMinimalWidth / Height set), so that only controls that ask keep
// their aspect and every control stores its computed minimal size.

#include <cstdint>

enum class ControlFlag : uint8_t {
    IsRoot = 0,
    Enabled = 1,
    Showable = 2,  // set by default; a control without it cannot be shown (SetVisible)
    Visible = 3,
    NeedsPaint = 4,
    WindowLive = 5,
    RelayoutRunning = 6,
    HasNativeWindow = 7,
    GuiRegistered = 8,
    tabstop = 9,
    IsDialog = 10,
    Active = 11,
    closeonescape = 12,
    collapsable = 13,
    CollapseRemeasures = 14,
    GrewWindowWidth = 15,
    GrewWindowHeight = 16,
    IsClientControl = 17,
    layoutsaveratiox = 18,
    layoutsaveratioy = 19,
    KeptOnClear = 20,
    Prepared = 21,
    AutoMinimalWidth = 22,
    AutoMinimalHeight = 23,
    RatioFromMinimalSize = 24,
    FixedMinimalSize = 25,
    LayoutValid = 26,
    KeepNonResizableSize = 27,
    WidthIsMinimal = 28,
    HeightIsMinimal = 29,
    SizeFromLayout = 30,
    SizeIncludesChildren = 31,
    UseLayouts = 32,
    IgnoresScrollOffset = 33,
    overlaycontrol = 34,
    StyleBit35 = 35,  // read by the style's drawing routines only
    plastic = 36,
    plasticadaptsize = 37,
    InputOverride = 38,
    Round = 40,
    UpperCaseText = 41,
    MainWindowOff42 = 42,  // set by default, cleared by the main window
    Passive = 43,
    MouseTransparent = 44,
    ShowsPressedState = 45,
    DrawState46 = 46,   // read by GetDrawState
    LinkCursor = 47,    // the control shows the "link" cursor
    ParentCursor = 48,  // without a cursor of its own the control asks its parent
    TextShadow = 50,
    Painted = 51,
    HelpKeys = 52,
    UseParentHelp = 53,
    ListedInParentHelp = 54,
    DocumentSubControls = 55,
    HelpRoot = 56,
    ShowSubControlHelp = 57,
    DocMainWindow = 58,
    LeftPressed = 59,
    MiddlePressed = 60,
    RightPressed = 61,
    HasActiveArea = 62,
    InputWhileInactive = 63,
    ConfirmClose = 64,
    AcceptsInput = 65,
    EnabledSubControls = 66,
    InputOverride2 = 67,
    Hovered = 68,
    WindowDragging = 69,
    NoMouseCapture = 70,
    NoActivate = 71,
    Modeless = 72,
    Hosted = 73,
    MoveActive = 74,
    WindowOpen = 75,
    ResizableX = 76,
    ResizableY = 77,
    ResizableFromContent = 78,
    MovableByMouse = 79,
    MoveFromDragAreaOnly = 80,
    movetoscreencenter = 81,
    ActivateOnHover = 82,
    CloseOnDeactivate = 84,
    StyleBit85 = 85,  // set by default; read by the style only
    AcceptsFiles = 86,
    autosavestate = 87,
    SaveOnDestroy = 88,
    savewindowpos = 89,
    savewindowsize = 90,
    enablesavestate = 91,
    savesubcontrolstate = 92,
    StateFileLoaded = 93,
    StatePositioned = 94,
    KeptOnReset95 = 95,  // kept by the reset to defaults
};

class ControlFlags {
public:
    static constexpr int32_t BitCount = 104;
    static constexpr int32_t ByteCount = BitCount / 8;

    // Every flag clear.
    constexpr ControlFlags() noexcept = default;
    // The flags of a new control; CloseOnDeactivate comes from the GUI-wide setting.
    static ControlFlags Defaults(bool closeOnDeactivate) noexcept;

    constexpr bool Test(ControlFlag flag) const noexcept
    {
        const auto n = static_cast<uint32_t>(flag);
        return (bytes[n / 8] >> (n % 8) & 1) != 0;
    }
    constexpr void Set(ControlFlag flag, bool on) noexcept
    {
        const auto n = static_cast<uint32_t>(flag);
        const auto bit = static_cast<uint8_t>(1u << (n % 8));
        bytes[n / 8] = static_cast<uint8_t>(on ? bytes[n / 8] | bit : bytes[n / 8] & ~bit);
    }
    // The stored form.
    constexpr uint8_t GetByte(int32_t index) const noexcept { return bytes[index]; }

    friend constexpr bool operator==(const ControlFlags&, const ControlFlags&) = default;

private:
    uint8_t bytes[ByteCount] = {};
};
