// YNativeWindowSystem's message loops: the pump of pending messages, the main loop and modal loops.

#include "gui/NativeWindowSystem.h"

#include "gui/WindowSystemHost.h"

using platform::NativeMessage;
using platform::NativeMessageCode;

namespace {

constexpr int32_t PendingMessageLimit = 1024;
constexpr int32_t PaintOrTimerRunLimit = 11;

bool IsPaintOrTimer(NativeMessageCode code)
{
    return code == NativeMessageCode::Paint || code == NativeMessageCode::Timer;
}

}  // namespace

// --- loops -------------------------------------------------------------------------------------

int32_t YNativeWindowSystem::ProcessPendingMessages()
{
    if (GetMessageProcessingCounter() == 0)
        return 0;
    MessageLoopCounter guard(*this, false);
    int32_t dispatched = 0;
    int32_t paintOrTimerRun = 0;
    NativeMessage message;
    while (dispatched < PendingMessageLimit) {
        if (Retrieve(message, RetrieveMode::Pending) != Retrieved::Message)
            break;
        bool paintOrTimer = IsPaintOrTimer(message.code);
        Dispatch(message);
        ++dispatched;
        paintOrTimerRun = paintOrTimer ? paintOrTimerRun + 1 : 0;
        if (paintOrTimerRun >= PaintOrTimerRunLimit)
            break;
    }
    return dispatched;
}

void YNativeWindowSystem::RunMessageLoop()
{
    MessageLoopCounter guard(*this, false);
    NativeMessage message;
    while (Retrieve(message, RetrieveMode::Loop) == Retrieved::Message)
        Dispatch(message);
}

void YNativeWindowSystem::RunModalLoop(GuiControl* window)
{
    lastShowTime = display->Now();
    NativeMessage message;
    for (;;) {
        if (Retrieve(message, RetrieveMode::Loop) != Retrieved::Message || window->GetModalResult() != 0)
            return;
        // The wake only carries the end (the result, tested above): one left over from a loop of
        // this window that its result ended earlier must not end the next loop at once.
        if (message.code == NativeMessageCode::WakeUp && message.userData == reinterpret_cast<uintptr_t>(window))
            continue;
        Dispatch(message);
        if (window->GetModalResult() != 0)
            return;
    }
}

void YNativeWindowSystem::EndModalLoop(GuiControl* window, int32_t result)
{
    if (window == nullptr || window->GetModalResult() != 0)
        return;
    window->SetModalResult(result);
    NativeMessage wake;
    wake.window = GetNativeHandle(window);
    wake.code = NativeMessageCode::WakeUp;
    wake.userData = reinterpret_cast<uintptr_t>(window);
    PostMessage(wake);
}
