#include "controls/ControlFlags.h"

ControlFlags ControlFlags::Defaults(bool closeOnDeactivate) noexcept
{
    static constexpr ControlFlag on[] = {
        ControlFlag::Enabled,
        ControlFlag::Showable,
        ControlFlag::Visible,
        ControlFlag::tabstop,
        ControlFlag::closeonescape,
        ControlFlag::AutoMinimalWidth,
        ControlFlag::AutoMinimalHeight,
        ControlFlag::SizeFromLayout,
        ControlFlag::SizeIncludesChildren,
        ControlFlag::UseLayouts,
        ControlFlag::UpperCaseText,
        ControlFlag::MainWindowOff42,
        ControlFlag::DrawState46,
        ControlFlag::TextShadow,
        ControlFlag::HelpKeys,
        ControlFlag::ListedInParentHelp,
        ControlFlag::DocumentSubControls,
        ControlFlag::ShowSubControlHelp,
        ControlFlag::AcceptsInput,
        ControlFlag::EnabledSubControls,
        ControlFlag::ResizableX,
        ControlFlag::ResizableY,
        ControlFlag::ResizableFromContent,
        ControlFlag::MovableByMouse,
        ControlFlag::MoveFromDragAreaOnly,
        ControlFlag::movetoscreencenter,
        ControlFlag::StyleBit85,
        ControlFlag::autosavestate,
        ControlFlag::savewindowpos,
        ControlFlag::savewindowsize,
        ControlFlag::enablesavestate,
        ControlFlag::savesubcontrolstate,
    };
    ControlFlags flags;
    for (ControlFlag flag : on)
        flags.Set(flag, true);
    flags.Set(ControlFlag::CloseOnDeactivate, closeOnDeactivate);
    return flags;
}
