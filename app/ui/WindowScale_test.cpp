// The window scale: stored values that are not numbers, the clamp, the steps, and what a change
// logs, applies and stores.

#include "app/ui/WindowScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "core/YException.h"
#include "core/YLock.h"
#include "text/YElement.h"

namespace {

struct Recorded {
    std::vector<double> applied;
    WindowScaleChange Change(YElement& settings, YCriticalSectionLock* lock = nullptr)
    {
        WindowScaleChange change;
        change.apply = [this](double scale) { applied.push_back(scale); };
        change.packageSettings = &settings;
        change.settingsLock = lock;
        return change;
    }
};

// The start's road for a stored text: the scale read, applied when it is not 1.0; what the
// window then shows and stores, and whether anything was logged.
TEST(WindowScaleTest, AStoredScaleThatIsNoNumberCountsAsOne)
{
    const struct {
        const char* stored;
        double applied;  // 0: not applied at all
    } cases[] = {
        {"nan", 0},   {"inf", 0},   {"-inf", 0},  {"1e400", 0}, {"1.0", 0},
        {"3.0", 2.0}, {"0.1", 0.4}, {"1.5", 1.5}, {"-7", 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        LogCapture log;
        YElement settings(YString("QuarrioPackagesSettings"));
        settings.SetAttribute(YKey("Scale"), YVariant(Y(c.stored)));
        YCriticalSectionLock lock;
        Recorded window;
        double scale = ReadWindowScale(settings);
        EXPECT_TRUE(std::isfinite(scale));
        if (StartAppliesWindowScale(scale, false))
            UpdateWindowScale(scale, 0.0, window.Change(settings, &lock));
        if (c.applied == 0) {
            EXPECT_EQ(scale, 1.0);
            EXPECT_TRUE(window.applied.empty());
            EXPECT_TRUE(log.Get().empty());
            EXPECT_EQ(U(settings.GetAttributeText(YKey("Scale"))), c.stored);
        } else {
            EXPECT_EQ(scale, c.applied);
            EXPECT_EQ(window.applied, (std::vector<double>{c.applied}));
            EXPECT_EQ(settings.FindAttribute(YKey("Scale"))->value.ToDouble(), c.applied);
            EXPECT_EQ(log.Get().size(), 2u);
        }
    }
    YElement empty(YString("QuarrioPackagesSettings"));
    EXPECT_EQ(ReadWindowScale(empty), 1.0);
    EXPECT_FALSE(StartAppliesWindowScale(3.0, true)) << "a silent run applies nothing";
}

TEST(WindowScaleTest, StepsAddInDoubleArithmeticWithinTheClamp)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double scale, step, expected;
    } cases[] = {
        {1.0, 0.1, 1.0 + 0.1}, {0.4, -0.1, 0.4}, {2.0, 0.1, 2.0},   {0.45, -0.1, 0.4},
        {nan, 0.1, 1.1},       {inf, 0.0, 1.0},  {-inf, -0.1, 0.9}, {1.0, nan, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepWindowScale(c.scale, c.step), c.expected) << c.scale << " " << c.step;
}

TEST(WindowScaleTest, AChangeLogsAppliesAndStoresUnlessMaximised)
{
    LogCapture log;
    YElement settings(YString("QuarrioPackagesSettings"));
    Recorded window;
    WindowScaleChange change = window.Change(settings);
    double scale = 1.0;
    for (int i = 0; i < 3; ++i)
        UpdateWindowScale(scale, 0.1, change);
    EXPECT_EQ(log.Get().back(), "\nScale updated to : 1.3000");
    EXPECT_EQ(log.Get().size(), 6u);
    EXPECT_EQ(window.applied.size(), 3u);
    EXPECT_EQ(settings.FindAttribute(YKey("Scale"))->value.ToDouble(), scale);

    // At the limit the step still applies, logs and stores.
    scale = 2.0;
    UpdateWindowScale(scale, 0.1, change);
    EXPECT_EQ(scale, 2.0);
    EXPECT_EQ(log.Get().back(), "\nScale updated to : 2.0000");

    change.isMaximized = [] { return true; };
    UpdateWindowScale(scale, -0.1, change);
    EXPECT_EQ(scale, 2.0);
    EXPECT_EQ(log.Get().size(), 8u);
    EXPECT_EQ(window.applied.size(), 4u);

    // A failure to apply is logged; the scale keeps its value, "Scale" its old one.
    change.isMaximized = nullptr;
    change.apply = [](double) { ThrowException(YString("no style")); };
    UpdateWindowScale(scale, -0.5, change);
    EXPECT_DOUBLE_EQ(scale, 1.5);
    EXPECT_EQ(log.Get().back(), "\nUpdateScale error: no style");
    EXPECT_EQ(settings.FindAttribute(YKey("Scale"))->value.ToDouble(), 2.0);
}

}  // namespace
