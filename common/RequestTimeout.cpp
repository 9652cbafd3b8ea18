#include "RequestTimeout.h"

#include <algorithm>
#include <cstdlib>

namespace brevix {
namespace {

constexpr long kDefaultSeconds = 60;
constexpr long kLongestSeconds = 365L * 24 * 3600;

}  // namespace

std::chrono::seconds RequestTimeout() {
    const char* setting = std::getenv("BREVIX_HTTP_TIMEOUT");
    const long seconds = setting != nullptr ? std::strtol(setting, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 ? std::min(seconds, kLongestSeconds) : kDefaultSeconds);
}

}  // namespace brevix
