#include "DemoClicks.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "GeneratePage.h"
#include "MainWindow.h"
#include "PluginPage.h"

namespace brevix {

namespace {

constexpr int kPollMilliseconds = 50;

}  // namespace

void StartDemoClicksIfAsked(MainWindow& window) {
    const char* asked = std::getenv("BREVIX_DEMO_CLICKS");
    if (asked == nullptr || *asked == '\0') {
        return;
    }
    enum class Stage { kRefresh, kGenerate, kWaitForResults, kDone };
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window,
                     [&window, poll, stage = Stage::kRefresh]() mutable {
                         const QString status = window.StatusText();
                         switch (stage) {
                             case Stage::kRefresh:
                                 window.Tabs()->setCurrentWidget(window.Plugins());
                                 window.Plugins()->RefreshButton()->click();
                                 stage = Stage::kGenerate;
                                 break;
                             case Stage::kGenerate:
                                 if (status == QStringLiteral("插件已全部加载完成！")) {
                                     window.Tabs()->setCurrentWidget(window.Generate());
                                     window.Generate()->GenerateButton()->click();
                                     stage = Stage::kWaitForResults;
                                 }
                                 break;
                             case Stage::kWaitForResults:
                                 if (status == QStringLiteral("网址已全部生成完毕")) {
                                     std::printf("demo: generated\n");
                                     std::fflush(stdout);
                                     poll->stop();
                                     stage = Stage::kDone;
                                 }
                                 break;
                             case Stage::kDone:
                                 break;
                         }
                     });
    poll->start(kPollMilliseconds);
}

}  // namespace brevix
