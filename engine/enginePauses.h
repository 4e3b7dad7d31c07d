// The engine's deliberate pauses (the server polls and countdown, the pause after the removal):
// sleepMs unless a test takes them in its own hands.
#pragma once

namespace zqEnginePauses {

void pause(int milliseconds);

// Returns the function it replaces.
using PauseFunction = void (*)(int milliseconds);
PauseFunction setPause(PauseFunction pause);

} // namespace zqEnginePauses
