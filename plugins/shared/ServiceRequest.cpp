/*
 * Encodes what goes out to a service and interprets what comes back. A caller first asks
 * NoReplyMessage whether the request failed, then ServiceError whether the status was bad, and
 * only then reads the body through ReplyText. ServiceError relies on ReplyStatus to parse the
 * status line.
 */
#include "ServiceRequest.h"

#include <string>

#include "Charset.h"
#include "HostKey.h"
#include "PercentEncode.h"

namespace brevix {

Text EncodeForService(std::string_view text) {
    return PercentEncode(text, /*keepSafe=*/true, /*utf8First=*/true);
}

Text KeyAndUrlQuery(std::string_view key, std::string_view longUrl) {
    return "?key=" + EncodeForService(key) + "&url=" + EncodeForService(longUrl);
}

Text ReplyText(std::string_view replyBytes) {
    Text text = ConvertCharset(replyBytes);
    size_t zero = text.find('\0');
    if (zero != Text::npos) {
        text.resize(zero);
    }
    return text;
}

std::optional<int> ReplyStatus(std::string_view replyHeaders) {
    // "HTTP/" and a version, one space, three digits, then a space or the line end.
    if (!replyHeaders.starts_with("HTTP/")) {
        return std::nullopt;
    }
    const size_t space = replyHeaders.find(' ');
    // Guarantees three characters after the space: in "HTTP/1.1 503" the space is at 8, so 12
    // bytes are just enough.
    if (space == std::string_view::npos || replyHeaders.size() < space + 4) {
        return std::nullopt;
    }
    int status = 0;
    for (char digit : replyHeaders.substr(space + 1, 3)) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        status = status * 10 + (digit - '0');
    }
    const size_t after = space + 4;
    // Refuses longer numbers such as "5030"; a block that ends right after the digits is accepted.
    if (after < replyHeaders.size() && replyHeaders[after] != ' ' && replyHeaders[after] != '\r') {
        return std::nullopt;
    }
    return status;
}

std::optional<Text> ServiceError(std::string_view replyHeaders) {
    const std::optional<int> status = ReplyStatus(replyHeaders);
    // An unreadable status is not reported as an error, while a redirect such as 302 is.
    if (!status || (*status >= 200 && *status <= 299)) {
        return std::nullopt;
    }
    return Utf8ToLocal("服务出错（HTTP " + std::to_string(*status) + "）");
}

std::optional<Text> NoReplyMessage(std::string_view url, webkit::RequestFailure failure) {
    if (failure == webkit::RequestFailure::kNone) {
        return std::nullopt;
    }
    return Utf8ToLocal(webkit::ConnectFailedMessage(webkit::HostKey(url), failure));
}

}  // namespace brevix
