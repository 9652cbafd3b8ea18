#pragma once

// One run of shortenings, the engine under both front ends. Jobs (an address and a service)
// come from a source that may still be growing; lanes call the services, up to the chosen
// number at once, each host under its connection limit and rate-limit waits; every result is
// kept in the history when it is a short address and then handed to a sink, in the order of
// the jobs or as the answers come. Only a window of jobs is held at once: a lane takes the
// next job only while fewer are held, so an endless source needs no more memory than a short
// one, and a source asked for its next job reads what is current then.
//
// The caller's thread hands the results out; the lanes are threads of their own. The source
// is asked on the lanes, one at a time and in order; the sink is called on the caller's thread.
// Every call is made on the ServiceContext the session is given, which outlives it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "HistoryEntry.h"
#include "HostWaits.h"
#include "LinkCheck.h"
#include "ServiceContext.h"
#include "ServiceEntry.h"
#include "Text.h"

namespace brevix {

enum class JobKind {
    kShorten,  // the address through the service
    kExpand,   // the address is a short one: where it leads (no service)
    kVerify,   // `shortUrl` is asked whether it leads to the address (no service)
};

// One address through one service.
struct ShortenJob {
    Utf8Text longUrl;  // as the user gave it (the short address, to expand)
    ServiceEntry service;
    Utf8Text serviceName;  // the name the result and the history carry
    // A failure known before any call (an address no service can take): the job is sent
    // nowhere and this message is its result.
    std::optional<Utf8Text> refusal = std::nullopt;
    JobKind kind = JobKind::kShorten;
    // The answer to a description's {prompt} (a custom name), given once for the run.
    std::optional<Utf8Text> promptAnswer = std::nullopt;
    Utf8Text shortUrl = {};  // kVerify: the short address made for `longUrl`
};

struct ShortenResult {
    size_t number = 0;  // the job's place among the jobs, from 0
    ShortenJob job;
    Utf8Text text;           // the short address (the final one, expanded), or a message
    bool shortened = false;  // `text` is that address
    // With Options::verify (and for kVerify), where the short address was found to lead. A wrong or
    // dead link is no short address: `text` then says why instead (FailedLinkText).
    std::optional<LinkCheck> check;
    std::vector<LinkHopStep> hops;  // an expansion's every hop
    // A failure whose service said something common (ServiceGist.h): `text` is then the gist
    // in the window's words and these are the service's own.
    std::optional<Utf8Text> serviceSaid;
};

enum class ResultOrder {
    AsGiven,     // in the order of the jobs
    AsAnswered,  // each as soon as its call ends
};

struct SessionCounts {
    size_t known = 0;  // jobs taken from the source so far
    size_t answered = 0;
    size_t failed = 0;         // answers that are no short address
    bool sourceEnded = false;  // `known` grows no more
};

class ShorteningSession {
  public:
    // The next job; nothing once there is none. Asked again after a job was handed out.
    using JobSource = std::function<std::optional<ShortenJob>()>;
    // Takes one result; false stops the session.
    using ResultSink = std::function<bool(const ShortenResult&)>;
    // Keeps a short address in the history.
    using HistoryKeeping = std::function<void(const history::HistoryEntry&)>;

    struct Options {
        int lanes = 1;        // calls at once; below 1 counts as 1
        size_t jobsHeld = 0;  // jobs taken and not yet handed out; 0: as many as lanes
        ResultOrder order = ResultOrder::AsGiven;
        // The jobs are read ahead on a thread of their own, up to `jobsHeld`, rather than by
        // each lane when it is free: the number of jobs is known early (a progress line), and a
        // source that waits for input keeps no lane idle.
        bool readAhead = false;
        // Every job names another service (one address through several): then every call
        // goes to the service's first copy, as no two calls can meet in one.
        bool servicesDistinct = false;
        WaitObserver onWait;  // a rate-limit wait holds a call up
        HistoryKeeping keep;  // none: the history is not kept
        // Every short address is asked where it leads before it counts (VerifyShortLink).
        bool verify = false;
        // Hears, once per host and context, of a host whose requests ran without the
        // connection limit (HostSlots.h); none: standard error hears it.
        std::function<void(const std::string& host)> onUnlimitedHost;
        // Services whose calls are sure to come: their first lane's runners are started as the
        // session is made, so that the first answer does not wait for a runner's start.
        std::vector<ServiceEntry> startAhead;
        // Called on the caller's thread about this often while no result comes.
        std::function<void()> onIdle;
        std::chrono::milliseconds idleEvery{250};
    };

