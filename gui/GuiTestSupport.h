/*
 * Runs GUI tests with no real display and without touching the user's own folders. One fixture
 * redirects the folder paths, a second one derived from it builds a GUI module on a headless
 * window system, and the test control, style and parameter record what reaches them. Messages
 * enter a TestGuiControl through RouteMessage or DispatchMessage, which both end in Take: it logs
 * the message, runs the test's hook, picks the answer and invalidates the window, so the next
 * paint shows the new message count. The module is given the window system while the fixture and
 * its windows keep raw pointers to it, so windows must be destroyed before TearDown.
 */
#pragma once
// Test support for the GUI (header only, tests only):
// - GuiSettingsTest: the per-user data folder and the program-files folder moved into a fresh
//   temporary folder, the GUI globals at their start-up values, and everything put back
//   afterwards.
// - TestGuiControl: a GuiControl with plain fields that records every call, answers
//   RouteMessage, QueryClose and OnDroppedFiles from tables the test sets, and invalidates its
//   window after each input. It paints itself whole: its background is the pattern P (below)
//   copied in mode 12, with n = the messages it has received so far.
// - TestGuiStyle: a style whose settings are its name ("Style"); it counts its deletions.
// - TestBoundParameter: a parameter that records its value calls.
// - HeadlessGuiTest: a GUI module on a headless window system with a manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/SpecialFolders.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/YDrawer.h"
#include "gui/BoundParameter.h"
#include "gui/GuiControl.h"
#include "gui/GuiStyle.h"
#include "gui/GuiSettings.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowPainter.h"
#include "gui/WindowSystem.h"
#include "platform/HeadlessDisplay.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

inline YString GuiText(const std::string& utf8)
{
    return DecodeUTF8(std::string_view(utf8));
}

class GuiSettingsTest : public ::testing::Test {
protected:
    // The old paths are read before they are overwritten, since TearDown has nothing else to
    // restore them from.
    void SetUp() override
    {
        savedUserData = GetSpecialFolder(SpecialFolderUserData);
        savedProgramFiles = GetSpecialFolder(SpecialFolderProgramFiles);
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, GuiText(temp / "user"));
        GetSpecialFolderTable().SetPath(SpecialFolderProgramFiles, GuiText(temp / "opt"));
        InitGuiGlobals();
    }
    // A derived fixture calls this last, after it has destroyed whatever still uses the temporary
    // folders. The globals are reset here too, so a test's changes to them do not reach the next
    // test.
    void TearDown() override
    {
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, savedUserData);
        GetSpecialFolderTable().SetPath(SpecialFolderProgramFiles, savedProgramFiles);
        InitGuiGlobals();
    }

    // Lies in the "user" folder that SetUp installs as the user data folder; the two paths have to
    // change together.
    std::string GpuFile() const { return temp / "user/GPU.xml"; }
    // The attributes go into the tag as raw XML, so the caller does the quoting and escaping:
    // a="1" gives <GPU a="1"/>, and an empty string gives a root without attributes.
    void WriteGpuFile(const std::string& attributes) const
    {
        temp.Write("user/GPU.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPU " + attributes + "/>\n");
    }
    // The root of the file as it is on disk.
    void ReadGpuFile(YElement& root) const { root.LoadFile(GuiText(GpuFile())); }
    // Returns a std::string so that a test can compare it with a plain literal.
    static std::string AttributeText(YElement& root, const char* key)
    {
        return root.GetAttributeText(YKey(GuiText(key))).ToUTF8StdString();
    }

    // GoogleTest makes a new fixture object for each test, so each gets its own folder. As a
    // member it outlives TearDown, which puts the real paths back before the folder object is
    // destroyed.
    testsupport::TempFolder temp;

private:
    YString savedUserData;
    YString savedProgramFiles;
};

