#include "windows/StandardWindows.h"

#include "windows/browser/BrowserControlTypes.h"

#include <mutex>

void BindStandardWindows()
{
    static std::once_flag bound;
    std::call_once(bound, [] { BindBrowserControlTypes(); });
}
