/*
 * Pins the default flags byte by byte, then by name under both values of the setting, and checks
 * that Set leaves the other bits alone. Each test builds its own flags, so the order of the tests
 * doesn't matter.
 */
#include "controls/ControlFlags.h"

#include <gtest/gtest.h>

TEST(ControlFlags, TheDefaultsInTheirStoredForm)
{
    // Bit n is bit n mod 8 of byte n div 8: the defaults' bytes, lowest first.
    const ControlFlags flags = ControlFlags::Defaults(false);
    // 0x0E in byte 0 means that bits 1 to 3 start set and bits 0 and 4 to 7 clear.
    const uint8_t expected[ControlFlags::ByteCount] = {0x0E, 0x12, 0xC0, 0xC0, 0x01, 0x46, 0xD4,
                                                       0x02, 0x06, 0xF0, 0xA3, 0x1E, 0x00};
    for (int32_t i = 0; i < ControlFlags::ByteCount; ++i)
        EXPECT_EQ(flags.GetByte(i), expected[i]) << "byte " << i;
}

TEST(ControlFlags, DecidedDefaultsAndTheGuiSetting)
{
    const ControlFlags flags = ControlFlags::Defaults(true);
    EXPECT_FALSE(flags.Test(ControlFlag::layoutsaveratiox));
    EXPECT_FALSE(flags.Test(ControlFlag::layoutsaveratioy));
    EXPECT_TRUE(flags.Test(ControlFlag::AutoMinimalWidth));
    EXPECT_TRUE(flags.Test(ControlFlag::AutoMinimalHeight));
    EXPECT_TRUE(flags.Test(ControlFlag::CloseOnDeactivate));
    EXPECT_FALSE(ControlFlags::Defaults(false).Test(ControlFlag::CloseOnDeactivate));
    EXPECT_FALSE(flags.Test(ControlFlag::KeptOnReset));
    EXPECT_FALSE(flags.Test(ControlFlag::IsRoot));
}

TEST(ControlFlags, SetChangesOneBitOnly)
{
    ControlFlags flags = ControlFlags::Defaults(false);
    const ControlFlags before = flags;
    flags.Set(ControlFlag::Visible, false);
    EXPECT_FALSE(flags.Test(ControlFlag::Visible));
    // Visible is bit 3, so clearing it takes byte 0 from 0x0E to 0x06.
    EXPECT_EQ(flags.GetByte(0), 0x06);
    flags.Set(ControlFlag::Visible, true);
    EXPECT_EQ(flags, before);
    flags.Set(ControlFlag::KeptOnReset, true);
    // KeptOnReset is bit 95, which is bit 7 of byte 11: 0x1E becomes 0x9E.
    EXPECT_EQ(flags.GetByte(11), 0x9E);
    flags.Set(ControlFlag::KeptOnReset, false);
    EXPECT_EQ(flags, before);
}
