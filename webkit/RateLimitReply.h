#pragma once

// Replies that mean "too many requests, come back later", told apart from failures: a 429,
// a 503 that names a Retry-After, and is.gd's 502 in its plain-text format ("Error, ...").
// WebRequest notes each one for the thread that sent it; the runner passes the note on.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "RateLimitNotice.h"

namespace brevix::webkit {

// Whether a reply with this status, Retry-After header value (nothing when the reply had
// none) and body asks to be tried again later.
bool IsRateLimitReply(long status, const std::optional<std::string>& retryAfter,
                      std::string_view body);

// Seconds to wait from a Retry-After value: a number of seconds or an HTTP date (read at
// `now`); -1 when it is neither. A date in the past waits 0 seconds.
int RetryAfterSeconds(std::string_view value, std::time_t now);

// The calling thread's last rate-limited reply since the last Take; taking it clears it.
void NoteRateLimit(RateLimitNotice notice);
std::optional<RateLimitNotice> TakeRateLimitNotice();

}  // namespace brevix::webkit
