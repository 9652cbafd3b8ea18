/*
 * Moves jobs from a source through lanes, each a thread, to a sink. A job gets a slot in slots_; a
 * lane makes its call and leaves the result there, and Run, on the caller's thread, hands ready
 * results on and frees their room. Jobs come in one of two ways: the lanes pull from the source
 * themselves, or a reader fills the slots and the lanes take from those. Slots, counts and flags
 * are shared under guard_, which is let go while the source, a call or the sink runs.
 */
#include "ShorteningSession.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "AsciiText.h"
#include "ServiceCall.h"
#include "ServiceGist.h"

namespace brevix {

// capacity_ reads options_ after the move, so options_ must stay declared before it. It is at
// least 1, as with no room nobody could ever take a job: 4 lanes and jobsHeld 0 give 4, 0 lanes
// give 1.
ShorteningSession::ShorteningSession(ServiceContext& context, Options options)
    : context_(context),
      options_(std::move(options)),
      capacity_(std::max<size_t>(
          options_.jobsHeld > 0 ? options_.jobsHeld : static_cast<size_t>(options_.lanes), 1)) {
    for (const ServiceEntry& service : options_.startAhead) {
        PrepareShortening(context_, service.path);
    }
}

ShorteningSession::~ShorteningSession() = default;

void ShorteningSession::Stop() {
    // The flags change under the guard, so that a thread between testing its condition and falling
    // asleep cannot miss the wake-up.
    const std::lock_guard lock(guard_);
    stopped_ = true;
    stopping_ = true;
    WakeAll();
}

void ShorteningSession::WakeAll() {
    roomFreed_.notify_all();
    jobsChanged_.notify_all();
    resultsChanged_.notify_all();
}

bool ShorteningSession::Stopped() const {
    const std::lock_guard lock(guard_);
    return stopped_;
}

SessionCounts ShorteningSession::Counts() const {
    const std::lock_guard lock(guard_);
    return counts_;
}

std::optional<ShorteningSession::Work> ShorteningSession::PullFromSource(const JobSource& source) {
    // Held through the wait, the question and the numbering, so that the numbers follow the
    // source's order. It is taken before guard_, never while guard_ is held.
    const std::lock_guard sourceLock(sourceGuard_);
    {
        std::unique_lock lock(guard_);
        // sourceEnded is tested too, so that the lanes queued behind the one that met the end do
        // not ask the source again.
        roomFreed_.wait(lock,
                        [this] { return stopped_ || counts_.sourceEnded || held_ < capacity_; });
        if (stopped_ || counts_.sourceEnded) {
            return std::nullopt;
        }
    }
    // Asked outside the guard: the source may wait for input or for the window.
    std::optional<ShortenJob> job = source();
    const std::lock_guard lock(guard_);
    if (!job) {
        counts_.sourceEnded = true;
        WakeAll();
        return std::nullopt;
    }
    // A stop may have come while the source was asked: the job is then dropped without being
    // counted.
    if (stopped_) {
        return std::nullopt;
    }
    // The slot gets a copy, as the lane needs the job for its call. The guard is still held, so
    // slots_.back() is that very slot.
    const size_t number = Hold(*job);
    slots_.back().taken = true;
    ++underWay_;
    return Work{number, std::move(*job)};
}

void ShorteningSession::ReadAhead(const JobSource& source) {
    for (;;) {
        {
            std::unique_lock lock(guard_);
            // The reader alone adds jobs in this mode, so the room seen here is still there when
            // Hold is called after the source has answered.
            roomFreed_.wait(lock, [this] { return stopped_ || held_ < capacity_; });
            if (stopped_) {
                return;
            }
        }
        std::optional<ShortenJob> job = source();
        const std::lock_guard lock(guard_);
        if (!job) {
            counts_.sourceEnded = true;
            WakeAll();
            return;
        }
        if (stopped_) {
            return;
        }
        Hold(std::move(*job));
    }
}

size_t ShorteningSession::Hold(ShortenJob job) {
    // With firstNumber_ 3 and two slots present, the new job is number 5.
    const size_t number = firstNumber_ + slots_.size();
    slots_.push_back({std::move(job), std::nullopt, false, false});
    ++held_;
    ++counts_.known;
    jobsChanged_.notify_all();
    return number;
}

std::optional<ShorteningSession::Work> ShorteningSession::TakeHeld(int lane) {
    std::unique_lock lock(guard_);
    const auto untaken = [this] {
        return std::find_if(slots_.begin(), slots_.end(),
                            [](const Slot& slot) { return !slot.taken; });
    };
    jobsChanged_.wait(lock, [&] {
        if (stopped_) {
            return true;
        }
        if (untaken() == slots_.end()) {
            return counts_.sourceEnded;
        }
        // The set is not empty here, as a lane is put in it before it comes to wait. With lanes 1
        // and 3 idle, 3 sleeps on and 1 takes the job.
        return *idleLanes_.begin() == lane;
    });
    // Done at the end of the jobs as well: a finished lane left in the set would stay the lowest
    // and keep higher lanes from ever taking a job.
    idleLanes_.erase(lane);
    const auto slot = untaken();
    if (stopped_ || slot == slots_.end()) {
        return std::nullopt;
    }
    slot->taken = true;
    ++underWay_;
    if (!idleLanes_.empty()) {
        // The next lane waiting takes the next job, or finds that there is none to come.
        jobsChanged_.notify_all();
    }
    return Work{firstNumber_ + static_cast<size_t>(slot - slots_.begin()), slot->job};
}

ShortenResult ShorteningSession::Call(size_t number, const ShortenJob& job, int lane) const {
    ShortenResult result;
    result.number = number;
    result.text = job.refusal.value_or(Utf8Text());
    if (job.refusal) {
        return result;
    }
    const LinkWalkContext walk{options_.onWait, [this] { return stopping_.load(); }};
    if (job.kind == JobKind::kVerify) {
        result.check = VerifyShortLink(context_, job.shortUrl, job.longUrl, walk);
        result.shortened = !IsFailedLink(*result.check);
        result.text = result.shortened ? job.shortUrl : FailedLinkText(*result.check);
        return result;
    }
    if (job.kind == JobKind::kExpand) {
        Expansion expansion = ExpandLink(context_, job.longUrl, walk);
        result.shortened = expansion.ok();
        result.text = result.shortened ? std::move(expansion.final) : std::move(expansion.failure);
        result.hops = std::move(expansion.hops);
        return result;
    }
    // The address as typed, the answer as UTF-8: GBK is ShortenThrough's matter, for libraries.
    ServiceAnswer answer =
        ShortenThrough(context_, job.service.path, job.service.HasConfiguration(), job.longUrl,
                       options_.servicesDistinct ? 0 : lane, options_.onWait, job.promptAnswer);
    if (answer.unlimitedHost) {
        NoteUnlimitedHost(*answer.unlimitedHost);
    }
    result.text = std::move(answer.text);
    result.shortened = answer.shortened;
    if (!result.shortened) {
        if (std::optional<ServiceGist> gist = GistOfFailure(result.text)) {
            result.text = std::move(gist->gist);
            result.serviceSaid = std::move(gist->said);
        }
        return result;
    }
    if (options_.verify) {
        // The check is given the bare address. Without `verify` the text stays as the service gave
        // it, and Run trims just the history's copy.
        result.text = std::string(TrimAsciiSpace(result.text));
        result.check = VerifyShortLink(context_, result.text, job.longUrl, walk);
        if (IsFailedLink(*result.check)) {
            result.text = FailedLinkText(*result.check);
            result.shortened = false;
        }
    }
    return result;
}

void ShorteningSession::NoteUnlimitedHost(const std::string& host) const {
    if (!context_.FirstUnlimitedNote(host)) {
        return;
    }
    // Runs on the calling lane's thread, so the observer must bear calls from several lanes at
    // once.
    if (options_.onUnlimitedHost) {
        options_.onUnlimitedHost(host);
    } else {
        const std::string line = UnlimitedHostNote(host) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

void ShorteningSession::Lane(int lane, const JobSource& source) {
    while (std::optional<Work> work =
               options_.readAhead ? TakeHeld(lane) : PullFromSource(source)) {
        ShortenResult result = Call(work->number, work->job, lane);
        // Moved only after the call, which reads the job by reference; the history and the sink
        // need it later.
        result.job = std::move(work->job);

        const std::lock_guard lock(guard_);
        --underWay_;
        idleLanes_.insert(lane);  // from now: a job held meanwhile is this lane's if it is first
        resultsChanged_.notify_all();
        if (stopped_) {
            continue;  // its call may have been cut short: the answer is dropped
        }
        ++counts_.answered;
        counts_.failed += result.shortened ? 0 : 1;
        // The slot is still there, since Release removes only slots handed out. Job 7 with
        // firstNumber_ 5 is at index 2.
        slots_[work->number - firstNumber_].result = std::move(result);
    }
}

std::optional<ShortenResult> ShorteningSession::TakeReady() {
    for (Slot& slot : slots_) {
        if (slot.handedOut) {
            continue;
        }
        if (slot.result) {
            // A moved-from optional still holds a value, so this flag, not `result`, tells that
            // the slot is done.
            slot.handedOut = true;
            return std::move(slot.result);
        }
        // In the given order job 4, answered before job 3, waits for it; otherwise the search goes
        // on past unanswered slots.
        if (options_.order == ResultOrder::AsGiven) {
            return std::nullopt;  // the oldest is not answered yet
        }
    }
    return std::nullopt;
}

void ShorteningSession::Release() {
    --held_;
    // Slots leave from the front only, so that numbers keep matching indexes. If job 1 of 0 to 2
    // is handed out first, held_ drops to 2 but its slot stays; once job 0 is out, both go and
    // firstNumber_ becomes 2.
    while (!slots_.empty() && slots_.front().handedOut) {
        slots_.pop_front();
        ++firstNumber_;
    }
    roomFreed_.notify_all();
}

void ShorteningSession::MarkIdle(int lane, bool idle) {
    const std::lock_guard lock(guard_);
    if (idle) {
        idleLanes_.insert(lane);
    } else {
        idleLanes_.erase(lane);
    }
}

bool ShorteningSession::Over() const {
    // Read under the guard. The source's end is not enough: held jobs have still to be answered
    // and handed out.
    return stopped_ || (counts_.sourceEnded && held_ == 0);
}

void ShorteningSession::Run(const JobSource& source, const ResultSink& sink) {
    // A jthread joins when destroyed, so every return below waits for the threads, which use
    // `source` by reference.
    std::vector<std::jthread> lanes;
    std::optional<std::jthread> reader;
    if (options_.readAhead) {
        try {
            reader.emplace([this, &source] { ReadAhead(source); });
        } catch (const std::system_error&) {
            return;  // no thread to read with
        }
    }
    const int laneCount = std::max(options_.lanes, 1);
    for (int lane = 0; lane < laneCount; ++lane) {
        // Marked before the thread starts, because TakeHeld expects its lane in the set.
        MarkIdle(lane, true);
        try {
            lanes.emplace_back([this, lane, &source] { Lane(lane, source); });
        } catch (const std::system_error&) {
            MarkIdle(lane, false);
            break;  // the lanes that exist share the jobs
        }
    }
    if (lanes.empty()) {
        // Frees a reader waiting for room, which the return would otherwise wait for without end.
        Stop();  // not even one thread: nothing can be called
        return;
    }
    for (;;) {
        std::unique_lock lock(guard_);
        std::optional<ShortenResult> ready = TakeReady();
        if (!ready && !Over()) {
            resultsChanged_.wait_for(lock, options_.idleEvery, [&] {
                // TakeReady marks what it returns as handed out, so the result must be stored
                // here; asking again would not give it a second time.
                ready = TakeReady();
                return ready.has_value() || Over();
            });
        }
        if (!ready) {
            if (Over()) {
                break;
            }
            // onIdle, like `keep` and the sink below, runs unlocked: it may call Counts or Stop,
            // which lock the same mutex, and the lanes can go on.
            lock.unlock();
            if (options_.onIdle) {
                options_.onIdle();
            }
            continue;
        }
        lock.unlock();
        // Kept before it is handed out: a reader of the output that goes away cannot cost it.
        if (ready->shortened && ready->job.kind == JobKind::kShorten && options_.keep) {
            options_.keep({0, std::time(nullptr), ready->job.serviceName, ready->job.longUrl,
                           std::string(TrimAsciiSpace(ready->text)),
                           ready->check ? VerdictWord(*ready->check) : std::string()});
        }
        const bool goOn = sink(*ready);
        lock.lock();
        if (!goOn) {
            stopped_ = true;
            stopping_ = true;
            WakeAll();
        }
        // Room is freed only once the sink has returned, so a slow sink holds the source back too.
        Release();
    }
    // Comes before the threads are joined, so that calls under way are cut short rather than
    // waited out. A run that came to its own end leaves the context alone.
    if (Stopped()) {
        context_.Stop();
    }
    // The lanes and the reader end here: each found the session over, or its call ended (the
    // reader's source is the caller's to interrupt when it stops).
}

}  // namespace brevix
