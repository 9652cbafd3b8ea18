/*
 * Formats results, history entries and expanded links as one line each, tab-separated or JSON. The
 * tab-separated lines pass their text fields through OneField, so a tab or line break in a
 * service's message cannot split a line; the JSON lines rely on the escaping done in JsonLine. The
 * functions keep no state and return the line for the caller to write.
 */
#include "CliOutput.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "AsciiText.h"

namespace brevix::cli {

std::string OneField(std::string_view text) {
    std::string field;
    field.reserve(text.size());
    bool pendingBlank = false;
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xE4 would be negative and pass for a control
        // character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            // Nothing is written yet: the blank waits for the next kept byte, so "\ta\r\nb\n"
            // gives "a b".
            pendingBlank = !field.empty();
            continue;
        }
        if (pendingBlank) {
            field += ' ';
            pendingBlank = false;
        }
        field += c;
    }
    return field;
}

std::string_view FailureText(std::string_view message) {
    // The view points into the caller's message or at a literal, so it must not outlive that
    // message.
    return TrimAsciiSpace(message).empty() ? std::string_view("插件未返回结果") : message;
}

namespace {

std::string JsonLine(const nlohmann::ordered_json& line) {
    // Without the replace handler dump would throw on bytes that are not UTF-8. The -1 keeps the
    // object on one line.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

}  // namespace

std::string ResultLine(std::string_view service, std::string_view longUrl, std::string_view result,
                       bool shortened, std::optional<std::string_view> verdict) {
    std::string line = OneField(service) + '\t' + OneField(longUrl) + '\t' +
                       OneField(shortened ? TrimAsciiSpace(result) : FailureText(result));
    // A verdict that is present but empty still adds its tab, so the number of columns holds.
    if (verdict) {
        line += '\t' + OneField(*verdict);
    }
    return line + '\n';
}

std::string JsonResultLine(std::string_view service, std::string_view longUrl,
                           std::string_view result, bool shortened, std::string_view verdict,
                           std::string_view serviceSaid) {
    nlohmann::ordered_json line;
    line["service"] = service;
    line["url"] = longUrl;
    if (shortened) {
        line["short"] = TrimAsciiSpace(result);
    } else {
        line["error"] = FailureText(result);
    }
    if (!serviceSaid.empty()) {
        line["service_said"] = serviceSaid;
    }
    if (!verdict.empty()) {
        line["verified"] = verdict;
    }
    return JsonLine(line);
}

std::string LocalIsoTime(int64_t secondsSince1970) {
    const std::time_t seconds = secondsSince1970;
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    char text[40];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) {
        return {};
    }
    std::string time(text);
    // strftime writes "+0800"; ISO 8601's extended form, "+08:00", is what scripts read.
    if (time.size() >= 5) {
        // Two characters from the end of "+0800" lies between the hours and the minutes.
        time.insert(time.size() - 2, ":");
    }
    return time;
}

std::string HistoryLine(std::string_view service, std::string_view longUrl,
                        std::string_view shortUrl, std::string_view verdict, int64_t madeAt) {
    return OneField(service) + '\t' + OneField(longUrl) + '\t' +
           OneField(TrimAsciiSpace(shortUrl)) + '\t' + OneField(verdict) + '\t' +
           LocalIsoTime(madeAt) + '\n';
}

std::string JsonHistoryLine(std::string_view service, std::string_view longUrl,
                            std::string_view shortUrl, std::string_view verdict, int64_t madeAt) {
    nlohmann::ordered_json line;
    line["service"] = service;
    line["url"] = longUrl;
    line["short"] = TrimAsciiSpace(shortUrl);
    // The key is left out when empty, whereas HistoryLine keeps an empty field so that the time
    // stays fifth.
    if (!verdict.empty()) {
        line["verified"] = verdict;
    }
    line["time"] = LocalIsoTime(madeAt);
    return JsonLine(line);
}

std::string ExpandLine(std::string_view shortUrl, std::string_view result) {
    return OneField(shortUrl) + '\t' + OneField(result) + '\n';
}

std::string JsonExpandLine(std::string_view shortUrl, std::string_view result, bool expanded,
                           const std::vector<HopLine>& hops) {
    nlohmann::ordered_json line;
    line["short"] = shortUrl;
    line[expanded ? "final" : "error"] = result;
    // Made an array from the start, so that no hops prints [] and not null.
    nlohmann::ordered_json steps = nlohmann::ordered_json::array();
    for (const HopLine& hop : hops) {
        steps.push_back({{"url", hop.address}, {"status", hop.status}});
    }
    line["hops"] = std::move(steps);
    return JsonLine(line);
}

}  // namespace brevix::cli
