#pragma once

// The lines that brevix-cli writes on standard output (UTF-8).

#include <string>
#include <string_view>

namespace brevix::cli {

// `text` made fit for one field of a tab-separated line: a run of tabs, line breaks and other
// control characters becomes one blank, and such a run at either end is dropped. A service's
// message may span lines; the line-per-result format must hold all the same.
std::string OneField(std::string_view text);

// SERVICE<TAB>LONG ADDRESS<TAB>RESULT and a line break; a short address is trimmed.
std::string ResultLine(std::string_view service, std::string_view longUrl, std::string_view result,
                       bool shortened);

// What a failed call's result field says: its message, or "插件未返回结果" when it has none
// (an empty field would read as nothing at all).
std::string_view FailureText(std::string_view message);

// {"service":…,"url":…,"short":…} or with "error" in place of "short", and a line break.
// Bytes that are no valid UTF-8 become U+FFFD.
std::string JsonResultLine(std::string_view service, std::string_view longUrl,
                           std::string_view result, bool shortened);

// Exit statuses: every call shortened; some call failed or a result was lost; a usage error.
constexpr int kAllShortened = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

// The exit status after one more call: any failure, early or late, stays a failure.
constexpr int StatusAfterCall(int status, bool shortened) {
    return shortened ? status : kSomeFailed;
}

}  // namespace brevix::cli
