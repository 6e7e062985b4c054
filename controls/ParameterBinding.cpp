/*
 * Hangs one free function on each side's event and then files the parameter's address in the
 * control's cells.
 */
#include "controls/ParameterBinding.h"

#include "controls/YControl.h"
#include "gui/BoundParameter.h"

namespace {

constexpr int32_t PlainPointerKind = 1;

// The on-change event carries a control record; the notification does not read it.
void NotifyOnChange(BoundParameter* parameter, ControlEventArgs&)
{
    EventArgument argument;
    parameter->OnChangeNotifyHandler(argument);
}

void ActualiseOnChanged(YControl* control, EventArgument&)
{
    control->Actualise();
}

}  // namespace

void BindFlagHandlers(BoundParameter& parameter, YControl& control)
{
    // The flag is read once, here, so setting it after the binding connects nothing.
    if ((parameter.bindingFlags & BoundParameter::BindOnChange) != 0)
        control.OnChangeEvent.ConnectFunction(&parameter, &NotifyOnChange);
    parameter.Changed.ConnectFunction(&control, &ActualiseOnChanged);
    // The trailing 0 marks the value as not owned.
    control.GetTaggedData().Insert(BoundParameterTag, HashSetValue{PlainPointerKind, &parameter, 0});
}
