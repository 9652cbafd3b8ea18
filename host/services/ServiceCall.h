#pragma once

// One shorten call through one listed plug-in, whatever kind of file it is.

#include "Text.h"

namespace brevix {

struct ServiceAnswer {
    Text text;               // what the result row shows (GBK)
    bool shortened = false;  // `text` is the short address, not a message
};

// Shortens `longUrl` (GBK) through the plug-in file at `path`: a description file (".sxcu")
// through the description engine, any other file as a plug-in library. With `deploy` a
// library is given its configuration file (a description holds its own settings). `lane`
// picks which copy of the plug-in serves the call: calls in different lanes may run at the
// same time, calls in one lane never overlap.
ServiceAnswer ShortenThrough(const Text& path, bool deploy, const Text& longUrl, int lane = 0);

}  // namespace brevix
