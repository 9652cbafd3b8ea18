#pragma once

// Description files (".sxcu") as the program uses them: read for the list and shortened
// through, each in a runner process like a library call (see CallDescription).
#include <optional>
#include <string>

#include "PluginLoadError.h"
#include "RateLimitNotice.h"
#include "RunnerPool.h"
#include "SxcuService.h"
#include "Text.h"

namespace brevix {

// The description at `path` (GBK) for the plug-in list. A runner that crashes, hangs or
// answers nonsense over it makes the description Invalid, listed as a failed plug-in.
sxcu::DescriptionScan ListDescription(RunnerPool& runners, const Text& path, int lane = 0);

struct DescriptionAnswer {
    PluginLoadError error = PluginLoadError::None;  // Crashed, TimedOut or NoRunner
    sxcu::ShortenOutcome outcome;                   // when `error` is None; UTF-8
    std::optional<RateLimitNotice> rateLimit;       // the service asked to come back later
    std::optional<std::string> unlimitedHost;       // see PluginResult::unlimitedHost
};

// Shortens `longUrlUtf8` (as typed) through the description at `path`, with `promptAnswer`
// (UTF-8) for its {prompt}.
DescriptionAnswer ShortenWithDescriptionFile(
    RunnerPool& runners, const Text& path, const Utf8Text& longUrlUtf8, int lane = 0,
    const std::optional<std::string>& promptAnswer = std::nullopt);

// What the description at `path` asks the user for. Nothing when it asks for nothing, and
// when its runner fails (the shorten call then says what is wrong).
std::optional<sxcu::PromptQuestion> DescriptionPrompt(RunnerPool& runners, const Text& path,
                                                      int lane = 0);

}  // namespace brevix
