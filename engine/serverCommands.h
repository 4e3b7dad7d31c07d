// The engine's side of the exchange with the farm server through files in the root's "autoload"
// folder, open to tests: how the wait after the server's answer is reckoned, and how the engine
// sleeps between polls and countdown steps.
#pragma once

namespace zqServerCommands {

// The seconds to wait before the update starts, from the server's answer.
int connectWaitSeconds(int clients, int delaySeconds);

// sleepMs unless a test takes the pauses in its own hands. Returns the function it replaces.
using SleepFunction = void (*)(int milliseconds);
SleepFunction setSleep(SleepFunction sleep);

} // namespace zqServerCommands
