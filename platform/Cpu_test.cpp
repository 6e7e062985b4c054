/*
 * Tests the processor queries and the clocks on the machine running the tests, with made-up files
 * in place of the kernel's core list. As the machine is not known beforehand, expected values are
 * taken from its own answers, such as the first processor of its affinity, or are loose bounds.
 * Only the parser is tested with a fixed table of texts and results.
 */
#include "platform/Cpu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "platform/Clock.h"
#include "testsupport/TestData.h"

TEST(PlatformCpuTest, ParseCpuList)
{
    const struct {
        const char* text;
        bool ok;
        std::vector<int> cpus;
    } cases[] = {
        {"0-3\n", true, {0, 1, 2, 3}},
        {"0,2,4-5", true, {0, 2, 4, 5}},
        {"16-17,0", true, {0, 16, 17}},
        {"\n", true, {}},
        {"3-1", false, {}},
        {"a", false, {}},
        {"1,,2", false, {}},
        {"0-", false, {}},
    };
    for (const auto& c : cases) {
        std::vector<int> cpus;
        EXPECT_EQ(platform::ParseCpuList(c.text, cpus), c.ok) << c.text;
        // After a refusal the list is not compared, since it may hold numbers read before the
        // error: "1,,2" leaves 1 in it.
        if (c.ok) {
            EXPECT_EQ(cpus, c.cpus) << c.text;
        }
    }
}

TEST(PlatformCpuTest, PerformanceCoresAreListedCoresWithinTheAffinity)
{
    std::vector<int> affinity = platform::GetAffinityProcessors();
    ASSERT_FALSE(affinity.empty());
    EXPECT_EQ(platform::GetLogicalProcessorCount(), static_cast<int>(affinity.size()));

    testsupport::TempFolder temp;
    std::filesystem::path folder(temp.Path());
    std::filesystem::path list = folder / "cpus";
    FILE* f = std::fopen(list.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The first allowed processor is certain to survive the intersection, so the expected result
    // is that one alone.
    std::fprintf(f, "%d\n", affinity.front());
    std::fclose(f);
    EXPECT_EQ(platform::GetPerformanceProcessorsFrom(list.string()), std::vector<int>{affinity.front()});
    // Absent file (no hybrid processor): every processor of the affinity.
    EXPECT_EQ(platform::GetPerformanceProcessorsFrom((folder / "missing").string()), affinity);
    // Listed processors outside the affinity only: the affinity.
    f = std::fopen(list.c_str(), "w");
    // 60000 is below the parser's limit of 65536, so the fallback comes from the empty
    // intersection and not from a parse failure.
    std::fprintf(f, "60000\n");
    std::fclose(f);
    EXPECT_EQ(platform::GetPerformanceProcessorsFrom(list.string()), affinity);
}

TEST(PlatformCpuTest, FlushToZeroSetsBothBitsOnTheCallingThreadOnly)
{
    uint32_t mainWord = platform::GetFloatControlWord();
    uint32_t inThread = 0;
    // The control word belongs to a thread, so the change is made in a separate one; the
    // comparison with mainWord at the end shows that it did not spread.
    std::thread t([&] {
        // A new thread may start with its creator's control word. Clearing both bits first ensures
        // that EnableFlushToZero is what sets them.
        platform::SetFloatControlWord(platform::GetFloatControlWord() & ~0x8040u);
        platform::EnableFlushToZero();
        inThread = platform::GetFloatControlWord();
        // volatile keeps the compiler from working out the product at build time, where the
        // control word has no effect. 1e-38 is already below the smallest normal float, about
        // 1.18e-38; without the two bits the product would be about 1e-41.
        volatile float tiny = 1e-38f;
        volatile float product = tiny * 1e-3f;  // a denormal result becomes zero
        EXPECT_EQ(product, 0.0f);
    });
    t.join();
    EXPECT_EQ(inThread & 0x8040u, 0x8040u);
    EXPECT_EQ(platform::GetFloatControlWord(), mainWord);
}

TEST(PlatformCpuTest, CpuidAnswers)
{
    platform::CpuidResult leaf0 = platform::ReadCpuid(0, 0);
    EXPECT_GE(leaf0.eax, 1u);
    platform::CpuidResult leaf1 = platform::ReadCpuid(1, 0);
    EXPECT_NE(leaf1.edx & (1u << 26), 0u);  // SSE2 on every x86-64
    // xgetbv raises an invalid-opcode fault unless this bit, OSXSAVE, is set.
    if (leaf1.ecx & (1u << 27)) {
        EXPECT_EQ(platform::ReadXgetbv(0) & 0x3u, 0x3u);  // x87 and SSE state
    }
}

TEST(PlatformClockTest, ClocksAgree)
{
    int64_t a = platform::GetMonotonicMilliseconds();
    int64_t b = platform::GetMonotonicMilliseconds();
    EXPECT_LE(a, b);
    uint32_t counter = platform::GetMillisecondCounter();
    // Unsigned subtraction stays right when the 32-bit counter wraps: from 0xFFFFFFFF to 4 the
    // difference is 5. A counter behind b would give a huge value and fail.
    EXPECT_LE(static_cast<uint32_t>(counter - static_cast<uint32_t>(b)), 1000u);

    int64_t utc = platform::GetUtcTimeMilliseconds();
    int64_t local = platform::GetLocalTimeMilliseconds();
    // Local time is at most 14 hours away from UTC, so 15 leaves room for the moment between the
    // two reads.
    EXPECT_LE(std::llabs(local - utc), 15ll * 3600 * 1000);
    EXPECT_GT(utc, 1600000000000ll);

    platform::CalendarTime c = platform::GetUtcCalendarTime();
    EXPECT_GE(c.year, 2020);
    EXPECT_GE(c.month, 1);
    EXPECT_LE(c.month, 12);
    EXPECT_GE(c.day, 1);
    EXPECT_LE(c.day, 31);
    EXPECT_LE(c.hour, 23);
    EXPECT_LE(c.second, 59);
    EXPECT_LE(c.millisecond, 999);
    EXPECT_LE(c.dayOfWeek, 6);
    platform::CalendarTime l = platform::GetLocalCalendarTime();
    EXPECT_GE(l.year, 2020);
}
