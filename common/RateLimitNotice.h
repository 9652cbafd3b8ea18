#pragma once

// A service's reply that asked the client to slow down, as a runner reports it to the
// program: the program then waits before it asks that host again.
#include <string>

namespace brevix {

struct RateLimitNotice {
    std::string host;            // the host asked, lower case, ":port" when the address names one
    int retryAfterSeconds = -1;  // the reply's Retry-After; -1 when it named none
    bool operator==(const RateLimitNotice&) const = default;
};

}  // namespace brevix
