#pragma once
// BindFlagHandlers: binds a control to a parameter object that lives outside it, so that the
// two stay in step. A change made through the control (its on-change event) is reported to the
// parameter when the parameter asks for it (BoundParameter::BindOnChange); every run of the
// parameter's Changed event actualises the control; and the control files the parameter under
// the tag "PARA" of its attachment cells, not owned (a value held there before is replaced, and
// deleted first when it was owned).
//
//     BindFlagHandlers(volume, *knob);   // volume.Changed -> knob->Actualise()
//
// Errors: a control whose sixteen attachment cells are all taken by other tags throws the
// table's YException; the handlers are connected by then. The parameter must outlive the control's
// binding or disconnect (its destruction disconnects it, as every receiver's).

#include <cstdint>

#include "gui/GuiControl.h"

class BoundParameter;
class YControl;

constexpr uint32_t BoundParameterTag = FourCharacterTag("PARA");

void BindFlagHandlers(BoundParameter& parameter, YControl& control);
