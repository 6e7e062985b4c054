#pragma once
// YTour: the guided tour of one window (the target window). Each step names the controls it is
// about; while the tour runs the target window is darkened but for their rectangles (the holes,
// TourSpotlight.h) and a small tour window (YTourWindow) beside them shows the step's title and
// text with the buttons Skip, Pin, Back and Next. A step may first have to make its controls
// visible (select a tab, expand a container, scroll a container): the tour undoes those changes
// when a later step no longer needs them and when it ends.
//
//     YTour tour(*mainWindow);
//     YTourStep* step = tour.AddStep("Plug-ins", "The <name>list</name> shows ...");
//     step->targets.push_back(std::make_unique<ControlTarget>(list));
//     tour.TourEnded.Connect(owner, &Owner::OnTourEnded);
//     tour.Start(0);
//
// Rules:
// - Steps that cannot be shown (no hole, nothing to activate or reveal) are skipped in the
//   direction of travel; none left backwards keeps the step, none left forwards ends the tour as
//   completed. TourEnded fires once per ended tour: completed past the last step or without
//   steps, not completed for Skip, Escape, closing the tour window or the target window going
//   out of sight (seen by the 40 ms timer).
// - While running, the target window's overlay (YControl::Overlay) paints the spotlight and takes
//   every key message (Escape ends, Left and Right step); its message hook cancels presses,
//   double clicks and wheel turns outside the holes, so only the spotlit controls can be used.
// - The tour window follows the spotlight, the rectangle around all holes (inside it, below,
//   above, right, left or centred on it), within the target monitor's work area; once the user drags it, it keeps its place for the
//   step, and with Pin on (PinnedFlag) for the following steps too, by its bottom-left corner.
// - The engine stores nothing; the steps, the tour window and PinnedFlag outlive a Stop, so the
//   tour can be started again.
//
// Threads: the GUI thread only. A target window destroyed before the engine ends a running tour
// (not completed); the engine cannot be started again then.

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/YControl.h"
#include "controls/standard/YTimer.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "gui/GuiControl.h"

class ScrollerContainer;
class YTour;
class YTourWindow;
struct PopupChoiceArgs;

// The Pin button's state, shared by every tour window of the process; off at start, never stored.
extern bool PinnedFlag;

// What a step is about, or what it must do before its controls can be seen. Every operation
// takes the target window; the defaults are those of a kind that has no control, no highlight and
// no activation.
class YTourTarget {
public:
    virtual ~YTourTarget() = default;
    // The control whose visible rectangle joins the spotlight.
    virtual YControl* GetControl(YControl& window);
    // A control that may be hidden now but could be revealed.
    virtual YControl* GetControlToReveal(YControl& window);
    // The control that activating this target makes visible.
    virtual YControl* GetRevealedControl(YControl& window);
    virtual bool CanActivate(YControl& window);
    // True when the activation changed something that Deactivate must undo.
    virtual bool Activate(YControl& window);
    // May throw a YException, which the engine ignores.
    virtual void Deactivate(YControl& window);
    // Two activations with the same key concern the same thing; null: the activation lasts until
    // the tour ends.
    virtual const void* GetActivationKey(YControl& window);
    // An extra spotlight rectangle in target-window coordinates; empty: none.
    virtual YRect GetHighlightRect(YControl& window);
};

// One step of a tour: a plain title (may be empty), a styled-text text, the targets and the
// activators. Deleting the step deletes its activators, then its targets, then its texts.
class YTourStep {
public:
    YString title;
    YString text;
    std::vector<std::unique_ptr<YTourTarget>> targets;
    std::vector<std::unique_ptr<YTourTarget>> activators;
};

// The argument of TourEnded.
struct TourEndedArgs : YEventArgs {
    bool completed = false;
};

class YTour : public YEventReceiver {
public:
    // The tick of the timer that follows the target window while the tour runs.
    static constexpr uint32_t TimerIntervalMs = 40;

    explicit YTour(YControl& targetWindow);
    // Stop (a YException ignored), the tour window, then the steps.
    ~YTour() override;
    YTour(const YTour&) = delete;
    YTour& operator=(const YTour&) = delete;

    // Appends a step; the caller fills its targets and activators.
    YTourStep* AddStep(const YString& title, const YString& text);
    // Starts at the first available step from the index on (goes there when already running);
    // without steps a running tour ends as completed and a stopped one stays stopped.
    void Start(int32_t index);
    // Ends a running tour without TourEnded: overlay, hook, timer and tour window go, scroll
    // positions come back and the activations are undone, last first.
    void Stop();
    // Shows the first available step from the index in the direction (+1 or -1).
    void GoToStep(int32_t index, int32_t direction);
    // Scrolls when due, takes the current step's holes (repainting the target window when they
    // changed) and places the tour window; true when any of it changed something.
    bool Update();

