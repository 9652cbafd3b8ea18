#include "RunnerPool.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "ProgramFolder.h"
#include "RunnerMessages.h"
#include "RunnerProcess.h"

namespace brevix {
namespace {

class RunnerPool {
  public:
    static RunnerPool& Instance() {
        // Never destroyed: worker threads may still be calling while the program exits.
        static RunnerPool& pool = *new RunnerPool;
        return pool;
    }

    RunnerCallOutcome Call(const RunnerKey& key, std::string_view request, std::string& answer,
                           std::chrono::milliseconds timeLimit) {
        const std::shared_ptr<Slot> slot = SlotFor(key);
        std::lock_guard call(slot->callGuard);
        // A runner that ended while idle can lose a request before reading it: a fresh one
        // takes it then. Once a runner had the request, its death is the call's outcome.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::shared_ptr<RunnerProcess> runner = LiveRunner(*slot, timeLimit);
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
            Forget(*slot, runner);
            if (outcome == ExchangeOutcome::TimedOut) {
                return RunnerCallOutcome::TimedOut;
            }
            if (outcome == ExchangeOutcome::Died) {
                return RunnerCallOutcome::Died;
            }
        }
        return RunnerCallOutcome::Died;
    }

    void EndAll() {
        std::vector<std::shared_ptr<RunnerProcess>> runners;
        {
            std::lock_guard lock(guard_);
            for (auto& [key, slot] : slots_) {
                if (slot->runner) {
                    runners.push_back(std::move(slot->runner));
                }
            }
        }
        for (const auto& runner : runners) {
            runner->End();
        }
    }

    std::vector<pid_t> ProcessIds() {
        std::lock_guard lock(guard_);
        std::vector<pid_t> ids;
        for (const auto& [key, slot] : slots_) {
            if (slot->runner) {
                ids.push_back(slot->runner->pid());
            }
        }
        return ids;
    }

  private:
    struct Slot {
        std::mutex callGuard;                   // held across one call: one key never overlaps
        std::shared_ptr<RunnerProcess> runner;  // guarded by the pool's guard_
    };

    std::shared_ptr<Slot> SlotFor(const RunnerKey& key) {
        std::lock_guard lock(guard_);
        std::shared_ptr<Slot>& slot = slots_[key];
        if (!slot) {
            slot = std::make_shared<Slot>();
        }
        return slot;
    }

    // The slot's runner, or a new one when it has none, it ended, or the host's environment
    // changed since it started (a plug-in reads its settings from there, and an in-process
    // call would see the change). The caller holds the slot's call guard, so no one else
    // starts one for it meanwhile.
    std::shared_ptr<RunnerProcess> LiveRunner(Slot& slot, std::chrono::milliseconds startLimit) {
        const uint64_t environment = EnvironmentDigest();
        std::shared_ptr<RunnerProcess> outdated;
        {
            std::lock_guard lock(guard_);
            if (slot.runner && !slot.runner->HasEnded() &&
                slot.runner->environment() == environment) {
                return slot.runner;
            }
            outdated = std::move(slot.runner);
        }
        if (outdated) {
            outdated->End();
        }
        const std::optional<std::string> program = FileBesideProgram(kRunnerProgramName);
        std::shared_ptr<RunnerProcess> runner =
            program ? RunnerProcess::Start(*program, std::chrono::steady_clock::now() + startLimit)
                    : nullptr;
        if (runner) {
            std::lock_guard lock(guard_);
            slot.runner = runner;
        }
        return runner;
    }

    void Forget(Slot& slot, const std::shared_ptr<RunnerProcess>& runner) {
        std::lock_guard lock(guard_);
        if (slot.runner == runner) {
            slot.runner.reset();
        }
    }

    std::mutex guard_;
    std::map<RunnerKey, std::shared_ptr<Slot>> slots_;
};

}  // namespace

RunnerCallOutcome CallInRunner(const RunnerKey& key, std::string_view request, std::string& answer,
                               std::chrono::milliseconds timeLimit) {
    return RunnerPool::Instance().Call(key, request, answer, timeLimit);
}

void EndRunners() {
    RunnerPool::Instance().EndAll();
}

std::vector<pid_t> RunnerProcessIds() {
    return RunnerPool::Instance().ProcessIds();
}

}  // namespace brevix
