#pragma once

// Adds entries to the history on a thread of its own, so that a slow, locked or full disk
// never holds up whoever made the short address.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "HistoryEntry.h"

namespace brevix::history {

class HistoryWriter {
  public:
    // Said once, on the writer's thread, when the history cannot be kept; again only after a
    // write has succeeded since.
    using ProblemReport = std::function<void(const std::string& problem)>;

    // Writes into the database at `path` (opened on the writer's thread, when first needed).
    HistoryWriter(std::string path, ProblemReport reportProblem);
    // Writes what was posted, then ends.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    void Post(HistoryEntry entry);
    // Waits until everything posted so far has been written or given up.
    void Flush();

  private:
    void Serve();

    const std::string path_;
    const ProblemReport reportProblem_;
    std::mutex guard_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<HistoryEntry> queue_;
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_;  // last: starts once everything above is ready
};

}  // namespace brevix::history
