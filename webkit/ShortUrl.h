#pragma once

// What counts as a short address, wherever an answer is judged: the window, the batch,
// brevix-cli and the description engine all ask this one rule.
#include <optional>
#include <string>
#include <string_view>

namespace brevix::webkit {

// The text without the blanks and line breaks around it, when that is one absolute http://
// or https:// address (scheme in any letter case) with a host, as libcurl's URL parser reads
// it, and holds no blank, control byte, quote, brace or angle bracket. Bytes of 0x80 and
// above (a GBK or UTF-8 path) are left as they are. Nothing otherwise.
std::optional<std::string_view> ShortUrlIn(std::string_view text);

inline bool IsShortUrl(std::string_view text) {
    return ShortUrlIn(text).has_value();
}

}  // namespace brevix::webkit
