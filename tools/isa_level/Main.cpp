// Prints the instruction-set level whose kernel forms the tests and benchmarks of this machine
// exercise (0 to 9; 8 has AVX2 with FMA, 9 adds AVX-512), lowered by QUARRIO_ISA_LEVEL_LIMIT
// where it is set. The test and benchmark scripts ask it which forms to run.

#include <cstdio>

#include "core/testsupport/TestedInstructionSet.h"

int main()
{
    std::printf("%d\n", static_cast<int>(testsupport::TestedInstructionSetLevel()));
    return 0;
}
