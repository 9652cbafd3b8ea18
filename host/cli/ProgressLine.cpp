#include "ProgressLine.h"

#include <cmath>
#include <cstdio>

#include "WaitText.h"

namespace brevix::cli {
namespace {

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

std::string ProgressLine(const ProgressFigures& figures) {
    std::string line = "进度：" + std::to_string(figures.done) + "/" +
                       std::to_string(figures.total) + (figures.totalFinal ? "" : "+");
    // A rate needs an answer and some time behind it; the first instants would read wildly.
    if (figures.done > 0 && figures.seconds > 0) {
        const double rate = static_cast<double>(figures.done) / figures.seconds;
        line += "  " + OneDecimal(rate) + " 个/秒";
        // While a rate limit holds the calls up, the rate so far tells nothing of the time
        // left: the wait shows instead.
        if (figures.totalFinal && figures.total >= figures.done && !figures.waitHost) {
            const double left = static_cast<double>(figures.total - figures.done) / rate;
            line += "  剩余 " + DurationText(std::llround(std::ceil(left)));
        }
    }
    line += "  失败 " + std::to_string(figures.failed);
    if (figures.waitHost) {
        line += "  " + HostWaitText(*figures.waitHost, figures.waitSeconds);
    }
    return line;
}

}  // namespace brevix::cli
