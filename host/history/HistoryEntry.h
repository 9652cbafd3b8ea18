#pragma once

#include <cstdint>
#include <string>

namespace brevix::history {

// One short address that was made (texts in UTF-8).
struct HistoryEntry {
    int64_t id = 0;        // the store's number for it; 0 before it is stored
    int64_t madeAt = 0;    // seconds since 1970 (UTC)
    std::string service;   // the 接口 name
    std::string longUrl;   // as it was sent: the user's line, or the one address in it
    std::string shortUrl;  // as the service answered it, without blanks around it
    // Where the short address was found to lead ("已验证", "经过中间页", "无法验证：…"); empty
    // when it was not asked.
    std::string verdict;
    bool operator==(const HistoryEntry&) const = default;
};

}  // namespace brevix::history
