#include "platform/DisplayScale.h"

#include <gtest/gtest.h>

TEST(DisplayScaleTest, XftDpiIsReadFromTheResourceText)
{
    const struct {
        const char* resources;
        double dpi;
    } cases[] = {
        {"Xft.dpi:\t144\n", 144},
        {"*background:\tgrey\nXft.antialias:\t1\nXft.dpi:  120.5 \nXft.hinting:\t1\n", 120.5},
        {"Xft.dpi:\t72\nXft.dpi:\t192", 192},  // the last line holds
        {"", 96},
        {"Xft.dpis:\t144\nXxft.dpi:\t144\n", 96},
        {"Xft.dpi:\t0\n", 96},
        {"Xft.dpi:\t-144\n", 96},
        {"Xft.dpi:\tinf\n", 96},
        {"Xft.dpi:\tnan\n", 96},
        {"Xft.dpi:\t144dpi\n", 96},
        {"Xft.dpi:\n", 96},
        {"Xft.dpi:\t1e400\n", 96},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ReadXftDpi(c.resources), c.dpi) << c.resources;
}

TEST(DisplayScaleTest, SystemScaleHasALowerBoundOfOneAndWindowScaleNone)
{
    EXPECT_EQ(platform::SystemScaleForDpi(144), 1.5);
    EXPECT_EQ(platform::SystemScaleForDpi(72), 1.0);
    EXPECT_EQ(platform::WindowScaleForDpi(144), 1.5);
    EXPECT_EQ(platform::WindowScaleForDpi(72), 0.75);
}
