/*
 * Checks the binding from both ends: changes made on the control, runs of the parameter's Changed
 * event, and the attachment cell that the binding fills. The fixture supplies a window, a counting
 * control in it and a parameter, and each test calls BindFlagHandlers itself.
 */
#include "controls/ParameterBinding.h"

#include <gtest/gtest.h>

#include "controls/WindowTestSupport.h"
#include "gui/BoundParameter.h"

namespace {

// A control that counts its actualisations.
class CountingControl : public YControl {
public:
    using YControl::YControl;
    void Actualise() override { ++actualised; }
    int32_t actualised = 0;
};

// Counts its own destruction, filed as an owned cell value.
class OwnedWitness : public YOwnedObject {
public:
    explicit OwnedWitness(int32_t& deleted) : deleted(deleted) {}
    ~OwnedWitness() override { ++deleted; }
    int32_t& deleted;
};

class ParameterBindingTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = NewWindow("main", YPoint{200, 100});
        control = new CountingControl(window.get(), YString("knob"));
    }
    void TearDown() override
    {
        window.reset();
        WindowTest::TearDown();
    }
    std::unique_ptr<YControl> window;
    CountingControl* control = nullptr;
    // A member, so it is destroyed only after TearDown has reset the window.
    TestBoundParameter parameter;
};

}  // namespace

TEST_F(ParameterBindingTest, ChangesReachTheParameterOnlyWhenItBindsOnChange)
{
    for (bool bindOnChange : {false, true}) {
        TestBoundParameter bound;
        bound.bindingFlags = bindOnChange ? BoundParameter::BindOnChange : 0;
        auto* knob = new CountingControl(window.get(), YString("k"));
        BindFlagHandlers(bound, *knob);
        // Five changes in one tick: with the flag set they must add up to a single actualisation
        // once the dispatcher is drained.
        for (int32_t i = 0; i < 5; ++i)
            knob->ExecuteOnChange();
        EXPECT_EQ(bound.calls.empty(), !bindOnChange) << bindOnChange;
        // However many changes came, the control is actualised once per event tick.
        GetGlobalEventDispatcher().Drain();
        EXPECT_EQ(knob->actualised, bindOnChange ? 1 : 0) << bindOnChange;
        // The knob goes before bound leaves the scope, since the parameter has to outlive the
        // binding.
        delete knob;
    }
}

TEST_F(ParameterBindingTest, TheParametersChangedEventActualisesTheControl)
{
    BindFlagHandlers(parameter, *control);
    EventArgument argument;
    // Runs the handlers at once without a drain, so two runs count two actualisations.
    parameter.Changed.ExecuteImmediately(argument);
    parameter.Changed.ExecuteImmediately(argument);
    EXPECT_EQ(control->actualised, 2);
}

TEST_F(ParameterBindingTest, TheParameterReplacesWhatThePARACellHeld)
{
    int32_t deleted = 0;
    // The last field, 1, marks the witness as owned, so replacing it must delete it and raise
    // deleted from 0 to 1.
    control->GetTaggedData().Insert(BoundParameterTag, HashSetValue{2, new OwnedWitness(deleted), 1});
    BindFlagHandlers(parameter, *control);
    EXPECT_EQ(deleted, 1);
    HashSetSlot* cell = control->GetTaggedData().Find(BoundParameterTag);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->pointer, static_cast<void*>(&parameter));
    EXPECT_EQ(cell->owned, 0);
}

TEST_F(ParameterBindingTest, AFullCellTableThrows)
{
    // Tags 1 to 16 take all sixteen cells and none equals BoundParameterTag, so the binding finds
    // no cell to replace.
    for (uint32_t tag = 1; tag <= 16; ++tag)
        control->GetTaggedData().Insert(tag, HashSetValue{1, nullptr, 0});
    try {
        BindFlagHandlers(parameter, *control);
        FAIL() << "bound into a full table";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("The hash set is full."));
    }
}