    // The handlers of the tour window's buttons and shortcuts.
    void OnSkip();
    void OnBack();
    void OnNext();
    void OnCounter();
    void OnPin();
    // A choice of the step menu: another step than the current one is shown.
    void OnStepMenu(PopupChoiceArgs& args);
    // The menu of the available steps at the mouse; a choice goes to that step.
    void ShowStepMenu();
    // The step menu's entries: the step, "N. label" (the title, or "Step" for none; a label that
    // earlier entries carry already, ignoring case, gets " (k)" for its k-th use) and whether it
    // is the current step.
    struct StepMenuEntry {
        int32_t step;
        YString text;
        bool current;
    };
    std::vector<StepMenuEntry> GetStepMenuEntries() const;

    // The filters the target window runs while the tour runs: true when the key message was
    // consumed; a pointer message is cancelled by setting the copy's type to -1.
    bool FilterKey(const ControlMessage& message);
    void FilterPointer(MessageHookArgs& args);

    // The holes of a step in target-window coordinates, and whether it can be shown now.
    std::vector<YRect> ComputeHoles(YTourStep& step);
    bool IsStepAvailable(YTourStep& step);

    bool IsRunning() const { return running; }
    int32_t GetCurrent() const { return current; }
    const std::vector<YRect>& GetHoles() const { return holes; }
    const std::vector<std::unique_ptr<YTourStep>>& GetSteps() const { return steps; }
    // Whether the step was found available when it was last examined.
    bool WasAvailable(int32_t index) const;
    YControl& GetTargetWindow() { return target; }
    // Null before the first start.
    YTourWindow* GetTourWindow() { return tourWindow.get(); }

    YEvent<TourEndedArgs> TourEnded;

private:
    // The overlay the target window holds while the tour runs.
    class Overlay : public GuiWindowOverlay {
    public:
        explicit Overlay(YTour& tour) : tour(tour) {}
        void Paint(GuiControl* window, YDrawer& drawer, const YRect& rect) override;
        bool HandleKey(GuiControl* window, ControlMessage& message) override;

    private:
        YTour& tour;
    };
    // The container is also kept as a control: only that pointer is compared once the container
    // may have been destroyed.
    struct SavedScroll {
        YControl* control;
        ScrollerContainer* container;
        int32_t horizontal;
        int32_t vertical;
    };
    struct Placement {
        YRect rect = NoRect;
        YPoint origin;
        bool IsValid() const { return rect.x1 >= rect.x0; }
    };

    void ShowStep(int32_t index);
    // The step's texts, its place among the available steps and the window's new size.
    void FillTourWindow(const YTourStep& step, int32_t index);
    void EndTour(bool completed);
    bool CanReveal(YTourStep& step, YControl* control);
    bool IsSeenControl(YControl* control);
    void DeactivateStale(YTourStep& step);
    void RememberActivation(YTourTarget& target);
    void UndoActivations();
    void ScrollTargetIntoView();
    void RestoreScrollPositions();
    // True when the tour window moved (or the target window did).
    bool PlaceWindow();
    // A move of the shown tour window that the engine did not make becomes the user placement.
    void DetectUserDrag(const YPoint& origin, const YPoint& size);
    YRect WorkArea();
    YPoint TargetOrigin();
    void SetUserPlacementFromLast();
    void CreateTourWindow();
    void ShowTourWindow();
    void HideTourWindow();
    void OnTimer(EventArgument& args);
    void OnTourWindowClosed(ControlEventArgs& args);

    void OnPointerHook(MessageHookArgs& args) { FilterPointer(args); }
    void OnTargetDestroyed(ControlEventArgs& args);

    YControl& target;
    bool targetGone = false;  // the target window was destroyed: the tour cannot start again
    std::unique_ptr<YTourWindow> tourWindow;
    std::vector<std::unique_ptr<YTourStep>> steps;
    int32_t current = 0;
    bool running = false;
    bool windowShown = false;
    std::vector<uint8_t> availability;
    std::vector<SavedScroll> savedScrolls;
    bool scrollPending = false;
    std::vector<YTourTarget*> activated;
    std::vector<YRect> holes;
    Placement lastPlacement;
    bool userPlacement = false;
    YPoint userOffset;
    std::unique_ptr<YTimer> timer;
    Overlay overlay{*this};
};
