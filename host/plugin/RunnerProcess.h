#pragma once

// One runner process as the host sees it: started, asked, ended. Its calls are made one at a
// time by whoever holds it (RunnerPool); ending it may come from any thread at any moment.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "UniqueFd.h"

namespace brevix {

enum class ExchangeOutcome {
    Answered,
    NotDelivered,  // the runner was gone before it had the request: a fresh one may take it
    Died,          // the runner ended (or broke the protocol) after it had the request
    TimedOut,      // no answer before the deadline
};

// A digest of this process's environment as it is now. A runner keeps the environment it
// was started with; comparing digests tells when that no longer matches the host's.
uint64_t EnvironmentDigest();

class RunnerProcess {
  public:
    // Starts the runner program at `program` (a file system path) and waits until it reports
    // ready. Nothing when it cannot be started or is not ready by `deadline`.
    static std::unique_ptr<RunnerProcess> Start(const std::string& program,
                                                std::chrono::steady_clock::time_point deadline);

    // Starts the runner program without waiting for it: it comes up (with `warmUp`, it also
    // readies the description engine: kRunnerWarmUpArgument) while the caller goes on;
    // AwaitReady() waits for what is left of its start. Nothing when it cannot be started.
    static std::unique_ptr<RunnerProcess> Launch(const std::string& program, bool warmUp);

    // Waits until the runner reports ready, at most until `deadline`; at once when it did.
    // False when it ended or is not ready by then. Called by whoever holds it, like Exchange.
    bool AwaitReady(std::chrono::steady_clock::time_point deadline);

    // Ends the process if that has not happened yet.
    ~RunnerProcess();
    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

    // Sends one request and waits for its answer until `deadline`.
    ExchangeOutcome Exchange(std::string_view request, std::string& answer,
                             std::chrono::steady_clock::time_point deadline);

    // True once the process has ended; it is then ended as End() does, its group killed too.
    bool HasEnded();

    // Kills the process and its process group (whatever its plug-ins started) and reaps it; a
    // no-op once done. Safe while another thread is inside Exchange, which then sees the runner
    // die.
    void End();

    pid_t pid() const { return pid_; }
    // EnvironmentDigest() of the environment the runner was started with.
    uint64_t environment() const { return environment_; }

  private:
    RunnerProcess(pid_t pid, UniqueFd channel, UniqueFd ended, uint64_t environment);
    static std::unique_ptr<RunnerProcess> SpawnedRunner(const std::string& program, bool warmUp);
    // Kills the group and the runner and reaps it; the caller holds stateGuard_.
    void EndGroupAndReap();

    const pid_t pid_;
    const uint64_t environment_;
    const UniqueFd channel_;
    const UniqueFd ended_;   // the runner's pidfd: readable once it has ended
    bool ready_ = false;     // its first frame came; touched only by whoever holds it
    std::mutex stateGuard_;  // guards reaped_; held only briefly, never across a call
    bool reaped_ = false;
};

}  // namespace brevix
