#pragma once

// One step along a link: the address is asked once and its redirect is read, never followed.
// Verifying a short address and expanding one both walk a link this way, a hop at a time, so
// that each hop's host is counted and waited for on its own.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "RateLimitNotice.h"

namespace brevix::webkit {

enum class HopMethod { kHead, kGet };

// The most of a body read by a GET hop: a page is told from a redirect by its status and
// type, never by reading it whole.
inline constexpr size_t kHopBodyCap = 16 * 1024;

struct HopReply {
    long status = 0;
    // Where the reply's Location leads, made absolute against the address asked; empty when
    // the reply names none.
    std::string location;
    std::string contentType;  // as the reply names it, empty when it does not
    // The reply asked to come back later (429, or 503 with Retry-After).
    std::optional<RateLimitNotice> rateLimit;
};

// Asks `address` (http or https) once, with no cookie and no header but the defaults, under
// its host's connection limit and the request time-out. Nothing when no reply came (no
// connection, a time-out, a refused address) or `stopped` said so while it ran.
std::optional<HopReply> AskOneHop(std::string_view address, HopMethod method,
                                  const std::function<bool()>& stopped = {});

}  // namespace brevix::webkit
