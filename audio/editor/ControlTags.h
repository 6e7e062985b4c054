#pragma once
// The integer tag a control of the signal-generator editor or its tool windows carries under key
// 0 of its tagged data: controls that share one handler (the mode and quick-shape buttons, the
// harmonic knobs) are told apart by it.
//
//     SetTag(*button, 3);   ...   const intptr_t which = GetTag(args.sender);
//
// GUI thread only.

#include <cstdint>

#include "controls/YControl.h"

inline void SetTag(YControl& control, intptr_t tag)
{
    control.GetTaggedData().Insert(0, HashSetValue{1, reinterpret_cast<void*>(tag), 0});
}

// The tag of an event's sender, a control (0 without sender or tag).
inline intptr_t GetTag(const void* sender)
{
    const auto* control = static_cast<const YControl*>(sender);
    const HashSetSlot* cell = control != nullptr ? control->GetTaggedData().Find(0) : nullptr;
    return cell != nullptr ? reinterpret_cast<intptr_t>(cell->pointer) : 0;
}
