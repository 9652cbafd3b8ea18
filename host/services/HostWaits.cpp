/*
 * Keeps for each host the time until which calls hold off and a count of rate-limited replies in a
 * row. NoteRateLimited and NoteAnswered update these from replies, and WaitForHost blocks until
 * the host's time has passed or Stop is called. One mutex guards the state, and changed_ wakes
 * waiting calls to look at it again.
 */
#include "HostWaits.h"

#include <algorithm>
#include <cstdlib>

#include "WaitText.h"

namespace brevix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kDefaultFirstBackoff{3000};
constexpr milliseconds kLongestWait{120'000};

milliseconds FirstBackoff() {
    static const milliseconds first = [] {
        const char* text = std::getenv("BREVIX_RATE_LIMIT_BACKOFF_MS");
        char* end = nullptr;
        const long value = text != nullptr ? std::strtol(text, &end, 10) : -1;
        // Takes a whole number from 1 to 60000; "500ms", "0" or an unset variable gives the
        // default. The null test comes first because end is set only when strtol ran.
        return text != nullptr && *text != '\0' && *end == '\0' && value > 0 && value <= 60'000
                   ? milliseconds(value)
                   : kDefaultFirstBackoff;
    }();
    return first;
}

int SecondsLeft(Clock::time_point until, Clock::time_point now) {
    const auto left = std::chrono::ceil<seconds>(until - now).count();
    return static_cast<int>(std::max<decltype(left)>(left, 1));
}

}  // namespace

std::vector<HostWait> WaitBoard::Current() {
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<Clock::time_point, std::string>> waiting;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [host, state] : hosts_) {
            // Entries outlive their waits because the streak still counts, so ended ones are
            // skipped here.
            if (state.until > now) {
                waiting.emplace_back(state.until, host);
            }
        }
    }
    std::sort(waiting.begin(), waiting.end());
    std::vector<HostWait> waits;
    for (const auto& [until, host] : waiting) {
        waits.push_back({host, SecondsLeft(until, now)});
    }
    return waits;
}

void WaitBoard::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool WaitBoard::Stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
}

std::string HostWaitText(const HostWait& wait) {
    return HostWaitText(wait.host, wait.secondsLeft);
}

namespace host_waits {

milliseconds WaitAfter(int streak, int retryAfterSeconds, milliseconds firstBackoff) {
    // The back-off holds from the first reply on, even one that names no time or a time
    // already past ("Retry-After: 0"): a host that refuses is never asked again at once.
    const int doublings = std::clamp(streak - 1, 0, 16);
    // With a first back-off of 3 s, streak 3 gives 3 s * 4 = 12 s, which a named 10 s does not
    // shorten; streak 7 gives 192 s, cut to 120 s below. The clamp keeps the shift in range.
    milliseconds wait = firstBackoff * (1 << doublings);
    if (retryAfterSeconds >= 0) {
        wait = std::max<milliseconds>(wait, seconds(std::min(retryAfterSeconds, 24 * 60 * 60)));
    }
    return std::min(wait, kLongestWait);
}

}  // namespace host_waits

void WaitBoard::NoteRateLimited(const RateLimitNotice& notice) {
    {
        std::lock_guard lock(mutex_);
        HostState& state = hosts_[notice.host];
        const Clock::time_point now = Clock::now();
        // Several calls under way meet the same limit at once: one step of the streak.
        if (state.until <= now || state.streak == 0) {
            ++state.streak;
        }
        const milliseconds wait =
            host_waits::WaitAfter(state.streak, notice.retryAfterSeconds, FirstBackoff());
        // Never shortens a wait: after a reply that named 60 s, one that names no time leaves the
        // later end in place.
        state.until = std::max(state.until, now + wait);
    }
    changed_.notify_all();
}

void WaitBoard::NoteAnswered(const std::string& host) {
    std::lock_guard lock(mutex_);
    const auto found = hosts_.find(host);
    if (found != hosts_.end()) {
        // The end time stays, so an answer to a request sent earlier does not cut short a wait
        // under way.
        found->second.streak = 0;
    }
}

bool WaitBoard::WaitForHost(const std::string& host, const WaitObserver& observer) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopped_) {
            return false;
        }
        const auto found = hosts_.find(host);
        const Clock::time_point now = Clock::now();
        if (found == hosts_.end() || found->second.until <= now) {
            return true;
        }
        const Clock::time_point until = found->second.until;
        if (observer) {
            const HostWait wait{host, SecondsLeft(until, now)};
            // Unlocked so that a slow observer holds up no other call and may itself use the
            // board.
            lock.unlock();
            observer(wait);
            lock.lock();
        }
        // Woken at the end, by a stop, or after a second to tell the observer again.
        changed_.wait_until(lock, std::min(until, Clock::now() + seconds(1)));
    }
}

}  // namespace brevix
