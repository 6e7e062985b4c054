#pragma once
// The tool windows' test fixture: the standard controls' headless window test with the shape
// tables built, a signal generator and a plain control standing in for the editor inside a
// shown main window, and a log of the events the windows raise.

#include <memory>
#include <vector>

#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "controls/standard/StandardControlsTestHelpers.h"

namespace tooltest {

// Counts calls and remembers the indexes of indexed events, in order of arrival.
struct EventLog : YEventReceiver {
    void OnPlain(EventArgument&) { order.push_back(-1); }
    void OnIndexed(EnvelopeChangeArgs& args) { order.push_back(args.pointIndex); }
    void OnChange(ControlEventArgs&) { ++changes; }
    std::vector<int32_t> order;
    int32_t changes = 0;
};

class ToolWindowTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        BuildShapeTables();
        generator = std::make_unique<YSignalGenerator>();
        editor = new YControl(window.get(), YString("editor"));
        window->SetClientControl(editor);
        window->ShowWindow();
        Pump();
    }
    void TearDown() override
    {
        generator.reset();
        StandardControlTest::TearDown();
    }

    std::unique_ptr<YSignalGenerator> generator;
    YControl* editor = nullptr;
};

}  // namespace tooltest
