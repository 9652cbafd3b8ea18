/*
 * Callers put tasks on one queue under `guard_` and return at once; a single thread takes them out
 * in order and does all the database work. Its loop picks either a run of entries or one clearing,
 * fetches the store, and passes the result to Settle, which decides how long the next attempt may
 * wait. The store, `problemSaid_` and `lockMet_` belong to that thread, so they are used without
 * the lock. Both callbacks run there too, with the lock released.
 */
#include "HistoryWriter.h"

#include <utility>

#include "HistorySql.h"
#include "HistoryStore.h"

namespace brevix::history {

HistoryWriter::HistoryWriter(std::string path, ProblemReport reportProblem,
                             std::chrono::milliseconds busyWait)
    : path_(std::move(path)),
      reportProblem_(std::move(reportProblem)),
      busyWait_(busyWait),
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
        queue_.push_back({std::move(entry), nullptr});
    }
    wake_.notify_one();
}

void HistoryWriter::Clear(ClearReport done) {
    {
        std::lock_guard lock(guard_);
        queue_.push_back({HistoryEntry{}, std::move(done)});
    }
    wake_.notify_one();
}

// Must not be called from either callback: they run while `busy_` is set, and only the thread they
// run on can reset it.
void HistoryWriter::Flush() {
    std::unique_lock lock(guard_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::vector<HistoryWriter::Task> HistoryWriter::TakeNext() {
    std::vector<Task> taken;
    // A task with a callback is a clearing and travels alone. A queue of a, b, clearing, c is
    // taken as {a, b}, then {clearing}, then {c}, so order is kept.
    const bool clearing = static_cast<bool>(queue_.front().cleared);
    do {
        taken.push_back(std::move(queue_.front()));
        queue_.pop_front();
    } while (!clearing && !queue_.empty() && !queue_.front().cleared);
    return taken;
}

void HistoryWriter::Serve() {
    for (;;) {
        std::vector<Task> tasks;
        {
            std::unique_lock lock(guard_);
            // Reset only here, after the batch has been dealt with, so Flush cannot return while
            // taken tasks are still being written.
            busy_ = false;
            idle_.notify_all();
            wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            // `ending_` alone does not stop the loop: what is still queued is worked off first.
            if (queue_.empty()) {
                return;  // ending, and everything is written
            }
            tasks = TakeNext();
            busy_ = true;
        }
        if (tasks.front().cleared) {
            ClearNow(tasks.front().cleared);
            continue;
        }
        // Everything that queued up meanwhile goes in one transaction: one wait at most.
        std::vector<HistoryEntry> entries;
        entries.reserve(tasks.size());
        for (Task& task : tasks) {
            entries.push_back(std::move(task.entry));
        }
        Write(entries);
    }
}

void HistoryWriter::Write(std::vector<HistoryEntry>& entries) {
    std::string problem;
    HistoryStore* store = Store(&problem);
    const bool written = store != nullptr && store->AddAll(entries, &problem);
    if (!written && !problemSaid_) {
        problemSaid_ = true;
        reportProblem_(problem);
    }
    Settle(written, problem);
}

void HistoryWriter::ClearNow(const ClearReport& done) {
    std::string problem;
    HistoryStore* store = Store(&problem);
    const bool cleared = store != nullptr && store->Clear(&problem);
    Settle(cleared, problem);
    done(cleared ? std::string() : problem);
}

HistoryStore* HistoryWriter::Store(std::string* problem) {
    const std::chrono::milliseconds wait = lockMet_ ? std::chrono::milliseconds(0) : busyWait_;
    if (!store_) {
        store_ = HistoryStore::Open(path_, problem, wait);
    } else {
        store_->SetBusyWait(wait);
    }
    return store_.get();
}

void HistoryWriter::Settle(bool written, const std::string& problem) {
    if (written) {
        problemSaid_ = false;
        lockMet_ = false;
        return;
    }
    // Sticky: a later failure of another kind does not bring the waiting back, only a success
    // does.
    lockMet_ = lockMet_ || IsLockProblem(problem);
    // Opened afresh next time: a disk unlocked or freed keeps what comes after.
    store_.reset();
}

}  // namespace brevix::history
