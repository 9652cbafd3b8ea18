#pragma once

// The one place that starts worker threads (refresh and generation). A worker
// is a detached thread: nothing joins it. The count of running workers lets the
// program end at once when its window closes while one still runs.

#include <functional>

namespace brevix {

// Starts `routine` on a new detached thread. Returns false, and runs nothing,
// when the thread cannot be created.
bool StartWorker(std::function<void()> routine);

// True while any worker started by StartWorker has not finished.
bool AnyWorkerRunning();

// Blocks until no worker is running (tests, benchmarks). Not for the GUI
// thread while workers wait on it.
void WaitForWorkers();

}  // namespace brevix