// The test pattern: P(x, y) = 0xFF000000 | ((7x + n) & 255) << 16 | ((13y & 255) << 8) | (31n & 255).
inline uint32_t TestPatternPixel(int32_t x, int32_t y, int32_t n)
{
    // For x=1, y=2, n=3: red is 7+3=10, green 26, blue 93, so the pixel is 0xFF0A1A5D. Sums wrap
    // at 256: x=40 with n=0 gives 280 & 255 = 24. Blue depends on n alone, and because 31 is odd
    // it repeats only after 256 messages, so a single pixel tells which count a paint saw.
    return 0xFF000000u | (uint32_t((7 * x + n) & 255) << 16) | (uint32_t((13 * y) & 255) << 8) |
           uint32_t((31 * n) & 255);
}

class TestGuiControl : public GuiControl {
public:
    // Without a system the control still records and answers; the steps that need a window system,
    // such as invalidating or moving the cursor, are skipped.
    explicit TestGuiControl(YWindowSystem* system = nullptr) : system(system) {}
    ~TestGuiControl() override
    {
        // Both the window system and the GUI object were given this address, so both must let go
        // of it before the memory is freed. In a destructor virtual calls reach this class's
        // versions, even when the object was of a derived class.
        if (system != nullptr)
            system->CloseNativeWindow(this);
        if (YWindows* windows = GetGuiObject())
            windows->UnregisterControl(this);
    }
    // A copy would have its deepest pointer aimed at the source control, and its destructor would
    // close and unregister an address that was never registered.
    TestGuiControl(const TestGuiControl&) = delete;
    TestGuiControl& operator=(const TestGuiControl&) = delete;

    // ----- what the test sets -----
    YWindowSystem* system;
    // With routeAnswers[7] = 0 a message of type 7 is answered with 0 and the others with
    // defaultRouteAnswer. The table serves routed and dispatched messages alike.
    std::map<int32_t, int32_t> routeAnswers;  // by message type; absent: defaultRouteAnswer
    int32_t defaultRouteAnswer = 1;
    bool queryCloseAnswer = true;
    bool dropAnswer = true;
    // The point and the flag asked about are ignored, so a test that wants input to land on a
    // child sets this on the window.
    GuiControl* deepest = this;  // what FindDeepestControlAt answers
    YPoint mousePosition;        // what GetMousePosInWindow answers
    bool active = false, noActivate = false, painted = false, hosted = false, closesOnDeactivation = false,
         activatesOnAnyMouse = false, openPopup = false, acceptsInput = true, acceptsDrops = false, collapsed = false;
    YPoint position, minimumSize{16, 16}, maximumSize{4000, 4000};
    int32_t width = 64, height = 48, collapsedWidth = 0, collapsedHeight = 0;
    bool horizontallyResizable = true, verticallyResizable = true;
    double ownScale = 0;
    int32_t modalResult = 0;
    YString caption;
    // Called for dispatched messages as well as routed ones. It must not destroy the control,
    // because Take goes on to use its members.
    std::function<void(TestGuiControl&, const ControlMessage&)> onRoute;  // runs before answering

    // ----- what the control saw -----
    std::vector<ControlMessage> messages;  // routed and dispatched, in order
    // Indexes do not line up with messages once routed ones are mixed in: one routed and then one
    // dispatched message leave two messages but a single flag.
    std::vector<bool> singleFlags;         // of the dispatched ones
    // Holds operations by method name in call order. Plain getters leave no entry, and
    // OnScaleChanged and PerformPaintDispatch have records of their own.
    std::vector<std::string> calls;
    std::vector<std::vector<std::string>> droppedPaths;
    std::vector<std::pair<double, double>> scaleChanges;
    int32_t paints = 0;
    // Stays -1 until the first Refresh, which tells "never refreshed" from a counter of 0.
    int32_t counterAtRefresh = -1;  // the message-processing counter during the last Refresh

    // Matches whole names, so counting "Invalidate" leaves out "InvalidateAll".
    int32_t CallCount(const std::string& name) const { return int32_t(std::count(calls.begin(), calls.end(), name)); }

    // ----- DrawerWindow -----
    YControl* GetWindowControl() override { return nullptr; }
    bool IsActive() override { return active; }
    bool IsNoActivate() override { return noActivate; }
    bool IsPainted() override { return painted; }
    void SetPainted(bool value) override { painted = value; }
    bool HasOpenDialog() override { return false; }
    DrawerStyle* GetWindowStyle() override { return nullptr; }
    // This and GetGpuMode read the globals at each call, so a test changes the answer by setting
    // the global, and the fixture resets it afterwards.
    bool IsPluginKeyboardInputEnabled() override { return EnablePluginKeyboardInput.load(); }
    int32_t GetGpuMode() override { return GpuEnabled.load(); }

