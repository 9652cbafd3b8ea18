#pragma once

// Runner processes, one per key, started on demand, kept while they live and replaced once
// they died. Calls into one runner never overlap: a call that finds its key's runner busy gets
// another runner of the key instead of waiting. Calls with different keys run in different
// processes. Each pool owns its runners: ending or destroying one pool leaves every other
// pool's runners and calls alone.
#include <chrono>
#include <compare>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace brevix {

class RunnerProcess;

struct RunnerKey {
    std::string library;  // file system path; empty for the runner shared by info calls
    int lane = 0;
    auto operator<=>(const RunnerKey&) const = default;
};

enum class RunnerCallOutcome {
    Answered,
    NoRunner,  // the runner program could not be started, or the pool is closed
    Died,      // the runner died during the call, or broke the protocol; it is gone
    TimedOut,  // no answer within the time limit; the runner was ended
};

class RunnerPool {
  public:
    RunnerPool();
    // Ends every runner of the pool. No call may be inside it any more.
    ~RunnerPool();
    RunnerPool(const RunnerPool&) = delete;
    RunnerPool& operator=(const RunnerPool&) = delete;

    // Sends `request` to the runner of `key` and puts its answer into `answer`. The time limit
    // counts from when the request is sent (a runner being started gets as long again to come
    // up, and never less than 30 s).
    RunnerCallOutcome Call(const RunnerKey& key, std::string_view request, std::string& answer,
                           std::chrono::milliseconds timeLimit);

    // Starts the runner of `key` when it has none, without waiting for it to come up: a call
    // made later finds it ready, or waits only for the rest of its start. For a call the caller
    // knows is coming (the first of a run), so that starting the runner overlaps with what comes
    // before. `forDescription`: the call goes through a description file, whose engine the
    // runner readies.
    void StartAhead(const RunnerKey& key, bool forDescription);

    // Ends every runner of the pool at once: killed and reaped. A call inside one of them sees
    // it die. Later calls start runners afresh.
    void EndAll();

    // Ends every runner and starts none any more: calls made from now on fail with NoRunner.
    void Close();

    // The process ids of the runners now kept.
    std::vector<pid_t> ProcessIds();

    // How many runners of shorten calls (not the one shared by info calls) a call had to
    // start itself because none was up or started ahead for it.
    size_t ColdStarts();

  private:
    struct Copy;
    class CopyLease;

    std::shared_ptr<RunnerProcess> LiveRunner(Copy& copy, bool shortenCall,
                                              std::chrono::milliseconds startLimit);
    // Keeps `runner` as the copy's runner unless the pool was closed meanwhile; the one it
    // replaced (or, closed, `runner` itself) is returned to be ended by the caller.
    std::shared_ptr<RunnerProcess> Install(Copy& copy, std::shared_ptr<RunnerProcess> runner);
    void Forget(Copy& copy, const std::shared_ptr<RunnerProcess>& runner);

    std::mutex guard_;
    std::map<RunnerKey, std::vector<std::shared_ptr<Copy>>> copies_;
    bool closed_ = false;
    size_t coldStarts_ = 0;
};

}  // namespace brevix
