#include "windows/StandardWindows.h"

#include <mutex>

#include "windows/dialogs/DialogBindings.h"

void BindStandardWindows()
{
    static std::once_flag bound;
    std::call_once(bound, [] { BindDialogWindows(); });
}
