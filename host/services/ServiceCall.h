#pragma once

// One shorten call through one listed plug-in, whatever kind of file it is.

#include <optional>
#include <string>

#include "HostWaits.h"
#include "ServiceContext.h"
#include "Text.h"

namespace brevix {

struct ServiceAnswer {
    Utf8Text text;           // what the result row shows
    bool shortened = false;  // `text` is the short address, not a message
    // A host whose requests ran without the connection limit (HostSlots.h) during the call.
    std::optional<std::string> unlimitedHost = std::nullopt;
};

// Shortens `longUrlUtf8` (as typed), in a runner of `context`, through the plug-in file at `path`:
// a description file
// (".sxcu") through the description engine, which takes it and answers as UTF-8; any other
// file as a plug-in library, which takes GBK (what GBK cannot hold percent-encoded, see
// ToLocalAddress) and answers GBK, converted here. With `deploy` a library is given its
// configuration file (a description holds its own settings). `lane` picks which copy of the
// plug-in serves the call: calls in different lanes may run at the same time, calls in one
// lane never overlap.
//
// A service that answers "too many requests" is asked again after its host's wait (see
// HostWaits.h), up to kRateLimitRetries times; then its answer stands as the failure. Every
// call to a host that the context waits for waits first; `onWait` hears of it.
//
// `promptAnswer` (UTF-8) answers a description's {prompt}; a library ignores it.
ServiceAnswer ShortenThrough(ServiceContext& context, const Text& path, bool deploy,
                             const Utf8Text& longUrlUtf8, int lane = 0,
                             const WaitObserver& onWait = {},
                             const std::optional<Utf8Text>& promptAnswer = std::nullopt);

inline constexpr int kRateLimitRetries = 4;

// Gets the plug-in file at `path` ready for its first call in `lane` on `context` (its runner
// started while the caller goes on), so that the first result of a run comes as soon as the
// later ones.
void PrepareShortening(ServiceContext& context, const Text& path, int lane = 0);

}  // namespace brevix
