#pragma once

// The one text of a rate-limit wait, for the window's status line and brevix-cli's progress
// line alike (UTF-8).
#include <string>
#include <string_view>

namespace brevix {

// "45 秒", "2 分 5 秒", "1 小时 3 分": as precise as a person reads a countdown.
std::string DurationText(long long seconds);

// "等待 HOST 限流：45 秒".
std::string HostWaitText(std::string_view host, long long secondsLeft);

}  // namespace brevix
