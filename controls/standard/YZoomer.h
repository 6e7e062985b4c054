#pragma once
// YZoomer: zooming and moving in an enlargeable view. It keeps a visible window (a position and a
// size, doubles) inside a range [minimum, maximum], shows it on its own scroll bar, and offers up
// to four buttons: zoom in, zoom out, zoom to the whole range and lock the zoom ratio. Owners set
// the range, read position and size, call the zoom operations (around the pointer for the wheel)
// and listen to OnChangeEvent; in event mode they zoom themselves on the two request events.
//
//     auto* zoomer = new YZoomer(editor, "zoom", ScrollOrientation::Horizontal, 0, 100,
//                                YZoomer::AllButtons, 1);
//     zoomer->SetRange(0, length, 0, length, ChangeNotification::Off);
//     zoomer->ZoomIn(pointerValue, ChangeNotification::On, ZoomForce::Off);
//
// Invariants after Update: minimum size <= size <= maximum - minimum (a minimum size above the
// range wins), minimum <= position <= maximum - size (the lower bound wins when they cross), and
// position and size are finite. The whole range maps onto 2^30 - 1 scroll-bar units. Doubles from
// nodes and state files that are not finite are ignored; the scroll page and position are
// limited in double before they become integers.
//
// Threads: GUI thread only.

#include <cstdint>

#include "controls/BoolBinding.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YScrollBar.h"

// A double that lives in the binding itself or elsewhere (a linked zoomer's); every write sets
// the changed flag.
struct DoubleBinding {
    double own = 0;
    double* value = &own;
    bool changed = false;

    double Get() const { return *value; }
    void Set(double v)
    {
        *value = v;
        changed = true;
    }
};

enum class ZoomForce : bool { Off = false, On = true };

class YZoomer : public YControl {
public:
    // Bits of the buttons argument.
    enum : uint8_t { ZoomInButton = 1, ZoomOutButton = 2, ZoomDefaultButton = 4, LockButton = 8, AllButtons = 15 };
    // Bit of ZoomFlags: the zoom operations fire the request events instead.
    static constexpr uint8_t ZoomThroughRequests = 0x01;
    static constexpr int32_t ScrollUnits = 1073741823;  // 2^30 - 1
    static constexpr int32_t PageLimit = 1073741824;    // 2^30

    YZoomer(YControl* parent, const YString& id, ScrollOrientation orientation, double minimum, double maximum,
            uint8_t buttons, double minimumSize);
    // The registry's zoomer: range 0..1, size 1, minimum size 0.1, no children until
    // LoadProperties.
    explicit YZoomer(YControl* parent);
    ~YZoomer() override;

    // The control's properties, "vertical" (only an explicit false makes it horizontal), "mmin",
    // "mmax", "minpagesize", "pagesize", "position" (finite values only); then the scroll bar and
    // all four buttons, and Update without notification.
    void LoadProperties(YElement& node) override;
    void BuildHelpText(YElement& element) override;
    // The control's state, then "mmin", "mmax", "pos" and "pagesize".
    bool SaveWindowState(YElement& node) override;
    // The control's state, then the four numbers (absent or not finite: kept), Update without
    // notification.
    void LoadWindowState(YElement& node) override;

    // Applies the invariants, maps the window onto the scroll bar and enables the buttons; with
    // notification the on-change event runs.
    void Update(ChangeNotification notify);
    void SetRange(double minimum, double maximum, double position, double size, ChangeNotification notify);
    // Around the point x, which keeps its place in the window; nothing while locked unless forced.
    void ZoomIn(double x, ChangeNotification notify, ZoomForce force);
    void ZoomOut(double x, ChangeNotification notify, ZoomForce force);
    // Around the window's centre.
    void ZoomInCentred(ChangeNotification notify, ZoomForce force);
    void ZoomOutCentred(ChangeNotification notify, ZoomForce force);
    // count arrow steps of the scroll bar: negative toward the maximum, positive toward the minimum.
    void ScrollSteps(int32_t count, ChangeNotification notify);
    // Binds the lock (BoolBinding's rules) and the lock button's switched state with it.
    void SetLockBinding(const BoolBinding& binding, ChangeNotification notify);
    // Shares the other zoomer's position, size and lock; each repaints when the other changes.
    void LinkTo(YZoomer& other);

    // The visible window (GetPosition is the control's place in its parent).
    double GetViewPosition() const { return position.Get(); }
    double GetViewSize() const { return size.Get(); }
    bool IsLocked() const { return lock.Get(); }

    YScrollBar* ScrollBar = nullptr;
    YButton* ZoomInControl = nullptr;
    YButton* ZoomOutControl = nullptr;
    YButton* ZoomDefaultControl = nullptr;
    YButton* LockControl = nullptr;
    double Minimum = 0;
    double Maximum = 1;
    double MinimumSize = 0.1;
    DoubleBinding position;
    DoubleBinding size;
    BoolBinding lock;
    double ZoomFactor = 0.8;
    uint8_t ZoomFlags = 0;
    YEvent<ControlEventArgs> ZoomInRequest;
    YEvent<ControlEventArgs> ZoomOutRequest;

private:
    void MakeChildren(ScrollOrientation orientation, uint8_t buttons);
    YButton* CreateButton(bool horizontal, const char* id, StdIcon icon, void (YZoomer::*handler)(ControlEventArgs&),
                          bool lockButton);
    void FireRequest(YEvent<ControlEventArgs>& request);
    void Zoom(bool in, ChangeNotification notify, ZoomForce force);
    void OnScroll(ControlEventArgs& args);
    void OnZoomIn(ControlEventArgs& args);
    void OnZoomOut(ControlEventArgs& args);
    void OnZoomDefault(ControlEventArgs& args);
    void OnZoomLock(ControlEventArgs& args);
    void OnLinkedChange(ControlEventArgs& args);
    void BindLockButton();
};
