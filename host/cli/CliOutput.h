#pragma once

// The lines that brevix-cli writes on standard output (UTF-8).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevix::cli {

// `text` made fit for one field of a tab-separated line: a run of tabs, line breaks and other
// control characters becomes one blank, and such a run at either end is dropped. A service's
// message may span lines; the line-per-result format must hold all the same.
std::string OneField(std::string_view text);

// SERVICE<TAB>LONG ADDRESS<TAB>RESULT and a line break; a short address is trimmed. With
// `verdict` (--verify) a fourth field says where the short address was found to lead.
std::string ResultLine(std::string_view service, std::string_view longUrl, std::string_view result,
                       bool shortened, std::optional<std::string_view> verdict = std::nullopt);

// A history entry's line: SERVICE<TAB>LONG ADDRESS<TAB>SHORT ADDRESS<TAB>VERDICT (empty when
// it was not verified)<TAB>TIME and a line break; the time is ISO 8601 in local time
// ("2026-12-18T10:20:30+08:00"), always the fifth and last field.
std::string HistoryLine(std::string_view service, std::string_view longUrl,
                        std::string_view shortUrl, std::string_view verdict, int64_t madeAt);
// The same as a JSON object: the result line's keys and "time".
std::string JsonHistoryLine(std::string_view service, std::string_view longUrl,
                            std::string_view shortUrl, std::string_view verdict, int64_t madeAt);

// "2026-12-18T10:20:30+08:00": seconds since 1970 in the local time zone.
std::string LocalIsoTime(int64_t secondsSince1970);

// What a failed call's result field says: its message, or "插件未返回结果" when it has none
// (an empty field would read as nothing at all).
std::string_view FailureText(std::string_view message);

// {"service":…,"url":…,"short":…} or with "error" in place of "short", and a line break;
// with a non-empty `verdict`, "verified" says it as well, and with a non-empty `serviceSaid`
// (a failure given as its gist) "service_said" the service's own words. Bytes that are no
// valid UTF-8 become U+FFFD.
std::string JsonResultLine(std::string_view service, std::string_view longUrl,
                           std::string_view result, bool shortened, std::string_view verdict = {},
                           std::string_view serviceSaid = {});

// One hop of an expanded link: the address asked and its reply's status.
struct HopLine {
    std::string_view address;
    long status = 0;
};

// SHORT<TAB>FINAL (or the failure's message) and a line break.
std::string ExpandLine(std::string_view shortUrl, std::string_view result);
// {"short":…,"final":…,"hops":[{"url":…,"status":…},…]}, "error" in place of "final" for a
// failure, and a line break.
std::string JsonExpandLine(std::string_view shortUrl, std::string_view result, bool expanded,
                           const std::vector<HopLine>& hops);

// Exit statuses: every call shortened; some call failed or a result was lost; a usage error.
constexpr int kAllShortened = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

// The exit status after one more call: any failure, early or late, stays a failure.
constexpr int StatusAfterCall(int status, bool shortened) {
    return shortened ? status : kSomeFailed;
}

}  // namespace brevix::cli
