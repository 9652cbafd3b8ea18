#include "ProgramEnd.h"

#include <cstdio>
#include <cstdlib>

#include "PluginHost.h"
#include "Workers.h"

namespace brevix {

int EndAfterEventLoop(int loopResult) {
    // No runner outlives the window, not even one inside a hung plug-in call.
    EndPluginRunners();
    if (AnyWorkerRunning()) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return loopResult;
}

}  // namespace brevix
