#include "RunnerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "FrameChannel.h"
#include "RunnerMessages.h"

extern char** environ;

namespace brevix {
namespace {

// Runners are started from one thread that lives as long as the program. The kernel sends a
// child its parent-death signal when the thread that started it ends, not the process, and
// the worker threads that make most calls end after every run. It stays process-wide although
// runner pools come and go: it holds no state of any pool, and a thread per pool would have to
// outlive every runner the pool started, whoever ends it.
class SpawnThread {
  public:
    static SpawnThread& Instance() {
        // Never destroyed: the thread serves until the process ends.
        static SpawnThread& instance = *new SpawnThread;
        return instance;
    }

    // Runs `job` on the spawn thread and returns what it returned.
    template <typename Result>
    Result Run(std::function<Result()> job) {
        std::packaged_task<Result()> task(std::move(job));
        std::future<Result> result = task.get_future();
        {
            std::lock_guard lock(guard_);
            jobs_.emplace_back([&task] { task(); });
        }
        wake_.notify_one();
        return result.get();
    }

  private:
    SpawnThread() {
        std::thread([this] { Serve(); }).detach();
    }

    [[noreturn]] void Serve() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(guard_);
                wake_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex guard_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
};

class SpawnActions {
  public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
};

class SpawnAttributes {
  public:
    SpawnAttributes() { posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

  private:
    posix_spawnattr_t attributes_{};
};

struct Spawned {
    pid_t pid = -1;
    UniqueFd channel;
    uint64_t environment = 0;
};

// The digest of the environment, worked out again only when its entries moved. Process-wide
// like the environment it mirrors: every pool compares its runners with the same one. setenv(),
// unsetenv() and putenv() put another string in or change the array, and a string they put in
// is never written to afterwards, so the same entries at the same places hold the same text
// (only a string handed to putenv() and then changed by its owner would go unseen).
class EnvironmentDigests {
  public:
    static EnvironmentDigests& Instance() {
        // Never destroyed: worker threads may still call while the program exits.
        static EnvironmentDigests& digests = *new EnvironmentDigests;
        return digests;
    }

    uint64_t Now() {
        std::lock_guard lock(guard_);
        size_t count = 0;
        bool same = true;
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry, ++count) {
            same = same && count < entries_.size() && entries_[count] == *entry;
        }
        if (same && count == entries_.size() && known_) {
            return digest_;
        }
        entries_.assign(environ, environ == nullptr ? environ : environ + count);
        digest_ = Digest();
        known_ = true;
        return digest_;
    }

  private:
    // FNV-1a over every entry and its terminating NUL.
    static uint64_t Digest() {
        uint64_t digest = 14695981039346656037u;
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            for (const char* byte = *entry;; ++byte) {
                digest = (digest ^ static_cast<unsigned char>(*byte)) * 1099511628211u;
                if (*byte == '\0') {
                    break;
                }
            }
        }
        return digest;
    }

    std::mutex guard_;
    std::vector<const char*> entries_;  // the entries the digest was worked out over
    uint64_t digest_ = 0;
    bool known_ = false;
};

// A descriptor that becomes readable when the process ends, whoever holds its socket then.
UniqueFd OpenPidFd(pid_t pid) {
    return UniqueFd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
}

// Starts the runner in a process group of its own (so that it ends with whatever its plug-ins
// started), with one end of a fresh socket pair as its descriptor 3, /dev/null as standard
// input, output and error (a plug-in's output never mixes into the program's), no other
// descriptor of the host, no blocked signal and no ignored one.
Spawned Spawn(const std::string& program, bool warmUp) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return {};
    }
    UniqueFd hostEnd(ends[0]);
    const UniqueFd runnerEnd(ends[1]);

    SpawnActions actions;
    // The copy that dup2 makes as descriptor 3 is without close-on-exec, so the runner
    // keeps it; the socket pair's own ends close at exec.
    if (posix_spawn_file_actions_adddup2(actions.get(), runnerEnd.get(), kRunnerChannelFd) != 0 ||
        posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
            0 ||
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0) !=
            0 ||
        posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0) !=
            0 ||
        posix_spawn_file_actions_addclosefrom_np(actions.get(), kRunnerChannelFd + 1) != 0) {
        return {};
    }
    SpawnAttributes attributes;
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t everySignal;
    sigfillset(&everySignal);
    sigdelset(&everySignal, SIGKILL);
    sigdelset(&everySignal, SIGSTOP);
    if (posix_spawnattr_setsigmask(attributes.get(), &noSignals) != 0 ||
        posix_spawnattr_setsigdefault(attributes.get(), &everySignal) != 0 ||
        posix_spawnattr_setpgroup(attributes.get(), 0) != 0 ||
        posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                       POSIX_SPAWN_SETPGROUP) != 0) {
        return {};
    }

    std::string programArg = program;
    std::string parentArg = std::to_string(getpid());
    std::string warmUpArg(kRunnerWarmUpArgument);
    char* argv[] = {programArg.data(), parentArg.data(), warmUp ? warmUpArg.data() : nullptr,
                    nullptr};
    pid_t pid = -1;
    const uint64_t environment = EnvironmentDigest();
    if (posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv, environ) != 0) {
        return {};
    }
    return {pid, std::move(hostEnd), environment};
}

}  // namespace

