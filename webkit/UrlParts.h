#pragma once

// Cutting an address ("http://" or "https://" in any letter case, optional; an optional
// "user:password@", never part of the host; host; optional ":port"; optional "/path",
// "?query" or "#fragment") into what a connection needs.
#include <cstdint>
#include <string_view>

#include "Text.h"

namespace brevix {

// The host in lower case, with ":port" only when `keepPort` is true.
Text UrlHost(std::string_view address, bool keepPort = false);

// The port written after the host; 0 when no digits follow the colon or the
// number does not fit 32 bits; without a port 443 for "https" addresses, else 80.
int32_t UrlPort(std::string_view address);

// Everything from the first "/", "?" or "#" behind the host, in its own letter case,
// always beginning with "/"; "/" when there is none.
Text UrlPath(std::string_view address);

// UrlHost, UrlPort and UrlPath at once, reading the address once.
struct UrlTarget {
    Text host;
    int32_t port = 0;
    Text path;
};
UrlTarget SplitUrl(std::string_view address, bool keepPort = false);

}  // namespace brevix
