#pragma once

// Runs a number of tasks on up to N threads ("lanes") and waits for them all.
// The calling thread is lane 0; lanes 1..N-1 are threads of their own, joined
// before RunOnLanes returns. Each lane runs its tasks one after the other, so
// a lane number can pick a copy of a plug-in that is never called twice at
// once.

#include <cstddef>
#include <functional>

namespace brevix {

// Calls task(index, lane) once for every index in [0, count), handing the
// indexes out in increasing order to whichever lane is free. `lanes` below 1
// counts as 1: then every task runs on the calling thread, in order. When a
// thread cannot be created, the lanes that exist do the work.
void RunOnLanes(size_t count, int lanes, const std::function<void(size_t index, int lane)>& task);

}  // namespace brevix
