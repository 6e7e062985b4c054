#pragma once
// GuiStyle: a style as the window system and the GUI object see it: the drawing part
// (DrawerStyle), the use count and the owner module of the shared style list (YWindows::AddStyle
// and the rest), and the style operations the GUI calls by their slots. The control core's
// style derives from it.

#include <atomic>
#include <cstdint>

#include "graphics/drawing/DrawerStyle.h"
#include "platform/StdCursor.h"

class GuiControl;
class YElement;
class YWindowsModule;
struct StyleCursor;

class GuiStyle : public DrawerStyle {
public:
    ~GuiStyle() override = default;

    // Slot 8: loads the style for the settings (throws YException when it cannot).
    virtual void Load(YElement& settings) = 0;
    // Slot 9: writes the style's settings, its name as "Style" included.
    virtual void StoreSettings(YElement& settings) = 0;
    // Slot 10: true when the settings name this style (case ignored) with equal settings.
    virtual bool MatchesSettings(YElement& settings) = 0;
    // Slot 11: a copy of the style (use count 0, the same owner module).
    virtual GuiStyle* Clone() = 0;
    // Slot 12: ties the style to the module ("attach").
    virtual void ReadDefinition(YWindowsModule* module) = 0;
    // Slot 17: the cursor image the style has for a cursor shape and control; null for none.
    virtual StyleCursor* GetCursor(StdCursor cursorType, GuiControl* control) = 0;

    std::atomic<int32_t> useCount{0};  // holders; 1 after YWindows::AddStyle
    YWindowsModule* ownerModule = nullptr;
};
