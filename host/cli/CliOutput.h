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

// {"service":…,"url":…,"short":…} or with "error" in place of "short", and a line break.
// Bytes that are no valid UTF-8 become U+FFFD.
std::string JsonResultLine(std::string_view service, std::string_view longUrl,
                           std::string_view result, bool shortened);

}  // namespace brevix::cli
