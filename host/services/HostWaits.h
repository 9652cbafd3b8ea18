#pragma once

// The rate-limit waits under way: a host that answered "too many requests" makes every call
// to it wait before it is asked again (see ShortenThrough). Front ends show the waits.
#include <string>
#include <vector>

namespace brevix {

struct HostWait {
    std::string host;     // the host name, as in the service's address (ASCII)
    int secondsLeft = 0;  // rounded up; at least 1 while the wait lasts
};

// The hosts waited for now, the soonest to end first; empty when none is.
std::vector<HostWait> CurrentHostWaits();

// Ends every wait at once and lets none start: a call that would wait fails instead. For a
// program that is stopping (Ctrl-C, the window closing).
void StopWaiting();

}  // namespace brevix
