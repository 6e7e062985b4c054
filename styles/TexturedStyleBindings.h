#pragma once
// How the window system comes to textured styles: the module's style at GUI start (CreateStyle)
// and the new styles of the shared style list (YWindows::GetSharedStyle). The window system
// reaches both through its hooks (gui/GuiHooks.h), which BindTexturedStyles binds; the
// application's start-up and the tests call it.

class YElement;
class YWindowsModule;

// Gives the module its style. Without one yet: the built-in package (the resource "ystyle" of
// the application resource library, the settings merged into its definition), else the stored
// settings file (the given settings merged in when the general file stood in for the module's
// own), else, when that file cannot be read, the given (or empty) settings; the last two through
// the shared style list. With a style already: the style is detached from its other users and
// loaded again from the stored settings. When no style results, the last attempt's error goes
// to the log and YException "No style couldn't be created. ..." is thrown.
void CreateStyle(YWindowsModule& module, YElement* settings);

// Binds CreateStyle and the textured style as the window system's new style.
void BindTexturedStyles();
