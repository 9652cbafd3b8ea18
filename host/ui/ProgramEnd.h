#pragma once

namespace brevix {

// What the program does once its event loop has returned. Every plug-in runner is ended
// first. While a worker still runs (waiting
// on the closed window, or inside a plug-in call), the process ends at once with exit code 0:
// nothing waits for the worker and no exit handler runs under it. Otherwise returns
// `loopResult` for main to return.
int EndAfterEventLoop(int loopResult);

}  // namespace brevix
