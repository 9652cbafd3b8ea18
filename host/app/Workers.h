#pragma once

// The one place that starts worker threads (refresh, generation, verification). A
// worker is a detached thread: nothing joins it. Instead, the count of running
// workers lets their owner wait until none uses what it is about to destroy. The
// count is the process's on purpose: a detached worker outlives whatever started
// it, and only a count that outlives them all can say when the last one ended.

#include <chrono>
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

// Waits at most `limit` for no worker to be running; true when none is.
bool WaitForWorkersFor(std::chrono::milliseconds limit);

}  // namespace brevix