    // ----- fields -----
    bool HasNativeWindow() override { return nativeWindow; }
    void SetHasNativeWindow(bool has) override { nativeWindow = has; }
    GuiControl* GetWindow() override { return Root(); }
    // Climbs the parent links to the control that has none; a control without a parent is its own
    // root. A cycle in the links would never end.
    TestGuiControl* Root()
    {
        TestGuiControl* window = this;
        while (window->parent != nullptr)
            window = window->parent;
        return window;
    }
    YPoint GetPosition() override { return position; }
    void SetPosition(const YPoint& value) override { position = value; }
    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    bool IsCollapsed() override { return collapsed; }
    int32_t GetCollapsedWidth() override { return collapsedWidth; }
    int32_t GetCollapsedHeight() override { return collapsedHeight; }
    YPoint GetMinimumSize() override { return minimumSize; }
    YPoint GetMaximumSize() override { return maximumSize; }
    bool IsHorizontallyResizable() override { return horizontallyResizable; }
    bool IsVerticallyResizable() override { return verticallyResizable; }
    double GetOwnScale() override { return ownScale; }
    void SetOwnScale(double value) override { ownScale = value; }
    int32_t GetModalResult() override { return modalResult; }
    void SetModalResult(int32_t value) override { modalResult = value; }
    bool AcceptsDroppedFiles() override { return acceptsDrops; }
    bool IsHosted() override { return hosted; }
    bool ClosesOnDeactivation() override { return closesOnDeactivation; }
    bool ActivatesOnAnyMouse() override { return activatesOnAnyMouse; }
    bool HasOpenPopup() override { return openPopup; }
    FixedHashSet16& GetTaggedData() override { return taggedData; }
    YControl* GetControl() override { return nullptr; }
    ControlKind GetControlType() override { return controlType; }
    GuiControl* GetParent() override { return parent; }
    bool HasChildren() override { return !children.empty(); }
    YPoint GetOffsetInParent() override { return parent == nullptr ? YPoint{0, 0} : position; }
    // Adds up positions from this control to just below the root. The root's position is where the
    // window itself was placed, so it is left out: a child at (10, 5) in a panel at (20, 30) in a
    // window at (100, 100) gives (30, 35).
    YPoint GetWindowOrigin() override
    {
        YPoint origin{0, 0};
        for (TestGuiControl* c = this; c->parent != nullptr; c = c->parent) {
            origin.x += c->position.x;
            origin.y += c->position.y;
        }
        return origin;
    }
    // Right and bottom are inclusive: a 64 by 48 control gives {0, 0, 63, 47}.
    YRect GetVisibleRect() override { return YRect{0, 0, width - 1, height - 1}; }
    YRect GetDirtyRect() override { return dirtyRect; }
    void SetDirtyRect(const YRect& rect) override { dirtyRect = rect; }
    void SetDirty(bool value) override { dirty = value; }
    // Every control creates a painter of its own, but only the root's is handed out, so the whole
    // tree shares one.
    YWindowPainter* GetPainter() override { return Root()->painter.get(); }
    GuiWindowOverlay* GetOverlay() override { return overlay; }
    YRect GetPaintRect() override { return paintRect; }
    bool IsPaintPending() override { return paintPending; }
    // As the control core does: an OpenGL painter on the drawer, then the drawer's context
    // selected for the window.
    void UseOpenGLPainter(YDrawerOpenGL& drawer) override
    {
        calls.push_back("UseOpenGLPainter");
        // Destroys the previous painter, so a pointer taken from GetPainter earlier dangles. It
        // replaces this control's painter while GetPainter asks the root, so call it on the
        // window.
        painter = std::make_unique<YOpenGLWindowPainter>();
        drawer.SelectOpenGLContext(*this);
    }

