#pragma once

// The host's runner processes, one per key, started on demand, kept while they live and
// replaced once they died. Calls into one runner never overlap: a call that finds its key's
// runner busy gets another runner of the key instead of waiting. Calls with different keys
// run in different processes.
#include <chrono>
#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace brevix {

struct RunnerKey {
    std::string library;  // file system path; empty for the runner shared by info calls
    int lane = 0;
    auto operator<=>(const RunnerKey&) const = default;
};

enum class RunnerCallOutcome {
    Answered,
    NoRunner,  // the runner program could not be started
    Died,      // the runner died during the call, or broke the protocol; it is gone
    TimedOut,  // no answer within the time limit; the runner was ended
};

// Sends `request` to the runner of `key` and puts its answer into `answer`. The time limit
// counts from when the request is sent (a runner being started gets as long again to come
// up, and never less than 30 s).
RunnerCallOutcome CallInRunner(const RunnerKey& key, std::string_view request, std::string& answer,
                               std::chrono::milliseconds timeLimit);

// Starts the runner of `key` when it has none, without waiting for it to come up: a call made
// later finds it ready, or waits only for the rest of its start. For a call the caller knows is
// coming (the first of a run), so that starting the runner overlaps with what comes before.
// `forDescription`: the call goes through a description file, whose engine the runner readies.
void StartRunnerAhead(const RunnerKey& key, bool forDescription);

// Ends every runner at once: killed and reaped. A call inside one of them sees it die. Later
// calls start runners afresh.
void EndRunners();

// The process ids of the runners now kept (tests).
std::vector<pid_t> RunnerProcessIds();

}  // namespace brevix
