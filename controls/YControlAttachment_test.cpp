/*
 * Checks an attachment from construction to destruction: its starting flags and painters, how its
 * toggle binds, and what its destructor lets go of. Ownership is observed from outside, through
 * painter reference counts, a probe that counts its own death and a listener that counts its
 * connections.
 */
#include "controls/YControlAttachment.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/GuiControl.h"

namespace {

// Counts its destruction in an integer outside itself, which can still be read once the probe is
// gone.
struct Probe : YOwnedObject {
    explicit Probe(int* deaths) : deaths(deaths) {}
    ~Probe() override { ++*deaths; }
    int* deaths;
};

struct Listener : YEventReceiver {
    void OnPress(EventArgument& argument) { pressed.push_back(argument.extra); }
    std::vector<intptr_t> pressed;
};

}  // namespace

TEST(ControlAttachment, StartsVisibleEnabledAndSwitchableOnlyWhenAsked)
{
    YTextPainterPtr label = MakeTextPainter("Invert", TextLayout::Left);
    YControlAttachment plain("ScaleUp", label, ItemSwitch::Plain, BoolBinding());
    // 0xD3 is 0x01 + 0x02 + 0x10 + 0x40 + 0x80; toggling on press is set even for a plain item,
    // and only 0x20 is absent.
    EXPECT_EQ(plain.FlagsA(), 0xD3);
    EXPECT_EQ(plain.FlagsB(), 0x01);
    EXPECT_FALSE(plain.SavesState());
    EXPECT_EQ(plain.id, YString("ScaleUp"));
    EXPECT_EQ(label.GetReferenceCount(), 2);  // the label is shared, not copied
    for (const YTextPainterPtr& alternate : plain.alternates) {
        EXPECT_FALSE(alternate.IsEmpty());
        EXPECT_EQ(alternate.GetReferenceCount(), 1);
    }
    EXPECT_EQ(plain.colour, 0x00808080u);
    EXPECT_EQ(plain.maximalWidth, 2147483647);
    EXPECT_EQ(plain.owner, nullptr);

    YControlAttachment toggle("Invert", label, ItemSwitch::Switchable, BoolBinding());
    EXPECT_EQ(toggle.FlagsA(), 0xF3);
    EXPECT_TRUE(toggle.IsSwitchable());
    EXPECT_TRUE(toggle.SavesState());
}

TEST(ControlAttachment, ToggleBindsToOutsideStateOrKeepsItsOwn)
{
    bool setting = false;
    YControlAttachment shared("Invert", {}, ItemSwitch::Switchable, BoolBinding::To(setting));
    shared.toggle.Set(true);
    EXPECT_TRUE(setting);
    setting = false;
    EXPECT_FALSE(shared.IsOn());

    BoolBinding on(true);
    YControlAttachment own("Own", {}, ItemSwitch::Switchable, on);
    EXPECT_TRUE(own.IsOn());
    EXPECT_TRUE(own.toggle.IsOwnStorage());
    // The constructor took the value true out of the argument, so this write must leave the
    // argument as it was.
    own.toggle.Set(false);
    EXPECT_TRUE(on.Get());  // its own storage, not the argument's
    EXPECT_FALSE(own.secondBinding.Get());
    EXPECT_TRUE(own.secondBinding.IsOwnStorage());

    // Copying a binding to outside state copies the target, so the copy also refers to the same
    // bool.
    BoolBinding copy = shared.toggle;
    EXPECT_EQ(copy.Target(), &setting);
}

TEST(ControlAttachment, DestructionReleasesCellsPaintersAndConnections)
{
    int deaths = 0;
    YTextPainterPtr label = MakeTextPainter("Label", TextLayout::Left);
    // Declared outside the block so that it outlives the item and can be asked about its
    // connections afterwards.
    Listener listener;
    {
        YControlAttachment item("Item", label, ItemSwitch::Plain, BoolBinding());
        // The cell takes over the probe: nothing here deletes it, so the count of 1 below can only
        // come from the item's destructor.
        item.cells.Insert(FourCharacterTag("CSBC"), HashSetValue{2, static_cast<YOwnedObject*>(new Probe(&deaths)), 1});
        item.pressEvent.Connect(&listener, &Listener::OnPress);
        EventArgument argument;
        argument.extra = 1;
        item.pressEvent.ExecuteImmediately(argument);
        EXPECT_EQ(listener.GetEventCount(), 1);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(label.GetReferenceCount(), 1);
    EXPECT_EQ(listener.GetEventCount(), 0);  // the event let go of the listener
    EXPECT_EQ(listener.pressed, std::vector<intptr_t>{1});
}
