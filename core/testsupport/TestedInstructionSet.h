#pragma once
// The instruction-set level whose kernel forms a test run exercises: the processor's own
// (GetInstructionSetLevel), lowered to QUARRIO_ISA_LEVEL_LIMIT where that variable holds a
// level. Setting it imitates an older processor for the tests, the test script and its tools
// (QUARRIO_ISA_LEVEL_LIMIT=8 takes the path of a processor without AVX-512, 7 that of one
// without AVX2); the program's own kernel selection never reads it, so a test that checks which
// form a cell chose compares with GetInstructionSetLevel, not with this.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/ProcessorInfo.h"

namespace testsupport {

inline int32_t TestedInstructionSetLevel()
{
    const int32_t level = GetInstructionSetLevel();
    const char* limit = std::getenv("QUARRIO_ISA_LEVEL_LIMIT");
    if (limit == nullptr || *limit == '\0')
        return level;
    char* end = nullptr;
    const long value = std::strtol(limit, &end, 10);
    if (*end != '\0' || value < 0)
        return level;
    return std::min<int32_t>(level, static_cast<int32_t>(std::min(value, 9L)));
}

}  // namespace testsupport
