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

// Watches the status line and clicks the next button when the previous step is done.
class DemoClicks : public QObject {
  public:
    DemoClicks(MainWindow& window, int secondsOpenAfterwards)
        : QObject(&window), window_(window), secondsOpen_(secondsOpenAfterwards) {
        connect(&poll_, &QTimer::timeout, this, &DemoClicks::Step);
        poll_.start(kPollMilliseconds);
    }

  private:
    enum class Stage { kRefresh, kGenerate, kWaitForResults };

    void Step() {
        const QString status = window_.StatusText();
        switch (stage_) {
            case Stage::kRefresh:
                window_.Tabs()->setCurrentWidget(window_.Plugins());
                window_.Plugins()->RefreshButton()->click();
                stage_ = Stage::kGenerate;
                break;
            case Stage::kGenerate:
                if (status == QStringLiteral("插件已全部加载完成！")) {
                    window_.Tabs()->setCurrentWidget(window_.Generate());
                    window_.Generate()->GenerateButton()->click();
                    stage_ = Stage::kWaitForResults;
                }
                break;
            case Stage::kWaitForResults:
                if (status == QStringLiteral("网址已全部生成完毕")) {
                    poll_.stop();
                    std::printf("demo: generated\n");
                    std::fflush(stdout);
                    if (secondsOpen_ >= 0) {
                        QTimer::singleShot(secondsOpen_ * 1000, &window_, &QWidget::close);
                    }
                }
                break;
        }
    }

    MainWindow& window_;
    const int secondsOpen_;  // -1: stays open
    QTimer poll_;
    Stage stage_ = Stage::kRefresh;
};

}  // namespace

void StartDemoClicksIfAsked(MainWindow& window) {
    const char* asked = std::getenv("BREVIX_DEMO_CLICKS");
    if (asked == nullptr || *asked == '\0') {
        return;
    }
    bool isNumber = false;
    const int seconds = QString::fromLatin1(asked).toInt(&isNumber);
    new DemoClicks(window, isNumber && seconds >= 0 ? seconds : -1);  // owned by the window
}

}  // namespace brevix