    // ----- operations -----
    int32_t RouteMessage(ControlMessage& message) override { return Take("RouteMessage", message, false); }
    int32_t DispatchMessage(ControlMessage& message, bool single) override
    {
        singleFlags.push_back(single);
        return Take("DispatchMessage", message, single);
    }
    // Nothing in this class clears active again; a test that needs an inactive window resets the
    // field itself.
    void Activate() override
    {
        calls.push_back("Activate");
        active = true;
    }
    void RecordActivation() override
    {
        calls.push_back("RecordActivation");
        active = true;
    }
    bool AcceptsInput() override { return acceptsInput; }
    GuiControl* FindDeepestControlAt(const YPoint&, bool) override { return deepest; }
    void UpdateHover() override { calls.push_back("UpdateHover"); }
    YPoint GetMousePosInWindow() override { return mousePosition; }
    // Leaves mousePosition alone, so GetMousePosInWindow keeps answering what the test set, even
    // after the system's cursor has moved.
    YPoint SetMousePos(const YPoint& point, bool move) override
    {
        calls.push_back("SetMousePos");
        if (move && system != nullptr)
            system->SetCursorPosInWindow(this, point);
        return point;
    }
    void OnNativeResize(int32_t newWidth, int32_t newHeight) override
    {
        calls.push_back("OnNativeResize");
        // Only the minimum is applied: with the default limits, 10 by 100 becomes 16 by 100, and a
        // size above maximumSize is kept.
        width = std::max(newWidth, minimumSize.x);
        height = std::max(newHeight, minimumSize.y);
    }
    bool OnDroppedFiles(const YStringArray& paths) override
    {
        calls.push_back("OnDroppedFiles");
        // Each drop adds one list, so droppedPaths[1][0] is the first path of the second drop.
        std::vector<std::string> taken;
        for (int32_t i = 0; i < paths.GetCount(); ++i)
            taken.push_back(paths[i].ToUTF8StdString());
        droppedPaths.push_back(taken);
        return dropAnswer;
    }
    void OnMouseLeave() override { calls.push_back("OnMouseLeave"); }
    void OnCaptureLost() override { calls.push_back("OnCaptureLost"); }
    bool QueryClose() override
    {
        calls.push_back("QueryClose");
        return queryCloseAnswer;
    }
    void Dismiss() override
    {
        calls.push_back("Dismiss");
        // 2 is ModalCancel. Only the result is set; the native window stays open.
        modalResult = 2;
    }
    void OnScaleChanged(double oldScale, double newScale) override { scaleChanges.emplace_back(oldScale, newScale); }
    YString GetCaption() override { return caption; }
    // Like Invalidate, only recorded: it reaches no window system and causes no paint.
    void InvalidateAll() override { calls.push_back("InvalidateAll"); }
    // Has the painter paint the window whole, then its children.
    void PerformPaintDispatch() override
    {
        // Counts the request before anything is drawn, so it rises even when no painter or drawer
        // is there.
        ++paints;
        if (painter != nullptr) {
            // The pass object lives until the return, so the window and its children are painted
            // within one pass. The window goes first because its pattern would cover the children.
            // Only direct children are visited.
            WindowPaintPass pass(painter.get(), this);
            painter->PaintControl(this, GetVisibleRect());
            for (TestGuiControl* child : children)
                painter->PaintControl(child, child->GetVisibleRect());
            return;
        }
        // Reached when a test has removed the painter. PaintBackground answers false on every path
        // here, so Paint runs only if a derived class overrides it to answer true.
        YDrawer* drawer = system != nullptr ? system->GetWindowDrawer(this) : nullptr;
        if (drawer != nullptr && PaintBackground(*drawer))
            Paint(*drawer);
    }
    void RefreshAndUpdateWindow() override
    {
        calls.push_back("RefreshAndUpdateWindow");
        if (system != nullptr) {
            // Invalidated first, so that the update has something to paint.
            system->InvalidateWindowRect(this, std::nullopt);
            system->UpdateWindow(this);
        }
    }
    void Invalidate() override { calls.push_back("Invalidate"); }
    void FlushInvalidation() override
    {
        calls.push_back("FlushInvalidation");
        // The flag is cleared before the call, so a flush nested inside it does not invalidate
        // twice. Without a system the flag stays set.
        if (pendingInvalidation && system != nullptr) {
            pendingInvalidation = false;
            system->InvalidateWindowRect(this, std::nullopt);
        }
    }
    GuiStyle* GetStyle() override { return nullptr; }
    void ResetWindowState() override { calls.push_back("ResetWindowState"); }
    void InvalidateLayout() override { calls.push_back("InvalidateLayout"); }
    void Refresh() override
    {
        calls.push_back("Refresh");
        counterAtRefresh = GetMessageProcessingCounter();
    }
    uint8_t GetDrawState() override { return 1; }
    bool PaintBackground(YDrawer& drawer) override
    {
        if (!paintsPattern)
            return false;
        // Sized by the drawer and not by the control's width and height; an empty drawer is
        // skipped before a bitmap is made for it.
        int32_t w = drawer.GetWidth();
        int32_t h = drawer.GetHeight();
        if (w <= 0 || h <= 0)
            return false;
        YBitmap pattern(w, h);
        // Read once per paint, so the whole picture carries the same count.
        int32_t n = int32_t(messages.size());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                pattern.At(x, y) = TestPatternPixel(x, y, n);
        YRect dest{0, 0, w - 1, h - 1};
        drawer.BitBlt(dest, pattern, YPoint{0, 0}, 255, BlendMode::Copy);
        return false;
    }
    void Paint(YDrawer&) override {}
    void CloseNativeWindow() override
    {
        if (system != nullptr)
            system->CloseNativeWindow(this);
    }

