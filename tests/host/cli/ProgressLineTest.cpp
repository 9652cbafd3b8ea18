// The wording and arithmetic of brevix-cli's progress line.
#include "ProgressLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevix::cli {
namespace {

ProgressFigures Figures(size_t done, size_t total, bool totalFinal, size_t failed, double seconds) {
    ProgressFigures figures;
    figures.done = done;
    figures.total = total;
    figures.totalFinal = totalFinal;
    figures.failed = failed;
    figures.seconds = seconds;
    return figures;
}

TEST(ProgressLine, TellsRateTimeLeftAndFailuresOnceTheyCanBeTold) {
    struct Case {
        ProgressFigures figures;
        std::string line;
    };
    const std::vector<Case> cases = {
        // Nothing answered yet, the input still streaming: no rate, no time left.
        {Figures(0, 0, false, 0, 0.2), "进度：0/0+  失败 0"},
        {Figures(0, 8, true, 0, 3), "进度：0/8  失败 0"},
        {Figures(5, 8, true, 0, 0), "进度：5/8  失败 0"},
        // 37 in 10 s: 83 left at 3.7 a second take 22.4 s, said as 23.
        {Figures(37, 120, true, 2, 10), "进度：37/120  3.7 个/秒  剩余 23 秒  失败 2"},
        {Figures(37, 120, false, 2, 10), "进度：37/120+  3.7 个/秒  失败 2"},
        {Figures(8, 8, true, 1, 4), "进度：8/8  2.0 个/秒  剩余 0 秒  失败 1"},
        {Figures(10, 1000, true, 0, 10), "进度：10/1000  1.0 个/秒  剩余 16 分 30 秒  失败 0"},
        {Figures(1, 10000, true, 0, 1), "进度：1/10000  1.0 个/秒  剩余 2 小时 46 分  失败 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressLine(c.figures), c.line);
    }
}

TEST(ProgressLine, NamesTheHostWaitedForInPlaceOfTheTimeLeft) {
    ProgressFigures figures = Figures(3, 9, true, 0, 3);
    figures.waitHost = "is.gd";
    figures.waitSeconds = 45;
    // The rate before the wait would promise 6 seconds more.
    EXPECT_EQ(ProgressLine(figures), "进度：3/9  1.0 个/秒  失败 0  等待 is.gd 限流：45 秒");
    figures.waitSeconds = 61;
    EXPECT_TRUE(ProgressLine(figures).ends_with("  等待 is.gd 限流：1 分 1 秒"));
}

}  // namespace
}  // namespace brevix::cli