uint64_t EnvironmentDigest() {
    return EnvironmentDigests::Instance().Now();
}

std::unique_ptr<RunnerProcess> RunnerProcess::Start(
    const std::string& program, std::chrono::steady_clock::time_point deadline) {
    std::unique_ptr<RunnerProcess> runner = SpawnedRunner(program, false);
    if (!runner || !runner->AwaitReady(deadline)) {
        return nullptr;  // ended and reaped by the destructor
    }
    return runner;
}

std::unique_ptr<RunnerProcess> RunnerProcess::Launch(const std::string& program, bool warmUp) {
    return SpawnedRunner(program, warmUp);
}

std::unique_ptr<RunnerProcess> RunnerProcess::SpawnedRunner(const std::string& program,
                                                            bool warmUp) {
    Spawned spawned = SpawnThread::Instance().Run(
        std::function<Spawned()>([&] { return Spawn(program, warmUp); }));
    if (spawned.pid <= 0) {
        return nullptr;
    }
    UniqueFd ended = OpenPidFd(spawned.pid);
    std::unique_ptr<RunnerProcess> runner(new RunnerProcess(spawned.pid, std::move(spawned.channel),
                                                            std::move(ended), spawned.environment));
    if (runner->ended_.get() < 0) {
        return nullptr;  // without it a crash could go unseen while a child holds the socket
    }
    return runner;
}

bool RunnerProcess::AwaitReady(std::chrono::steady_clock::time_point deadline) {
    if (!ready_) {
        // The runner's first frame is an empty one: it runs, and it is a runner.
        std::string hello;
        ready_ =
            ReceiveFrame(channel_.get(), hello, 0, deadline, ended_.get()) == ChannelStatus::Ok;
    }
    return ready_;
}

RunnerProcess::RunnerProcess(pid_t pid, UniqueFd channel, UniqueFd ended, uint64_t environment)
    : pid_(pid),
      environment_(environment),
      channel_(std::move(channel)),
      ended_(std::move(ended)) {}

RunnerProcess::~RunnerProcess() {
    End();
}

ExchangeOutcome RunnerProcess::Exchange(std::string_view request, std::string& answer,
                                        std::chrono::steady_clock::time_point deadline) {
    switch (SendFrame(channel_.get(), request, deadline, ended_.get())) {
        case ChannelStatus::Ok:
            break;
        case ChannelStatus::TimedOut:
            return ExchangeOutcome::TimedOut;
        default:
            return ExchangeOutcome::NotDelivered;
    }
    switch (ReceiveFrame(channel_.get(), answer, kMaxAnswerBytes, deadline, ended_.get())) {
        case ChannelStatus::Ok:
            return ExchangeOutcome::Answered;
        case ChannelStatus::TimedOut:
            return ExchangeOutcome::TimedOut;
        default:
            return ExchangeOutcome::Died;
    }
}

bool RunnerProcess::HasEnded() {
    std::lock_guard lock(stateGuard_);
    if (!reaped_) {
        // Found dead, it is ended as if asked to: its group goes too, whatever its plug-ins
        // started, although nothing could be asked of it any more.
        pollfd ended{ended_.get(), POLLIN, 0};
        if (poll(&ended, 1, 0) == 1) {
            EndGroupAndReap();
        }
    }
    return reaped_;
}

void RunnerProcess::End() {
    std::lock_guard lock(stateGuard_);
    if (!reaped_) {
        EndGroupAndReap();
    }
}

void RunnerProcess::EndGroupAndReap() {
    // The group first: while the runner is not reaped its number cannot name another group.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

}  // namespace brevix
