#pragma once

// The rate-limit waits under way: a host that answered "too many requests" makes every call
// to it wait before it is asked again (see ShortenThrough), without holding up any other
// host. Front ends show the waits.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "RateLimitNotice.h"

namespace brevix {

struct HostWait {
    std::string host;     // the host name (":port" when the address names one), ASCII
    int secondsLeft = 0;  // rounded up; at least 1 while the wait lasts
};

// Told about a wait as it starts and about once a second while it lasts.
using WaitObserver = std::function<void(const HostWait&)>;

// The waits of the calls that share it (one ServiceContext): every lane and service of its
// runs waits on the same hosts.
class WaitBoard {
  public:
    // The hosts waited for now, the soonest to end first; empty when none is.
    std::vector<HostWait> Current();

    // Ends every wait at once and lets none start any more: a call that would wait fails
    // instead. For calls that are being stopped.
    void Stop();

    // Whether Stop was called: whatever would wait or take long gives up.
    bool Stopped();

    // A reply of `notice.host` asked to come back later: its calls wait from now on
    // (WaitAfter). Replies met while the host is already waited for belong to the burst that
    // caused the wait and do not lengthen the streak. The first back-off is 3 s
    // (BREVIX_RATE_LIMIT_BACKOFF_MS sets it, for tests).
    void NoteRateLimited(const RateLimitNotice& notice);

    // A reply of `host` that was no rate limit: the next one starts the back-off afresh.
    void NoteAnswered(const std::string& host);

    // Waits while `host` is waited for, telling `observer`. False when Stop ended it.
    [[nodiscard]] bool WaitForHost(const std::string& host, const WaitObserver& observer);

  private:
    struct HostState {
        std::chrono::steady_clock::time_point until;  // calls wait until then
        int streak = 0;                               // rate-limited replies in a row
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, HostState> hosts_;
    bool stopped_ = false;
};

// The status text of a wait: "等待 HOST 限流：N 秒" (UTF-8; see WaitText.h).
std::string HostWaitText(const HostWait& wait);

namespace host_waits {

// How long a host is waited for after the `streak`-th rate-limited reply in a row (from 1),
// which named `retryAfterSeconds` (-1: none): the later of that time and `firstBackoff`
// doubled for each reply before, two minutes at most. With a first back-off of 3 s and
// "Retry-After: 0" the host is asked again after 3, 6, 12 and 24 s.
std::chrono::milliseconds WaitAfter(int streak, int retryAfterSeconds,
                                    std::chrono::milliseconds firstBackoff);

}  // namespace host_waits
}  // namespace brevix
