#pragma once

// How long one web request may take, read where the requests are made and where the host
// decides how long a plug-in call may run, so that the two limits move together.

#include <chrono>

namespace brevix {

// The seconds in the environment variable BREVIX_HTTP_TIMEOUT when it starts with a whole
// number above 0 (tests use a short one), otherwise 60; at most a year, which keeps sums of
// it from overflowing. Read afresh at each call.
std::chrono::seconds RequestTimeout();

}  // namespace brevix