    // Set by FlushInvalidation's callers in tests: the window has a pending invalidation.
    bool pendingInvalidation = false;
    // The painter tree: a window owns its painter (a software one unless a test replaces it);
    // children are painted after their window. A child paints nothing of its own unless
    // paintsPattern is set.
    std::unique_ptr<YWindowPainter> painter = std::make_unique<YSoftwareWindowPainter>();
    // Neither link is owned, and a test sets both sides: parent drives Root and GetWindowOrigin,
    // while children drives painting and HasChildren.
    TestGuiControl* parent = nullptr;
    std::vector<TestGuiControl*> children;
    ControlKind controlType = ControlKind::Window;
    // An empty rectangle: with inclusive edges its width is -1 - 0 + 1 = 0.
    YRect dirtyRect{0, 0, -1, -1};
    bool dirty = false;
    YRect paintRect{0, 0, -1, -1};
    bool paintPending = false;
    bool paintsPattern = true;
    GuiWindowOverlay* overlay = nullptr;

private:
    int32_t Take(const char* call, ControlMessage& message, bool)
    {
        calls.push_back(call);
        // Logged before the hook and the invalidation, so the hook finds the message in the list
        // and the next paint counts it.
        messages.push_back(message);
        if (onRoute)
            onRoute(*this, message);
        // Looked up after the hook, so the hook can still change the answer to the very message it
        // was called for.
        auto found = routeAnswers.find(message.type);
        int32_t answer = found == routeAnswers.end() ? defaultRouteAnswer : found->second;
        if (system != nullptr)
            system->InvalidateWindowRect(this, std::nullopt);
        return answer;
    }

    bool nativeWindow = false;
    FixedHashSet16 taggedData;
};