    ShorteningSession(ServiceContext& context, Options options);
    ~ShorteningSession();
    ShorteningSession(const ShorteningSession&) = delete;
    ShorteningSession& operator=(const ShorteningSession&) = delete;

    // Runs until every job of `source` was handed to `sink`, or until stopped. A stopped run
    // takes no job and hands out no result any more, stops its context (ServiceContext::Stop:
    // the calls under way and their rate-limit waits end at once), and returns once its lanes
    // have ended.
    void Run(const JobSource& source, const ResultSink& sink);

    // Any thread, any time (a signal watcher, the window closing): the run stops.
    void Stop();
    bool Stopped() const;

    SessionCounts Counts() const;

  private:
    struct Slot {
        ShortenJob job;
        std::optional<ShortenResult> result;
        bool taken = false;  // by a lane
        bool handedOut = false;
    };
    struct Work {
        size_t number = 0;
        ShortenJob job;
    };

    void Lane(int lane, const JobSource& source);
    // The job's call (and its check) on `lane`.
    ShortenResult Call(size_t number, const ShortenJob& job, int lane) const;
    // Says that `host` ran without its connection limit, once per host and context.
    void NoteUnlimitedHost(const std::string& host) const;
    // A lane's next job, asked of the source once the window has room; nothing at the end.
    std::optional<Work> PullFromSource(const JobSource& source);
    // The reader: fills the window from the source.
    void ReadAhead(const JobSource& source);
    // A lane's next job from what the reader holds; nothing at the end. Of the lanes waiting,
    // the lowest takes it: a short or slow input keeps to the first lanes, so it needs few
    // runners and finds the ones already up.
    std::optional<Work> TakeHeld(int lane);
    // Adds a job to the window; its number. Under the guard.
    size_t Hold(ShortenJob job);
    // The next result to hand out, marked as handed out; nothing when none is ready.
    std::optional<ShortenResult> TakeReady();
    // A handed-out result leaves the window of held jobs.
    void Release();
    bool Over() const;
    void MarkIdle(int lane, bool idle);
    // Every waiter looks again (a stop, the source's end). Under the guard.
    void WakeAll();

    ServiceContext& context_;
    const Options options_;
    const size_t capacity_;
    mutable std::mutex guard_;
    // A signal for each kind of waiter, so that a change wakes only those it concerns: every
    // call and every result would otherwise wake every thread of the session.
    std::condition_variable roomFreed_;       // the reader, and lanes that ask the source
    std::condition_variable jobsChanged_;     // lanes waiting for a job the reader holds
    std::condition_variable resultsChanged_;  // the caller's thread, for results and the end
    std::mutex sourceGuard_;  // one lane at a time asks the source (without readAhead)
    std::deque<Slot> slots_;  // from the oldest job not yet released
    size_t firstNumber_ = 0;  // the number of slots_.front()
    size_t held_ = 0;         // jobs taken and not yet handed out
    size_t underWay_ = 0;     // calls under way
    // Lanes without a call: waiting in TakeHeld, or about to (a lane counts as idle from the
    // moment its call ends, so that a job held meanwhile is still the lowest lane's).
    std::set<int> idleLanes_;
    SessionCounts counts_;
    bool stopped_ = false;
    // stopped_, read without the guard by requests that can be cut short.
    std::atomic<bool> stopping_{false};
};

}  // namespace brevix
