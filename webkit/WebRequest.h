#pragma once

// One HTTP or HTTPS request on libcurl, returning the reply body.
#include <cstddef>
#include <cstdint>

#include "HttpMethods.h"
#include "RequestFailure.h"
#include "Text.h"

namespace brevix {

// The longest reply body taken, far above any real reply: a longer one fails
// the request.
inline constexpr size_t kMaxReplyBodyBytes = size_t{8} << 20;

// The user agent sent when the caller's header lines name none.
inline constexpr const char* kDefaultUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// What one request sends and what it hands back, beside the address. A null pointer means
// "not passed"; in/out and out members are written only when a pointer is given.
// Requests to one host that may run at once, unless a service asks for fewer.
inline constexpr int kHostConnectionLimit = 4;

struct WebRequestOptions {
    // The method, numbered as in HttpMethods.h; an unknown number means GET.
    int32_t method = kMethodGet;
    // The body sent by every method but GET and HEAD (an empty one included: libcurl cannot
    // send one with HEAD without then waiting for the body that a HEAD reply announces).
    Text body;
    // The caller's cookie text. Passed (even empty): it is sent as the Cookie line, the
    // process-wide cookie store is not used, and with `mergeCookies` it is replaced by the
    // merged cookies afterwards. Not passed: the process-wide cookie store sends and keeps
    // cookies by itself.
    Text* cookies = nullptr;
    // The reply's cookie pairs, or the merged text when merging.
    Text* replyCookies = nullptr;
    // Extra request header lines separated by CR LF; on return the header block that was sent
    // (defaults, normalised names, cookie line).
    Text* headers = nullptr;
    // Status line and header lines of the final reply, each ended by CR LF; empty after a
    // failure or when the block exceeds 4999 bytes (then no cookie is taken from the reply
    // either).
    Text* replyHeaders = nullptr;
    // Return a redirect reply itself instead of following it.
    bool noRedirect = false;
    // The body to send when not empty; when it is empty and a body is sent, it receives the
    // bytes of `body`.
    ByteString* bodyBytes = nullptr;
    // "host:port"; empty means a direct connection. For a plain-http address it serves
    // plain-http requests only.
    Text proxy;
    bool mergeCookies = true;
    // Add the default lines the caller left out: Accept, Referer (the address),
    // Accept-Language and, for POST, Content-Type.
    bool addDefaultHeaders = true;
    // Write header names in their usual letter case.
    bool normalizeHeaders = true;
    // Hand `replyHeaders` back whatever its size, up to 8 MiB, rather than not at all beyond
    // 4999 bytes (the description engine reads headers of services behind content-delivery
    // networks).
    bool wholeReplyHeaders = false;
    // Requests to the address's host that may run at once, across processes (HostSlots.h);
    // values above kHostConnectionLimit count as that limit.
    int hostConnectionLimit = kHostConnectionLimit;
    // Out: why no reply came (webkit::ConnectFailedMessage says it), kNone when one did.
    webkit::RequestFailure* failure = nullptr;
};

// Sends one request to `url` ("http://" or "https://" in any letter case; no scheme means
// plain http) and returns the reply body exactly as received, or an empty byte string when
// the request failed (unknown host, refused connection, TLS failure, time-out, redirect to a
// scheme other than http/https, a body over kMaxReplyBodyBytes). An address holding a NUL
// byte is refused before anything is sent or written.
// Redirects are followed (at most 20, between http and https) unless `noRedirect`.
// Trusted certificates: the system's store, or the PEM file named by the environment variable
// BREVIX_CA_BUNDLE; loaded once per setting and verified strictly.
// Time-outs: RequestTimeout() for the whole request (redirects included), to connect and
// without data.
// Connections stay open between calls, so consecutive requests to one server share one
// connection (and one TLS handshake); one that the server has closed meanwhile is replaced
// without a failure. A change of BREVIX_CA_BUNDLE closes them all.
// Thread-safe; never throws.
ByteString WebRequest(const Text& url, const WebRequestOptions& options);

// The same with the options in the order plug-ins pass them, and the methods plug-ins have
// (0 to 7; any other number means GET).
ByteString WebRequest(const Text& url, int32_t method = kMethodGet, const Text& body = {},
                      Text* cookies = nullptr, Text* replyCookies = nullptr,
                      Text* headers = nullptr, Text* replyHeaders = nullptr,
                      bool noRedirect = false, ByteString* bodyBytes = nullptr,
                      const Text& proxy = {}, bool mergeCookies = true,
                      bool addDefaultHeaders = true, bool normalizeHeaders = true);

}  // namespace brevix
