#pragma once

// The calls of a batch between the reader and the output: jobs go in in order, any number of
// workers take them and answer them in any order, and the answers come out in the order the
// jobs went in. Only a window of jobs is held at once: the reader waits while it is full, so
// an endless input needs no more memory than a short one.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "ServiceCall.h"

namespace brevix::cli {

// One call: a long address (UTF-8) through the service of that number.
struct Job {
    std::string url;
    size_t service = 0;
};

struct AnsweredJob {
    Job job;
    ServiceAnswer answer;
};

class JobWindow {
  public:
    // At most `capacity` jobs (at least 1) are held: waiting, under way or answered and not
    // yet handed out in order.
    explicit JobWindow(size_t capacity);

    // Adds a job after the others, waiting while the window is full. False once stopped.
    bool Push(Job job);
    // No more jobs will come.
    void CloseInput();

    struct Ticket {
        size_t number = 0;
        Job job;
    };
    // The oldest job no worker has taken; waits for one. Nothing once stopped, or when the
    // input is closed and every job was taken.
    std::optional<Ticket> Take();
    // The answer to a taken job. An answer given after Stop() is dropped: its call may have
    // been cut short.
    void Finish(size_t number, ServiceAnswer answer);

    enum class Next { Ready, Pending, Over };
    // Waits up to `wait` for the oldest job to be answered. Ready: it was, `out` holds it and
    // the window lets it go. Pending: not yet. Over: every job was handed out and the input
    // is closed, or the window was stopped and the oldest job has no answer.
    Next NextInOrder(std::chrono::milliseconds wait, AnsweredJob& out);

    // No job is taken or added any more; what waits wakes up.
    void Stop();
    bool Stopped() const;

    // Jobs taken and not yet answered.
    size_t CallsUnderWay() const;
    // Waits up to `wait` until no call is under way.
    void WaitForNoCalls(std::chrono::milliseconds wait);

    struct Counts {
        size_t known = 0;  // jobs added so far
        size_t answered = 0;
        size_t failed = 0;  // answers that are no short address
        bool inputClosed = false;
    };
    Counts CountsNow() const;

  private:
    struct Slot {
        Job job;
        std::optional<ServiceAnswer> answer;
    };

    const size_t capacity_;
    mutable std::mutex guard_;
    // One signal for every change: the waits are few and each checks its own condition.
    std::condition_variable changed_;
    std::deque<Slot> slots_;  // from the oldest job not handed out
    size_t firstNumber_ = 0;  // the number of slots_.front()
    size_t nextToTake_ = 0;   // jobs before it were taken
    size_t underWay_ = 0;
    Counts counts_;
    bool stopped_ = false;
};

}  // namespace brevix::cli
