#pragma once
// The hooks through which the GUI reaches the layers above it (the control core, the styles).
// Each is bound by its upper layer at start-up; until then the GUI does without, as the comment
// of each says, never with a fake success.

#include "core/Upward.h"

class GuiControl;
class GuiStyle;
class YElement;
class YWindowsModule;

// The root control of a module (InitGUI). Until bound: none is made.
using RootControlFactory = GuiControl* (*)(YWindowsModule& module);
void BindRootControlFactory(RootControlFactory factory);  // null unbinds
RootControlFactory GetRootControlFactory();

// YWindowsModule::CreateStyle: gives the module its style from the settings (InitGUI, when no
// style is given). Until bound: the module stays without a style.
using CreateStyleFunction = void (*)(YWindowsModule& module, YElement* settings);
void BindCreateStyle(CreateStyleFunction function);
CreateStyleFunction GetCreateStyle();

// A new textured style (YWindows::GetSharedStyle). Until bound: throws 'Service "Create style"
// is not implemented.' with code 1.
using NewStyleFactory = GuiStyle* (*)();
void BindNewStyleFactory(NewStyleFactory factory);
GuiStyle* CreateNewStyle();

// The control type registry (YWindows::GetControlTypeRegistry): made once by the bound factory
// and kept for the process. Until bound: none (null).
using ControlTypeRegistryFactory = YControlTypeRegistryBase* (*)();
void BindControlTypeRegistryFactory(ControlTypeRegistryFactory factory);
ControlTypeRegistryFactory GetControlTypeRegistryFactory();
