/*
 * Shares a range of indexes among threads through one atomic counter: each lane takes the next
 * index until the counter passes the end, so faster lanes take more.
 */
#include "Lanes.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace brevix {

void RunOnLanes(size_t count, int lanes, const std::function<void(size_t index, int lane)>& task) {
    std::atomic<size_t> next{0};
    const auto work = [&](int lane) {
        for (size_t index = next++; index < count; index = next++) {
            task(index, lane);
        }
    };
    // Threads besides the caller: 3 tasks on 8 lanes need 2, no tasks need 0.
    const size_t extra = std::min(count, static_cast<size_t>(std::max(lanes, 1))) - (count > 0);
    std::vector<std::jthread> threads;
    threads.reserve(extra);
    for (size_t lane = 1; lane <= extra; ++lane) {
        try {
            threads.emplace_back(work, static_cast<int>(lane));
        } catch (const std::system_error&) {
            break;  // the lanes that exist share the rest
        }
    }
    work(0);
    // The jthreads join here.
}

}  // namespace brevix
