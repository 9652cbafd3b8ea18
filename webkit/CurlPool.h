#pragma once

// Easy handles kept between requests. A handle keeps its open connections and
// TLS sessions, so the next request to the same server goes out on the same
// connection without a new handshake.
#include <string>

#include "CurlHandles.h"

namespace brevix::webkit {

// What a kept handle must match to serve a request.
struct PoolKey {
    // Requests that use the process-wide cookie store have the cookie engine on;
    // the others never may, so the two kinds never share a handle.
    bool cookieStore = false;
    // The trust setting the handle's connections were verified under. A handle
    // kept under another setting is closed, never reused: its connections and
    // sessions would skip the verification the new setting asks for.
    std::string trustSource;

    bool operator==(const PoolKey&) const = default;
};

// One handle lent for one request: a kept one when there is one for the key,
// else a fresh one. Giving it back resets every option; the connections stay.
class PooledCurl {
  public:
    explicit PooledCurl(PoolKey key);
    ~PooledCurl();
    PooledCurl(const PooledCurl&) = delete;
    PooledCurl& operator=(const PooledCurl&) = delete;

    // Null when libcurl is unusable.
    CURL* get() const { return curl_.get(); }
    explicit operator bool() const { return static_cast<bool>(curl_); }

  private:
    PoolKey key_;
    CurlEasy curl_;
};

}  // namespace brevix::webkit
