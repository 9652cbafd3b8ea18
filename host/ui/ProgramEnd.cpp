#include "ProgramEnd.h"

#include <cstdio>
#include <cstdlib>

#include "Workers.h"

namespace brevix {

int EndAfterEventLoop(int loopResult) {
    if (AnyWorkerRunning()) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return loopResult;
}

}  // namespace brevix
