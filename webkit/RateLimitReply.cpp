#include "RateLimitReply.h"

#include <curl/curl.h>

#include <charconv>
#include <limits>
#include <utility>

#include "AsciiText.h"

namespace brevix::webkit {
namespace {

thread_local std::optional<RateLimitNotice> lastNotice;

}  // namespace

bool IsRateLimitReply(long status, const std::optional<std::string>& retryAfter,
                      std::string_view body) {
    switch (status) {
        case 429:
            return true;
        case 503:
            // Without Retry-After a 503 is an outage like any other failure.
            return retryAfter.has_value();
        case 502:
            // is.gd (and v.gd) answer a rate-limited request of the simple format this way;
            // a proxy's 502 is an HTML page.
            return TrimAsciiSpace(body).starts_with("Error");
        default:
            return false;
    }
}

int RetryAfterSeconds(std::string_view value, std::time_t now) {
    const std::string_view trimmed = TrimAsciiSpace(value);
    int seconds = 0;
    const auto [end, error] =
        std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), seconds);
    if (!trimmed.empty() && error == std::errc() && end == trimmed.data() + trimmed.size()) {
        return seconds >= 0 ? seconds : -1;
    }
    if (error == std::errc::result_out_of_range) {
        return std::numeric_limits<int>::max();
    }
    const std::string date(trimmed);
    const std::time_t when = curl_getdate(date.c_str(), nullptr);
    if (date.empty() || when == -1) {
        return -1;
    }
    if (when <= now) {
        return 0;
    }
    const std::time_t ahead = when - now;
    return ahead > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                   : static_cast<int>(ahead);
}

void NoteRateLimit(RateLimitNotice notice) {
    lastNotice = std::move(notice);
}

std::optional<RateLimitNotice> TakeRateLimitNotice() {
    return std::exchange(lastNotice, std::nullopt);
}

}  // namespace brevix::webkit
