#pragma once

// The two schemes WebRequest speaks, recognised in any letter case.
#include <string_view>

#include "TextSearch.h"

namespace brevix::webkit {

inline bool IsSecureAddress(std::string_view url) {
    return FindText(url, "https://", 1, true) == 1;
}

inline bool IsHttpOrHttpsAddress(std::string_view url) {
    return IsSecureAddress(url) || FindText(url, "http://", 1, true) == 1;
}

}  // namespace brevix::webkit
