#include "PlainProxyRedirects.h"

#include "HttpMethods.h"
#include "HttpText.h"
#include "Schemes.h"

namespace brevix::webkit {
namespace {

// libcurl's own rules: POST turns into GET after 301, 302 and 303, every
// method but HEAD after 303.
bool TurnsIntoGet(int32_t method, long status) {
    if (status == 303) {
        return method != kMethodHead;
    }
    return method == kMethodPost && (status == 301 || status == 302);
}

}  // namespace

CURLcode PerformWithPlainProxy(CURL* curl, const PlainProxyHops& hops) {
    const std::string origin = Origin(hops.firstAddress);
    int32_t method = hops.method;
    for (long hop = 0;; ++hop) {
        const CURLcode done = curl_easy_perform(curl);
        char* location = nullptr;
        if (done != CURLE_OK ||
            curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
            location == nullptr) {
            return done;
        }
        if (hop == hops.maxRedirects) {
            return CURLE_TOO_MANY_REDIRECTS;
        }
        // Copied: the next transfer frees libcurl's text.
        const std::string next = location;
        if (!IsHttpOrHttpsAddress(next)) {
            return CURLE_UNSUPPORTED_PROTOCOL;
        }
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        hops.body->clear();

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            hops.deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return CURLE_OPERATION_TIMEDOUT;
        }
        CURLcode rc = curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, left.count());
        if (rc == CURLE_OK) {
            rc = curl_easy_setopt(curl, CURLOPT_URL, next.c_str());
        }
        if (rc == CURLE_OK) {
            rc = curl_easy_setopt(curl, CURLOPT_PROXY,
                                  IsSecureAddress(next) ? "" : hops.proxy.c_str());
        }
        if (rc == CURLE_OK && TurnsIntoGet(method, status)) {
            method = kMethodGet;
            rc = curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
            if (rc == CURLE_OK) {
                rc = curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            }
        }
        if (rc == CURLE_OK) {
            rc = curl_easy_setopt(
                curl, CURLOPT_HTTPHEADER,
                Origin(next) == origin ? hops.headersForFirstServer : hops.headersForOtherServers);
        }
        if (rc != CURLE_OK) {
            return rc;
        }
    }
}

}  // namespace brevix::webkit
