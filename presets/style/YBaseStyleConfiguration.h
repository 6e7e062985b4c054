#pragma once
// YBaseStyleConfiguration: the frame of a style's configuration window, the top-level window
// "YBaseStyleConfiguration" ("Style configuration") in which the user changes the style in use
// while the program runs. It draws with the style it configures, keeps the style's colour
// schemes (YStyleSettingsPresetManager) and a snapshot of the style's settings taken when it
// opened, and hands a changed style to every window that uses it. A style's own window
// (YTexturedStyleConfiguration) builds the controls and implements ApplySettings.
//
//     YControl* window = style.CreateConfigurationWindow(opener);   // owned by the opener
//     window->ShowWindow();                                         // a plain window, no dialog
//
// Rules:
// - Every change is applied to the style object at once; the settings file is not written.
//   Cancel loads the snapshot back (package, size, colours, switches) and ends the window with
//   2; Ok ends it with 1 and keeps what was applied; any other end keeps it too.
// - A style whose package is fixed (the built-in style) cannot choose another package: its
//   settings go into its package's definition as they are, so its colours, size and switches
//   still follow the window and Cancel.
// - The window keeps only its position in its state file.
// - The handlers run inside event delivery, which catches what applying throws ("Style resources
//   have not been loaded." ...): the window stays open.
//
// GUI thread only.

#include "controls/YControl.h"
#include "presets/style/YStyleSettingsPresetManager.h"
#include "text/YElement.h"

class YTexturedStylesBase;

// What ApplySettings writes over the style's current settings.
enum class StyleDefaults : bool { No, Yes };  // Yes: another style was chosen; it shows its own colours
enum class ReapplyOnly : bool { No, Yes };    // Yes: the style's current values (a loaded scheme) again

class YBaseStyleConfiguration : public YControl {
public:
    // A window under the opener's GUI root, owned by the opener's window (by none when the opener
    // is a root control), drawing with the style; the snapshot taken, the schemes bound to it.
    YBaseStyleConfiguration(YControl* opener, YTexturedStylesBase& style);
    ~YBaseStyleConfiguration() override;

    // Applies the window's settings to the style and shows the result (the style's own part).
    virtual void ApplySettings(StyleDefaults defaults, ReapplyOnly reapply) = 0;

    // The window's style reads its definition again and every window that uses it is laid out
    // and painted again; with detach, the GUI module's style is first detached from its other
    // users. An open Presets window of the schemes never shrinks and is activated, else this
    // window is.
    void PropagateStyleChange(bool detach);

    // The event handlers (GUI thread, from their events).
    void OnStyleChosen(ControlEventArgs& args);
    void OnSettingChanged(ControlEventArgs& args);
    void OnSwitchChanged(EventArgument& args);
    void OnPresetApplied(EventArgument& args);
    void OnCancel(ControlEventArgs& args);

    YStyleSettingsPresetManager schemes;
    YElement snapshot;

protected:
    // The GUI module's style replaced by its detached form (a clone while others share it).
    void DetachModuleStyle();
    // The settings loaded into the configured style (see the rule on fixed packages).
    void LoadStyle(YElement& settings);

    YTexturedStylesBase& configured;

private:
    // The schemes' Presets window while it is open, shown and of positive size, else null.
    YControl* ShownPresetsWindow();
};
