#include "io/ProgressState.h"

ProgressState& GetProgressState()
{
    // Never destroyed: workers may still report while static destruction runs.
    static ProgressState* state = new ProgressState();
    return *state;
}
