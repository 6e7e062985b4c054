/*
 * Checks the GUI object's life through YWindowsModule: sharing by use count, the timer interval
 * taken from the settings, and the choice, refusal and failure of a window system. The fixture
 * records fatal boxes in a list and removes DISPLAY, so a start without a given system picks the
 * headless one. A scripted window system reports its starts and deletions through counters owned
 * by the test.
 */
#include "gui/WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Upward.h"
#include "core/YException.h"
#include "gui/GuiSettings.h"
#include "gui/GuiTestSupport.h"
#include "gui/NativeWindowSystem.h"

namespace {

// The box hook is a plain function without state, so the texts are kept in a static list, which
// SetUp empties for each test.
std::vector<std::string>& ShownBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

void RecordBox(const YString& text)
{
    ShownBoxes().push_back(text.ToUTF8StdString());
}

// A window system that counts its starts and can refuse to start.
class ScriptedWindowSystem : public YWindowSystem {
public:
    ScriptedWindowSystem(bool fail, int* starts, int* deletions) : fail(fail), starts(starts), deletions(deletions) {}
    // The counters are pointers because the tests read them after the window system is gone.
    ~ScriptedWindowSystem() override { ++*deletions; }
    void Init(WindowSystemHost&) override
    {
        // Counted before the throw, so a refused start is still seen as one start.
        ++*starts;
        if (fail)
            ThrowException(YString("no display"));
    }
    int32_t GetType() override { return 99; }
    void GetDescription(YWindowSystemDescription& description) override { description.name = YString("scripted"); }

    bool fail;
    int* starts;
    int* deletions;
};

class WindowSystemTest : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        ShownBoxes().clear();
        BindFatalMessageBox(&RecordBox);
        // Without a given system the start picks X11 when a display is named: these cases are
        // about the headless one, also when the program runs inside a desktop session.
        if (const char* display = std::getenv("DISPLAY")) {
            // Copied before unsetenv, since the pointer from getenv need not stay valid once the
            // environment changes. The optional stays empty when DISPLAY was not set, and TearDown
            // then sets nothing.
            savedDisplay = display;
            unsetenv("DISPLAY");
        }
    }
    void TearDown() override
    {
        if (savedDisplay)
            setenv("DISPLAY", savedDisplay->c_str(), 1);
        BindFatalMessageBox(nullptr);
        GuiSettingsTest::TearDown();
    }

    std::optional<std::string> savedDisplay;
};

}  // namespace

TEST_F(WindowSystemTest, ModulesShareOneGuiObjectUntilTheLastGoes)
{
    // The use count below is exact only if no module from an earlier test is still alive.
    ASSERT_EQ(GetGuiObject(), nullptr);
    auto first = std::make_unique<YWindowsModule>();
    YWindows* shared = GetGuiObject();
    ASSERT_NE(shared, nullptr);
    {
        YWindowsModule second;
        EXPECT_EQ(GetGuiObject(), shared);
        EXPECT_EQ(shared->useCount.load(), 2);
    }
    EXPECT_EQ(GetGuiObject(), shared);
    EXPECT_EQ(shared->useCount.load(), 1);
    first.reset();
    EXPECT_EQ(GetGuiObject(), nullptr);
}

TEST_F(WindowSystemTest, ConstructionReadsTheSettingsAndStartsTheTimer)
{
    // Written before the module exists, because the GUI object reads the file in its constructor.
    WriteGpuFile("FPS=\"60\" SampleMaxMemory=\"123\"");
    YWindowsModule module;
    EXPECT_EQ(SampleMaxMemory.load(), 123);
    // 1000 / 60 is 16.67, cut to 16 whole milliseconds.
    EXPECT_EQ(GetGuiObject()->GetEventTimerInterval(), 16);
    // Saving restarts the timer with the current rate; a failed save leaves it as it was.
    EventsPerSecond = 100;
    GetGuiObject()->SaveGPUSettings();
    EXPECT_EQ(GetGuiObject()->GetEventTimerInterval(), 10);
    std::filesystem::remove(GpuFile());
    // Puts a directory with an entry in it where the settings file belongs, so the save cannot
    // write there.
    std::filesystem::create_directories(GpuFile() + "/blocked");
    EventsPerSecond = 50;
    EXPECT_THROW(GetGuiObject()->SaveGPUSettings(), YException);
    // A rate of 50 would give 20 ms; the unchanged 10 shows that the exception left
    // SaveGPUSettings before the timer restart.
    EXPECT_EQ(GetGuiObject()->GetEventTimerInterval(), 10);
}

TEST_F(WindowSystemTest, InitGuiInstallsTheHeadlessSystemAndKeepsTheFirst)
{
    YWindowsModule module;
    module.InitGUI(nullptr, nullptr, nullptr);
    YWindowSystem* system = GetGuiObject()->GetWindowSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetType(), HeadlessWindowSystemType);
    EXPECT_TRUE(static_cast<YHeadlessWindowSystem*>(system)->initialised);
    YWindowSystemDescription description;
    system->GetDescription(description);
    EXPECT_EQ(description.reserved, 0);
    EXPECT_EQ(description.name.ToUTF8StdString(), "Headless window-system");
    EXPECT_EQ(system->GetScaleFactor(), 1.0);

    int starts = 0, deletions = 0;
    // SetWindowSystem returns early because a system is active, so the scripted one is destroyed
    // without being started.
    module.InitGUI(nullptr, nullptr, std::make_unique<ScriptedWindowSystem>(false, &starts, &deletions));
    EXPECT_EQ(GetGuiObject()->GetWindowSystem(), system);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(deletions, 1);  // the one not taken is not kept
    EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(WindowSystemTest, AFailedStartIsShownThrownOnAndLeavesNoWindowSystem)
{
    YWindowsModule module;
    int starts = 0, deletions = 0;
    try {
        module.InitGUI(nullptr, nullptr, std::make_unique<ScriptedWindowSystem>(true, &starts, &deletions));
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "no display");
    }
    EXPECT_EQ(starts, 1);
    // The deletion comes from SetWindowSystem, which resets its pointer before it throws on.
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(GetGuiObject()->GetWindowSystem(), nullptr);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0], "Could not initialize the GUI subsystem.\n\nError: no display");
    // A later start without a given system falls back to the headless one.
    module.InitGUI(nullptr, nullptr, nullptr);
    // Works because the failed start left the pointer null; otherwise the second InitGUI would
    // have kept the refused system.
    ASSERT_NE(GetGuiObject()->GetWindowSystem(), nullptr);
    EXPECT_EQ(GetGuiObject()->GetWindowSystem()->GetType(), HeadlessWindowSystemType);
}
