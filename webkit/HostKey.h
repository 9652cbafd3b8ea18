#pragma once

// The name under which requests to one server are counted (the connection slots) and
// waited for (the rate-limit waits), and which messages show.
#include <string_view>

#include "Text.h"

namespace brevix::webkit {

// The host of `address` in lower case, with ":port" only when the address names a port,
// as libcurl reads the address it is given to connect to: a user name, password, query
// or fragment is never part of it. A bare host counts as "http://". Empty when libcurl
// cannot read the address (or it holds a NUL byte, which would cut it short there).
Text HostKey(std::string_view address);

}  // namespace brevix::webkit
