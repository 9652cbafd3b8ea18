#pragma once

// Ctrl-C (SIGINT) and SIGTERM while brevix-cli works: the handler only notes the signal in
// a pipe; a thread of this object reads it and runs the stop on an ordinary thread, where
// ending runner processes and taking locks is allowed.
#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

#include "UniqueFd.h"

namespace brevix::cli {

class StopSignals {
  public:
    // From now on SIGINT and SIGTERM run `stop` once, on the object's thread, instead of
    // ending the program.
    explicit StopSignals(std::function<void()> stop);
    // The signals end the program again, as before.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal that came; 0 when none did.
    int Caught() const { return caught_.load(); }

  private:
    void Watch();

    UniqueFd read_;
    UniqueFd write_;
    const std::function<void()> stop_;
    std::atomic<int> caught_{0};
    struct sigaction oldInterrupt_ {};
    struct sigaction oldTerminate_ {};
    std::thread thread_;  // last: starts once everything above is ready
};

}  // namespace brevix::cli
