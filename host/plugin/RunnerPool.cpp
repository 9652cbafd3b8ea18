#include "RunnerPool.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "ProgramFolder.h"
#include "RunnerMessages.h"
#include "RunnerProcess.h"

namespace brevix {
namespace {

// Starting a runner is the machine's time, not the plug-in's: even a call with a short limit
// gives its runner at least this long to come up.
constexpr std::chrono::milliseconds kShortestStartLimit = std::chrono::seconds(30);

// A runner that is alive and was started with the host's environment as it is now.
bool IsCurrent(const std::shared_ptr<RunnerProcess>& runner, uint64_t environment) {
    return runner && !runner->HasEnded() && runner->environment() == environment;
}

}  // namespace

// One runner process with its own copy of the library (or libraries, for info calls).
struct RunnerPool::Copy {
    bool busy = false;                      // a call is inside; guarded by guard_
    std::shared_ptr<RunnerProcess> runner;  // guarded by guard_
};

// Holds one idle copy of a key for the length of a call. A key normally has one copy; a call
// that finds every copy busy (a superseded run still waiting on a hung plug-in) gets another,
// so it never waits for someone else's call.
class RunnerPool::CopyLease {
  public:
    CopyLease(RunnerPool& pool, const RunnerKey& key) : pool_(pool) {
        std::lock_guard lock(pool_.guard_);
        auto& copies = pool_.copies_[key];
        for (const auto& copy : copies) {
            if (!copy->busy) {
                copy_ = copy;
                break;
            }
        }
        if (!copy_) {
            copy_ = copies.emplace_back(std::make_shared<Copy>());
        }
        copy_->busy = true;
    }
    ~CopyLease() {
        std::lock_guard lock(pool_.guard_);
        copy_->busy = false;
    }
    CopyLease(const CopyLease&) = delete;
    CopyLease& operator=(const CopyLease&) = delete;
    Copy& copy() const { return *copy_; }

  private:
    RunnerPool& pool_;
    std::shared_ptr<Copy> copy_;
};

RunnerPool::RunnerPool() = default;

RunnerPool::~RunnerPool() {
    EndAll();
}

RunnerCallOutcome RunnerPool::Call(const RunnerKey& key, std::string_view request,
                                   std::string& answer, std::chrono::milliseconds timeLimit) {
    const CopyLease lease(*this, key);
    Copy& copy = lease.copy();
    // A runner that ended while idle can lose a request before reading it: a fresh one takes it
    // then. Once a runner had the request, its death is the call's outcome.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::shared_ptr<RunnerProcess> runner =
            LiveRunner(copy, !key.library.empty(), std::max(timeLimit, kShortestStartLimit));
        if (!runner) {
            return RunnerCallOutcome::NoRunner;
        }
        // Counted from here: starting a runner is not the plug-in's time.
        const auto deadline = std::chrono::steady_clock::now() + timeLimit;
        const ExchangeOutcome outcome = runner->Exchange(request, answer, deadline);
        if (outcome == ExchangeOutcome::Answered) {
            return RunnerCallOutcome::Answered;
        }
        runner->End();
        Forget(copy, runner);
        if (outcome == ExchangeOutcome::TimedOut) {
            return RunnerCallOutcome::TimedOut;
        }
        if (outcome == ExchangeOutcome::Died) {
            return RunnerCallOutcome::Died;
        }
    }
    return RunnerCallOutcome::Died;
}

void RunnerPool::StartAhead(const RunnerKey& key, bool forDescription) {
    const CopyLease lease(*this, key);
    Copy& copy = lease.copy();
    const uint64_t environment = EnvironmentDigest();
    {
        std::lock_guard lock(guard_);
        if (closed_ || IsCurrent(copy.runner, environment)) {
            return;
        }
    }
    const std::optional<std::string> program = FileBesideProgram(kRunnerProgramName);
    std::shared_ptr<RunnerProcess> runner =
        program ? RunnerProcess::Launch(*program, forDescription) : nullptr;
    if (const std::shared_ptr<RunnerProcess> outdated = Install(copy, std::move(runner))) {
        outdated->End();
    }
}

void RunnerPool::EndAll() {
    std::vector<std::shared_ptr<RunnerProcess>> runners;
    {
        std::lock_guard lock(guard_);
        for (auto& [key, copies] : copies_) {
            for (const auto& copy : copies) {
                if (copy->runner) {
                    runners.push_back(std::move(copy->runner));
                }
            }
        }
    }
    for (const auto& runner : runners) {
        runner->End();
    }
}

void RunnerPool::Close() {
    {
        std::lock_guard lock(guard_);
        closed_ = true;
    }
    EndAll();
}

std::vector<pid_t> RunnerPool::ProcessIds() {
    std::lock_guard lock(guard_);
    std::vector<pid_t> ids;
    for (const auto& [key, copies] : copies_) {
        for (const auto& copy : copies) {
            if (copy->runner) {
                ids.push_back(copy->runner->pid());
            }
        }
    }
    return ids;
}

size_t RunnerPool::ColdStarts() {
    std::lock_guard lock(guard_);
    return coldStarts_;
}

// The copy's runner, or a new one when it has none, it ended, or the host's environment changed
// since it started (a plug-in reads its settings from there, and an in-process call would see
// the change). The caller holds the copy's lease, so no one else starts one for it meanwhile. A
// runner started ahead is waited for here, as long as a start.
std::shared_ptr<RunnerProcess> RunnerPool::LiveRunner(Copy& copy, bool shortenCall,
                                                      std::chrono::milliseconds startLimit) {
    const uint64_t environment = EnvironmentDigest();
    std::shared_ptr<RunnerProcess> kept;
    {
        std::lock_guard lock(guard_);
        if (closed_) {
            return nullptr;
        }
        if (IsCurrent(copy.runner, environment)) {
            kept = copy.runner;
        }
    }
    if (kept && kept->AwaitReady(std::chrono::steady_clock::now() + startLimit)) {
        return kept;
    }
    std::shared_ptr<RunnerProcess> outdated;
    {
        std::lock_guard lock(guard_);
        outdated = std::move(copy.runner);
        coldStarts_ += shortenCall ? 1 : 0;
    }
    if (outdated) {
        outdated->End();
    }
    const std::optional<std::string> program = FileBesideProgram(kRunnerProgramName);
    std::shared_ptr<RunnerProcess> runner =
        program ? RunnerProcess::Start(*program, std::chrono::steady_clock::now() + startLimit)
                : nullptr;
    if (!runner) {
        return nullptr;
    }
    if (const std::shared_ptr<RunnerProcess> refused = Install(copy, runner)) {
        refused->End();
        if (refused == runner) {
            return nullptr;  // the pool was closed while the runner started
        }
    }
    return runner;
}

std::shared_ptr<RunnerProcess> RunnerPool::Install(Copy& copy,
                                                   std::shared_ptr<RunnerProcess> runner) {
    std::lock_guard lock(guard_);
    if (closed_) {
        return runner;
    }
    return std::exchange(copy.runner, std::move(runner));
}

void RunnerPool::Forget(Copy& copy, const std::shared_ptr<RunnerProcess>& runner) {
    std::lock_guard lock(guard_);
    if (copy.runner == runner) {
        copy.runner.reset();
    }
}

}  // namespace brevix
