#pragma once

// The host's only ways into a plug-in. Every call runs in a runner process (brevix-runner,
// beside the program) that loads the library, calls UrlAPI and sends the answer back, so a
// plug-in that crashes or hangs costs that call, never the program. A library stays loaded in
// its runner while the runner lives. The runners belong to the pool each call is given: its
// owner decides when they end.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "PluginLoadError.h"
#include "RateLimitNotice.h"
#include "RunnerPool.h"
#include "Text.h"

namespace brevix {

struct PluginResult {
    PluginLoadError error = PluginLoadError::None;
    Text text;           // the copied answer (empty for a null result); only when ok()
    std::string detail;  // dlerror() text or similar, for messages
    // The service asked to come back later (see RunnerAnswer::rateLimit); only when ok().
    std::optional<RateLimitNotice> rateLimit;
    // A host whose requests ran without the connection limit in the runner (see HostSlots.h);
    // only when ok(). Whoever made the call tells the user.
    std::optional<std::string> unlimitedHost;
    bool ok() const { return error == PluginLoadError::None; }
};

// Calls UrlAPI of the plug-in at `pluginPath` (GBK) with the four arguments; a null text
// pointer goes across as a null pointer. `lane` picks the runner: calls in different lanes
// run in different runners, each with its own copy of the library. Calls into one copy never
// overlap; a call whose lane is busy (an older call still waiting on a hung plug-in) is served
// by another copy rather than waiting. Info calls of all libraries share one runner per lane;
// other modes use the library's own runner of the lane. A call that has not returned after
// CallTimeLimit() (an info call: ListingTimeLimit()) ends its runner and fails with TimedOut; a
// runner that dies during the call gives Crashed.
PluginResult CallPlugin(RunnerPool& runners, const Text& pluginPath, int32_t mode,
                        int32_t deployFlag, const Text* configPath, const Text* longUrl,
                        int lane = 0);

// A description file's work (".sxcu", `descriptionPath` in GBK) in a runner, with the same
// runners, deadlines and failures as a library call, so that no description can crash, stall
// or exhaust the program: kModeInfo reads it for the list (in the runner shared by info
// calls), kModeShorten shortens `longUrl` (UTF-8, as typed) through it (in the description's
// own runner of the lane), with `promptAnswer` for its {prompt}. On success the text is the
// runner's DescriptionReport (RunnerMessages.h); the calls of DescriptionCalls.h take it apart.
PluginResult CallDescription(RunnerPool& runners, const Text& descriptionPath, int32_t mode,
                             const Text* longUrl, int lane = 0,
                             const std::optional<std::string>& promptAnswer = std::nullopt);

// What a description file asks the user for, read like its listing (the runner shared by info
// calls, the listing's time limit); the text is the runner's DescriptionReport.
PluginResult CallDescriptionPrompt(RunnerPool& runners, const Text& descriptionPath, int lane = 0);

// Info mode: the plug-in's JSON description of itself.
PluginResult QueryPluginInfo(RunnerPool& runners, const Text& pluginPath, int lane = 0);

// Shorten mode. With a `configPath` the plug-in gets flag 1 and that path, otherwise flag 0 and
// a null path.
PluginResult ShortenWithPlugin(RunnerPool& runners, const Text& pluginPath,
                               const std::optional<Text>& configPath, const Text& longUrl,
                               int lane = 0);

// Starts, without waiting for it, the runner that a shorten call of the library (or, with
// `description`, the description file) at `path` in `lane` is made in: the first call of a run
// then finds it up instead of paying for its start.
void StartRunnerAheadFor(RunnerPool& runners, const Text& path, bool description, int lane = 0);

// How long one plug-in call may take: the request time-out (RequestTimeout) plus 30 s, so that
// a plug-in's own network time-out always comes first.
std::chrono::milliseconds CallTimeLimit();

// How long an info call may take, a description's included (loading a library and reading its
// entry, which needs no network): far below CallTimeLimit(), so that a library whose loading
// never returns costs a refresh a few seconds, not the request time-out. The seconds in the
// environment variable BREVIX_LISTING_TIMEOUT when it starts with a whole number above 0 (tests
// use a short one), otherwise 5. Read afresh at each call.
std::chrono::milliseconds ListingTimeLimit();

// Replaces CallTimeLimit() and ListingTimeLimit() for calls into the library (or description)
// whose file name is `fileName` only: a test gives a hanging fixture a short limit of its own
// while every other call keeps one that no machine misses. std::nullopt restores the usual
// limits.
void SetCallTimeLimitFor(const std::string& fileName,
                         std::optional<std::chrono::milliseconds> limit);

}  // namespace brevix
