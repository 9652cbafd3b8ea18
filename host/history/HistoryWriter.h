#pragma once

// Adds entries to the history on a thread of its own, so that a slow, locked or full disk
// never holds up whoever made the short address, nor the end of the program: a history found
// locked by another program is waited for once, and while it stays locked what comes is tried
// without waiting and given up, under the one message that said so.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HistoryEntry.h"

namespace brevix::history {

class HistoryStore;

class HistoryWriter {
  public:
    // How long the writer waits for another program's lock before it gives up what it holds.
    static constexpr std::chrono::milliseconds kBusyWait{2000};

    // Said once, on the writer's thread, when the history cannot be kept; again only after a
    // write has succeeded since.
    using ProblemReport = std::function<void(const std::string& problem)>;
    // Hears, on the writer's thread, how a clearing went: empty when the history was emptied.
    using ClearReport = std::function<void(const std::string& problem)>;

    // Writes into the database at `path` (opened on the writer's thread, when first needed).
    HistoryWriter(std::string path, ProblemReport reportProblem,
                  std::chrono::milliseconds busyWait = kBusyWait);
    // Writes what was posted, then ends; waits for a locked history at most once.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    void Post(HistoryEntry entry);
    // Empties the history once everything posted before is written.
    void Clear(ClearReport done);
    // Waits until everything posted so far has been written or given up.
    void Flush();

  private:
    // An entry to add, or (with `cleared`) the history to empty.
    struct Task {
        HistoryEntry entry;
        ClearReport cleared;
    };

    void Serve();
    // The entries at the front of the queue, or the one clearing there; under `guard_`.
    std::vector<Task> TakeNext();
    void Write(std::vector<HistoryEntry>& entries);
    void ClearNow(const ClearReport& done);
    // The store, opened (again) if need be; nullptr and `problem` when it cannot be.
    HistoryStore* Store(std::string* problem);
    // A lock met: from here on nothing waits for it, until something is written again.
    void Settle(bool written, const std::string& problem);

    const std::string path_;
    const ProblemReport reportProblem_;
    const std::chrono::milliseconds busyWait_;
    std::mutex guard_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> queue_;
    bool busy_ = false;
    bool ending_ = false;
    // The writer's thread's own.
    std::unique_ptr<HistoryStore> store_;
    bool problemSaid_ = false;
    bool lockMet_ = false;
    std::thread thread_;  // last: starts once everything above is ready
};

}  // namespace brevix::history
