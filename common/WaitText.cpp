/*
 * Builds the countdown text and puts the host in front of it.
 */
#include "WaitText.h"

namespace brevix {

std::string DurationText(long long seconds) {
    if (seconds < 60) {
        return std::to_string(seconds) + " 秒";
    }
    if (seconds < 3600) {
        return std::to_string(seconds / 60) + " 分 " + std::to_string(seconds % 60) + " 秒";
    }
    // Leftover seconds are cut off, not rounded: 3785 gives "1 小时 3 分".
    return std::to_string(seconds / 3600) + " 小时 " + std::to_string(seconds % 3600 / 60) + " 分";
}

std::string HostWaitText(std::string_view host, long long secondsLeft) {
    return "等待 " + std::string(host) + " 限流：" + DurationText(secondsLeft);
}

}  // namespace brevix
