#include "windows/StandardWindows.h"

#include <mutex>

void BindStandardWindows()
{
    static std::once_flag bound;
    std::call_once(bound, [] {});
}
