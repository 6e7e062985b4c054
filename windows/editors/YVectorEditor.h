#pragma once
// YVectorEditor: a small round control that chooses a direction in the plane. It shows a circle
// with a line from its centre; a left press or a drag with the left button held points the
// vector at the pointer. Screen axes: x grows to the right, y downwards. The layout type
// "vector2deditor" builds one ("value" in a layout: "x,y" or "x;y").
//
//     YPointD direction{1, 0};
//     auto* editor = new YVectorEditor(panel, YString("dir"), YValueBinding<YPointD>(&direction));
//     editor->ChangedEvent.Connect(owner, &Owner::OnDirection);   // the user's changes (posted)
//
// Rules:
// - The vector has length 1, or is the zero vector (a press exactly on the centre), which stays
//   zero.
// - Numbers from layouts and window states that are not finite count as 0, and the length is
//   the hypotenuse (no overflow for components near the double range), so the stored vector is
//   always finite.
// - SetVector posts nothing; a vector within 1e-10 of the stored one in both components changes
//   nothing and repaints nothing.
//
// GUI thread only.

#include "controls/YControl.h"
#include "controls/values/YValueDescriptor.h"

class YVectorEditor : public YControl {
public:
    // Control type 5 "display", no stretch in either direction.
    YVectorEditor(YControl* parent, const YString& id, const YValueBinding<YPointD>& vector);
    ~YVectorEditor() override;

    // The control's properties, then "value" as "x,y" (or "x;y").
    void LoadProperties(YElement& node) override;
    // ScaleX(64) x ScaleY(64).
    void GetContentSize(int32_t& width, int32_t& height) override;
    void Paint(YDrawer& drawer) override;
    void BuildHelpText(YElement& element) override;
    int32_t OnMessage(ControlMessage& message) override;
    // The control's state, then "x" and "y".
    bool SaveWindowState(YElement& node) override;
    // The control's state, then "x" and "y" where present (the current component otherwise).
    void LoadWindowState(YElement& node) override;

    // Stores the vector made unit length (the zero vector stays zero) and repaints, unless it
    // is within 1e-10 of the stored one. The binding's flag is set in every case.
    void SetVector(double x, double y);
    YPointD GetVector() const { return vector.Get(); }
    // The circle's centre in the client area (control coordinates) and its radius.
    YPoint Centre() const;
    int32_t Radius() const;

private:
    YValueBinding<YPointD> vector;
};
