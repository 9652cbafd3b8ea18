#include "Workers.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace brevix {
namespace {

// Function-local statics would be destroyed at exit while a detached worker
// may still touch them; these live until the process is gone.
struct WorkerCount {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

WorkerCount& Count() {
    static auto* count = new WorkerCount;  // never destroyed, see above
    return *count;
}

void Finished() {
    WorkerCount& count = Count();
    std::lock_guard lock(count.mutex);
    if (--count.running == 0) {
        count.idle.notify_all();
    }
}

}  // namespace

bool StartWorker(std::function<void()> routine) {
    WorkerCount& count = Count();
    {
        std::lock_guard lock(count.mutex);
        ++count.running;
    }
    try {
        std::thread([routine = std::move(routine)] {
            routine();
            Finished();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        Finished();
        return false;
    }
}

bool AnyWorkerRunning() {
    WorkerCount& count = Count();
    std::lock_guard lock(count.mutex);
    return count.running > 0;
}

void WaitForWorkers() {
    WorkerCount& count = Count();
    std::unique_lock lock(count.mutex);
    count.idle.wait(lock, [&] { return count.running == 0; });
}

bool WaitForWorkersFor(std::chrono::milliseconds limit) {
    WorkerCount& count = Count();
    std::unique_lock lock(count.mutex);
    return count.idle.wait_for(lock, limit, [&] { return count.running == 0; });
}

}  // namespace brevix
