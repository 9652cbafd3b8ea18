#include "HistoryWriter.h"

#include <memory>
#include <utility>

#include "HistoryStore.h"

namespace brevix::history {

HistoryWriter::HistoryWriter(std::string path, ProblemReport reportProblem)
    : path_(std::move(path)),
      reportProblem_(std::move(reportProblem)),
      thread_([this] { Serve(); }) {}

HistoryWriter::~HistoryWriter() {
    {
        std::lock_guard lock(guard_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void HistoryWriter::Post(HistoryEntry entry) {
    {
        std::lock_guard lock(guard_);
        queue_.push_back(std::move(entry));
    }
    wake_.notify_one();
}

void HistoryWriter::Flush() {
    std::unique_lock lock(guard_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void HistoryWriter::Serve() {
    std::unique_ptr<HistoryStore> store;
    bool problemSaid = false;
    for (;;) {
        HistoryEntry entry;
        {
            std::unique_lock lock(guard_);
            busy_ = false;
            idle_.notify_all();
            wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;  // ending, and everything is written
            }
            entry = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        std::string problem;
        if (!store) {
            store = HistoryStore::Open(path_, &problem);
        }
        if (store && store->Add(entry, &problem)) {
            problemSaid = false;
            continue;
        }
        // Opened afresh for the next entry: a disk unlocked or freed keeps what comes after.
        store.reset();
        if (!problemSaid) {
            problemSaid = true;
            reportProblem_(problem);
        }
    }
}

}  // namespace brevix::history
