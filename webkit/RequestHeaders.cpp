#include "RequestHeaders.h"

#include "AsciiText.h"
#include "HttpMethods.h"
#include "HttpText.h"
#include "TextSearch.h"
#include "WebRequest.h"

namespace brevix::webkit {
namespace {

bool Contains(std::string_view text, std::string_view what) {
    return FindText(text, what, 1, true) != -1;
}

// The line of a CR LF separated block that holds the byte at `pos` (0-based).
std::string_view LineAt(std::string_view block, size_t pos) {
    const size_t before = block.rfind("\r\n", pos);
    const size_t start = before == std::string_view::npos ? 0 : before + 2;
    const size_t end = block.find("\r\n", pos);
    return block.substr(start, end == std::string_view::npos ? end : end - start);
}

bool AppendLine(CurlHeaderList& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) {
        return false;
    }
    (void)list.release();
    list.reset(grown);
    return true;
}

}  // namespace

Text UserAgentFrom(const Text& headers) {
    if (!Contains(headers, "User-Agent:")) {
        return kDefaultUserAgent;
    }
    Text agent = TrimBlanks(TextBetween(headers + "\r\n", "User-Agent:", "\r\n"));
    if (agent.empty()) {
        // The value of the line itself: the colon of the whole block may belong
        // to another line, and an agent must never span lines.
        const int32_t at = FindText(headers, "User-Agent:", 1, true);
        agent = TextAfterColon(LineAt(headers, static_cast<size_t>(at - 1)));
    }
    return agent;
}

void AddDefaultHeaderLines(Text& headers, const Text& url, int32_t method) {
    if (headers.empty()) {
        headers = "Accept: */*";
    }
    if (!Contains(headers, "Accept:")) {
        headers += "\r\nAccept: */*";
    }
    if (!Contains(headers, "Referer:")) {
        headers += "\r\nReferer: " + url;
    }
    if (!Contains(headers, "Accept-Language:")) {
        headers += "\r\nAccept-Language: zh-cn";
    }
    if (method == kMethodPost && !Contains(headers, "Content-Type:")) {
        headers += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
}

void AddCookieLine(Text& headers, const Text& cookies) {
    if (cookies.empty()) {
        return;
    }
    if (FindText(cookies, "Cookie:") != -1) {
        headers += "\r\n" + cookies;
    } else {
        headers += "\r\nCookie: " + cookies;
    }
}

CurlHeaderList ToCurlHeaderList(std::string_view headers, bool keepCredentials) {
    CurlHeaderList list;
    while (!headers.empty()) {
        const size_t end = headers.find("\r\n");
        std::string line(headers.substr(0, end));
        headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 2);
        const size_t colon = line.find(':');
        if (colon == std::string::npos || line.find_first_of("\r\n") != std::string::npos) {
            continue;  // not a header line; sending it would break the request
        }
        const std::string_view name = std::string_view(line).substr(0, colon);
        if (!keepCredentials && (EqualIgnoringAsciiCase(name, "Cookie") ||
                                 EqualIgnoringAsciiCase(name, "Authorization"))) {
            continue;
        }
        // libcurl drops "Name:" without a value; "Name;" is its way to send one.
        if (line.find_first_not_of(' ', colon + 1) == std::string::npos) {
            line = line.substr(0, colon) + ";";
        }
        if (!AppendLine(list, line)) {
            return nullptr;
        }
    }
    for (const char* off : {"Accept:", "Expect:", "Content-Type:", "Proxy-Connection:"}) {
        if (!AppendLine(list, off)) {
            return nullptr;
        }
    }
    return list;
}

}  // namespace brevix::webkit
