#include "ReplyFetch.h"

#include <algorithm>
#include <cstdlib>

#include "AsciiText.h"
#include "Schemes.h"
#include "TextEscapes.h"
#include "TextSearch.h"
#include "UrlParts.h"
#include "WebRequest.h"

namespace brevix::sxcu {
namespace {

constexpr int kMaxRedirects = 20;

int StatusOf(const std::string& headerBlock) {
    const size_t space = headerBlock.find(' ');
    return space == std::string::npos ? 0 : std::atoi(headerBlock.c_str() + space + 1);
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Header lines of `block` without those named in `names` (any letter case).
std::string WithoutHeaders(const std::string& block,
                           std::initializer_list<std::string_view> names) {
    std::string kept;
    for (const Text& line : SplitText(block, "\r\n")) {
        bool drop = false;
        for (std::string_view name : names) {
            drop = drop || (StartsWithIgnoringAsciiCase(line, name) && line.size() > name.size() &&
                            line[name.size()] == ':');
        }
        if (!drop) {
            kept += (kept.empty() ? "" : "\r\n") + line;
        }
    }
    return kept;
}

// "scheme:" in front of any "/", "?" or "#".
bool HasScheme(const std::string& location) {
    const size_t colon = location.find(':');
    if (colon == 0 || colon == std::string::npos || colon > location.find_first_of("/?#")) {
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        const char c = location[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || ((c < '0' || c > '9') && c != '+' && c != '-' && c != '.'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ResolveLocation(const std::string& base, const std::string& location) {
    if (HasScheme(location)) {
        return location;
    }
    const std::string scheme = webkit::IsSecureAddress(base) ? "https:" : "http:";
    if (location.rfind("//", 0) == 0) {
        return scheme + location;
    }
    const size_t hostStart = base.find("://") + 3;
    const size_t pathStart = std::min(base.find_first_of("/?#", hostStart), base.size());
    const std::string origin = base.substr(0, pathStart);
    if (!location.empty() && location[0] == '/') {
        return origin + location;
    }
    std::string path = base.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    if (location.empty() || location[0] == '?' || location[0] == '#') {
        return origin + (path.empty() ? "/" : path) + location;
    }
    const size_t slash = path.rfind('/');
    return origin + (slash == std::string::npos ? "/" : path.substr(0, slash + 1)) + location;
}

FetchResult FetchReply(const HttpRequest& request) {
    FetchResult result;
    std::string url = request.url;
    std::string headers = request.headers;
    std::string body = request.body;
    int32_t method = request.method;
    const std::string firstOrigin = webkit::Origin(url);
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        Text sentHeaders = headers;
        Text cookies;  // passed, so no cookie store is shared with other calls
        Text replyHeaders;
        WebRequestOptions options;
        options.method = method;
        options.body = body;
        options.cookies = &cookies;
        options.headers = &sentHeaders;
        options.replyHeaders = &replyHeaders;
        options.noRedirect = true;  // each hop is judged here
        options.mergeCookies = false;
        options.addDefaultHeaders = false;
        options.normalizeHeaders = false;
        options.wholeReplyHeaders = true;  // a service may send long headers before its answer
        options.failure = &result.failure;
        if (request.hostConnectionLimit > 0) {
            options.hostConnectionLimit = request.hostConnectionLimit;
        }
        ByteString replyBody = WebRequest(url, options);
        if (replyHeaders.empty()) {
            return result;  // nothing came back
        }
        ServiceReply& reply = result.reply;
        reply.received = true;
        reply.status = StatusOf(replyHeaders);
        reply.headerBlock = std::move(replyHeaders);
        reply.body = std::move(replyBody);
        reply.finalUrl = url;
        const std::string location = reply.Header("Location");
        if (!IsRedirect(reply.status) || location.empty()) {
            return result;
        }
        const std::string next = NormalizedAddress(ResolveLocation(url, location));
        if (!webkit::IsHttpOrHttpsAddress(next)) {
            return result;  // the redirect itself is the answer
        }
        const bool keepsBody = reply.status == 307 || reply.status == 308;
        const bool leavesFirstServer = webkit::Origin(next) != firstOrigin;
        if (leavesFirstServer && keepsBody && !body.empty()) {
            return result;  // the body may hold a key: it stays with the first server
        }
        if (!keepsBody && method != kMethodGet) {
            if (reply.status == 303 || method == kMethodPost) {
                method = kMethodGet;
                body.clear();
                headers = WithoutHeaders(headers, {"Content-Type"});
            }
        }
        if (leavesFirstServer) {
            headers = "Accept: */*";  // the description's lines may carry a key
        }
        url = next;
    }
    result.reply.received = false;
    result.tooManyRedirects = true;
    return result;
}

}  // namespace brevix::sxcu