class TestGuiStyle : public GuiStyle {
public:
    // The counter is optional and not owned; it must outlive the style and its clones.
    explicit TestGuiStyle(int32_t* deletions = nullptr) : deletions(deletions) {}
    ~TestGuiStyle() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }

    YAlphaMask* GetStdIcon(StdIcon, YControl*, uint8_t) override { return nullptr; }
    YBitmap* GetStdBitmap(int32_t, YControl*, uint8_t) override { return nullptr; }
    YFont* GetFont(StyleFont, YControl*, uint8_t) override { return nullptr; }
    YColor GetColor(StyleColor, YControl*, uint8_t) override { return 0; }
    int32_t GetMetric(StyleMetric) override { return 0; }

    void Load(YElement& settings) override
    {
        // Thrown before any field changes, so a failed load leaves name and loads as they were.
        if (failLoad)
            ThrowException(YString("cannot load"));
        name = settings.GetAttributeText(YKey(YString("Style")));
        ++loads;
    }
    void StoreSettings(YElement& settings) override { settings.SetAttribute(YKey(YString("Style")), name); }
    bool MatchesSettings(YElement& settings) override
    {
        return settings.GetAttributeText(YKey(YString("Style"))).EqualsNoCase(name);
    }
    // The caller owns the result. The clone shares the deletion counter, so deleting a style and
    // its clone adds 2. The fields loads, failLoad and attachedTo start afresh: a clone of a style
    // set to fail will load.
    GuiStyle* Clone() override
    {
        auto* clone = new TestGuiStyle(deletions);
        clone->name = name;
        clone->ownerModule = ownerModule;
        return clone;
    }
    // Kept apart from ownerModule, so a test can check the attaching on its own.
    void ReadDefinition(YWindowsModule* module) override { attachedTo = module; }
    StyleCursor* GetCursor(StdCursor, GuiControl*) override { return nullptr; }

    YString name;
    int32_t loads = 0;
    bool failLoad = false;
    YWindowsModule* attachedTo = nullptr;
    int32_t* deletions;
};

class TestBoundParameter : public BoundParameter {
public:
    void SetValue(double newValue) override
    {
        calls.push_back("SetValue");
        value = newValue;
    }
    // Reading is recorded as well; a test that wants to leave no entry reads the value field
    // directly.
    double GetValue() override
    {
        calls.push_back("GetValue");
        return value;
    }
    double value = 0.5;
    std::vector<std::string> calls;
};

// A GUI module on a headless window system whose display runs on a manual clock.
class HeadlessGuiTest : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        // Folders and globals must be in place before the module is built on them.
        GuiSettingsTest::SetUp();
        auto made = std::make_unique<YHeadlessWindowSystem>();
        // Set before InitGUI, so the display already runs on the manual clock when the module
        // starts using it.
        made->GetDisplay().SetClock(&clock);
        // Taken before the unique_ptr is moved into the module, after which made is null.
        system = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
    }
    void TearDown() override
    {
        // The module goes while the temporary folders are still in force, so anything it writes on
        // the way out stays there. From here on the system pointer must not be used.
        module.reset();
        GuiSettingsTest::TearDown();
    }
    platform::HeadlessDisplay& Display() { return system->GetHeadlessDisplay(); }
    // A window of the size at the position, registered as a top-level window; shown with its
    // first paint done unless told otherwise.
    std::unique_ptr<TestGuiControl> MakeWindow(YPoint at = {100, 100}, YPoint size = {64, 48}, bool show = true)
    {
        return MakeWindowOf(std::make_unique<TestGuiControl>(system), at, size, show);
    }
    // The same for a window of a class of the test's own.
    template <typename Control>
    std::unique_ptr<Control> MakeWindowOf(std::unique_ptr<Control> control, YPoint at, YPoint size, bool show = true)
    {
        // The fields are filled before the native window exists, so calls that reach the control
        // during creation see the final size and position.
        control->width = size.x;
        control->height = size.y;
        control->position = at;
        system->CreateNativeWindow(control.get(), YString("test"), {.position = at, .size = size});
        GetGuiObject()->RegisterControl(control.get());
        if (!show)
            return control;
        system->ShowWindow(control.get());
        // The condition does the work: rounds of messages run until one handles nothing. The limit
        // of 10 keeps a window that causes new messages in every round from hanging the test. What
        // the control records meanwhile stays in its lists, so a test counts from there.
        for (int32_t i = 0; i < 10 && system->ProcessPendingMessages() > 0; ++i) {
        }
        return control;
    }
    // Takes the control off the list while it still lives; its destructor will unregister it once
    // more.
    void Unregister(TestGuiControl& control) { GetGuiObject()->UnregisterControl(&control); }

    // The display holds this clock's address, so it is declared before module and destroyed after
    // it. Time stands still until the test moves it.
    platform::ManualMillisecondClock clock{10000};
    YHeadlessWindowSystem* system = nullptr;
    std::unique_ptr<YWindowsModule> module;
};
