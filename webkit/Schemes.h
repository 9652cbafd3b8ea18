#pragma once

// The two schemes WebRequest speaks, recognised in any letter case.
#include <string>
#include <string_view>

#include "TextSearch.h"
#include "UrlParts.h"

namespace brevix::webkit {

inline bool IsSecureAddress(std::string_view url) {
    return FindText(url, "https://", 1, true) == 1;
}

inline bool IsHttpOrHttpsAddress(std::string_view url) {
    return IsSecureAddress(url) || FindText(url, "http://", 1, true) == 1;
}

// Scheme, host and port ("http://host:80"): what decides whether a redirect stays with one
// server.
inline std::string Origin(std::string_view url) {
    const UrlTarget target = SplitUrl(url);
    return (IsSecureAddress(url) ? "https://" : "http://") + target.host + ":" +
           std::to_string(target.port);
}

}  // namespace brevix::webkit
