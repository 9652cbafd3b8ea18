#pragma once

// The text of brevix-cli's progress line, from the batch's figures alone, so that its wording
// and arithmetic can be checked without a terminal or a clock.
#include <cstddef>
#include <optional>
#include <string>

namespace brevix::cli {

struct ProgressFigures {
    size_t done = 0;          // calls answered
    size_t total = 0;         // calls known so far
    bool totalFinal = false;  // the input has ended: `total` grows no more
    size_t failed = 0;        // answers that were no short address
    double seconds = 0;       // since the batch began
    // The first host the calls wait for because it limits its rate, and the seconds left.
    std::optional<std::string> waitHost;
    int waitSeconds = 0;
};

// "进度：37/120  4.2 个/秒  剩余 20 秒  失败 2", with "+" after the total while the input
// still streams, the rate and the time left only once they can be told, and
// "  等待 HOST 限流：45 秒" in place of the time left when a host is waited for. UTF-8,
// without a line break.
std::string ProgressLine(const ProgressFigures& figures);

}  // namespace brevix::cli
