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

// The most of a body read: a page is told from a redirect by its status and type, never by
// reading it whole. A redirect's own body fits, so its connection can be kept.
inline constexpr size_t kHopBodyCap = 16 * 1024;

// Why a hop gave no reply to read.
inline constexpr std::string_view kNoAnswer = "无应答";
inline constexpr std::string_view kHeaderTooLarge = "应答头过大";

struct HopReply {
    // Empty when a reply was read; else why not (kNoAnswer, kHeaderTooLarge). The status
    // may still be known when the headers after it could not be read.
    std::string failure;
    long status = 0;
    // Where the reply's Location leads (webkit/RedirectTarget.h); nothing when it names no
    // target or the reply has none.
    std::optional<std::string> location;
    std::string contentType;  // as the reply names it, empty when it does not
    // The reply asked to come back later (429, or 503 with Retry-After).
    std::optional<RateLimitNotice> rateLimit;

    bool answered() const { return failure.empty(); }
};

// Asks `address` (http or https) once with GET, as a browser does, with no cookie and no
// header but the defaults, under its host's connection limit and the request time-out. A
// reply's failure is kNoAnswer when nothing came (no connection, a time-out, a refused
// address) or `stopped` said so while it ran.
HopReply AskOneHop(std::string_view address, const std::function<bool()>& stopped = {});

}  // namespace brevix::webkit
