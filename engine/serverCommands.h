// The engine's side of the exchange with the farm server through files in the root's "autoload"
// folder, open to tests: how the wait after the server's answer is reckoned.
#pragma once

namespace zqServerCommands {

// The seconds to wait before the update starts, from the server's answer.
int connectWaitSeconds(int clients, int delaySeconds);

} // namespace zqServerCommands
