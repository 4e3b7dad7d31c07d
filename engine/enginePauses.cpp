/*
 * Routes each engine pause through a swappable function pointer that starts as sleepMs; setPause
 * installs another and returns the old one.
 */
#include "enginePauses.h"

#include "shared/systemLookups.h"

namespace {

zqEnginePauses::PauseFunction currentPause = sleepMs;

} // namespace

namespace zqEnginePauses {

void pause(int milliseconds)
{
    currentPause(milliseconds);
}

PauseFunction setPause(PauseFunction pause)
{
    const PauseFunction previous = currentPause;
    currentPause = pause;
    return previous;
}

} // namespace zqEnginePauses
