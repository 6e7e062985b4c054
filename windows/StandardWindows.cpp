#include "windows/StandardWindows.h"

#include <mutex>

#include "windows/help/HelpWindows.h"
#include "windows/progress/ProgressWindows.h"

void BindStandardWindows()
{
    static std::once_flag bound;
    std::call_once(bound, [] {
        BindHelpWindows();
        BindProgressWindows();
    });
}
