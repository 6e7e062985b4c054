#pragma once
// YColorSelectButton: a button that shows a colour. Two kinds share everything but the click:
// the swatch (the colour editor's rows of colours; its click only raises the click event) and
// the editor button (the "colorselectbutton" layout type; its click opens the colour editor in
// the modal window "ColorEditor" and previews every change on the button while it is open).
//
//     auto* button = new YColorSelectButton(panel, YString("tint"), YValueBinding<uint32_t>(&tint),
//                                           ColorButtonKind::Editor);
//     button->ChangedEvent.Connect(owner, &Owner::OnTint);   // live changes and the final one
//
// Colours are 0xAARRGGBB; their text ("color" in layouts and in the window state) is the
// RRGGBBAA hex text of ColorToHex and HexToColor (text/Colours.h). The face is the colour's red,
// green and blue at the alpha of style colour 1 for the button's state, inside a one-pixel frame
// in that colour: a translucent colour shows opaque on its button.
//
// GUI thread only.

#include <cstdint>

#include "controls/standard/YButton.h"
#include "controls/values/YValueDescriptor.h"

class YColorEditor;

enum class ColorButtonKind : bool { Swatch = false, Editor = true };

class YColorSelectButton : public YButton {
public:
    // An empty content and the colour binding (own storage when the binding gives no variable).
    YColorSelectButton(YControl* parent, const YString& id, const YValueBinding<uint32_t>& color, ColorButtonKind kind);
    ~YColorSelectButton() override;

    // The button's properties, then "color" when present.
    void LoadProperties(YElement& node) override;
    // ScaleX(32) x ScaleY(16).
    void GetContentSize(int32_t& width, int32_t& height) override;
    void Paint(YDrawer& drawer) override;
    // The button's state, then "color".
    bool SaveWindowState(YElement& node) override;
    // The button's state, then "color" (the current colour without it).
    void LoadWindowState(YElement& node) override;
    // The editor button opens the editor after the button's own click.
    void Click(const YPoint& position) override;

    uint32_t GetColor() const { return color.Get(); }
    // Stores the colour (flag set) and repaints when it changed; true then.
    bool SetColor(uint32_t value);
    // The modal colour editor started from the button's colour: Ok keeps the editor's colour,
    // any other end gives the button its colour from before. Every change in the editor shows on
    // the button at once and posts its change event; the end posts one more.
    void ShowColorEditor();
    // The editor of ShowColorEditor while its window runs, else null.
    YColorEditor* GetOpenEditor() const { return openEditor; }

    ColorButtonKind ButtonKind;

private:
    void OnEditorChanged(ControlEventArgs& args);
    void PostChanged();

    YValueBinding<uint32_t> color;
    // Only the open editor's changes are previewed.
    YColorEditor* openEditor = nullptr;
};
