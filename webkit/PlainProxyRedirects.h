#pragma once

// A proxy given for a plain-http address serves plain-http requests only.
// libcurl applies its proxy to every hop of a redirect chain, so such requests
// follow their redirects here instead: each hop goes through the proxy when it
// is plain http and connects directly when it is https.
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "Text.h"

namespace brevix::webkit {

struct PlainProxyHops {
    std::string firstAddress;  // the address of the first hop
    std::string proxy;
    int32_t method = 0;     // the method index of the first hop
    long maxRedirects = 0;  // hops beyond the first request
    // Header lines for hops to the first server, and for hops to another scheme,
    // host or port: the caller's Cookie and Authorization lines are not handed
    // to another server.
    curl_slist* headersForFirstServer = nullptr;
    curl_slist* headersForOtherServers = nullptr;
    ByteString* body = nullptr;  // receives the body; cleared between hops
    // When the whole chain must be done; each hop gets the time that is left.
    std::chrono::steady_clock::time_point deadline;
};

// Performs the request configured on `curl` (with libcurl's own redirect
// following off) and follows its redirects; the result of the last hop, or an
// error for a redirect to another scheme than http/https or too many hops.
CURLcode PerformWithPlainProxy(CURL* curl, const PlainProxyHops& hops);

}  // namespace brevix::webkit
