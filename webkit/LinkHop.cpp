#include "LinkHop.h"

#include <chrono>
#include <ctime>

#include "CurlPool.h"
#include "HostKey.h"
#include "HostSlots.h"
#include "RateLimitReply.h"
#include "RedirectTarget.h"
#include "RequestTimeout.h"
#include "TrustStore.h"
#include "WebRequest.h"

namespace brevix::webkit {
namespace {

struct BodyPrefix {
    std::string bytes;
    bool capped = false;  // the reply had more: the transfer was cut on purpose
};

size_t KeepPrefix(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<BodyPrefix*>(target);
    const size_t bytes = size * count;
    if (body->bytes.size() + bytes > kHopBodyCap) {
        body->capped = true;
        return 0;  // libcurl stops the transfer
    }
    body->bytes.append(data, bytes);
    return bytes;
}

int CheckStopped(void* stopped, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* check = static_cast<const std::function<bool()>*>(stopped);
    return *check && (*check)() ? 1 : 0;
}

std::optional<std::string> HeaderValue(CURL* curl, const char* name) {
    curl_header* header = nullptr;
    if (curl_easy_header(curl, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK) {
        return std::nullopt;
    }
    return std::string(header->value);
}

bool Configure(CURL* curl, const std::string& address, BodyPrefix& body,
               const std::function<bool()>& stopped) {
    const long timeout = RequestTimeout().count();
    CURLcode rc = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) {
            rc = curl_easy_setopt(curl, option, value);
        }
    };
    set(CURLOPT_URL, address.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SOCKOPTFUNCTION, CloseOnExec);
    set(CURLOPT_TIMEOUT, timeout);
    set(CURLOPT_CONNECTTIMEOUT, timeout);
    set(CURLOPT_USERAGENT, kDefaultUserAgent);
    set(CURLOPT_PROXY, "");  // no proxy of the environment
    set(CURLOPT_WRITEFUNCTION, KeepPrefix);
    set(CURLOPT_WRITEDATA, &body);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, CheckStopped);
    set(CURLOPT_XFERINFODATA, &stopped);
    set(CURLOPT_HTTPGET, 1L);
    return rc == CURLE_OK;
}

}  // namespace

HopReply AskOneHop(std::string_view address, const std::function<bool()>& stopped) {
    HopReply reply;
    reply.failure = kNoAnswer;
    const std::string target(address);
    const Text host = HostKey(target);
    if (host.empty()) {
        return reply;
    }
    const std::string trustSource = TrustSource();
    PooledCurl curl(PoolKey{false, trustSource});
    BodyPrefix body;
    if (!curl || !UseSharedTrustStore(curl.get(), trustSource) ||
        !Configure(curl.get(), target, body, stopped)) {
        return reply;
    }
    const std::optional<HostSlot> slot = HostSlot::Take(
        host, kHostConnectionLimit, std::chrono::steady_clock::now() + RequestTimeout());
    if (!slot) {
        return reply;
    }
    const CURLcode done = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    if (done != CURLE_OK && !(done == CURLE_WRITE_ERROR && body.capped)) {
        // libcurl refuses a header line past its own limit with this code once the status
        // line has come.
        if (reply.status != 0 && done == CURLE_OUT_OF_MEMORY) {
            reply.failure = kHeaderTooLarge;
        }
        return reply;
    }
    reply.failure.clear();
    if (reply.status >= 300 && reply.status < 400) {
        if (const std::optional<std::string> location = HeaderValue(curl.get(), "Location")) {
            reply.location = RedirectTarget(target, *location);
        }
    }
    char* type = nullptr;
    if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &type) == CURLE_OK &&
        type != nullptr) {
        reply.contentType = type;
    }
    const std::optional<std::string> retryAfter = HeaderValue(curl.get(), "Retry-After");
    if (IsRateLimitReply(reply.status, retryAfter, body.bytes)) {
        reply.rateLimit = RateLimitNotice{
            host, retryAfter ? RetryAfterSeconds(*retryAfter, std::time(nullptr)) : -1};
    }
    return reply;
}

}  // namespace brevix::webkit
