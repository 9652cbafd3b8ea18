#include "ProgramWindow.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "FileSearch.h"
#include "GeneratePage.h"
#include "PluginHost.h"
#include "PluginPage.h"
#include "Workers.h"

namespace brevix {

ProgramWindow::ProgramWindow(Text pluginFolder)
    : controls_(window_), logic_(controls_, std::move(pluginFolder)) {
    GeneratePage* generate = window_.GenerateTab();
    PluginPage* plugins = window_.PluginTab();
    QObject::connect(generate, &GeneratePage::generateClicked, &window_,
                     [this] { logic_.OnGenerateClicked(); });
    QObject::connect(plugins, &PluginPage::refreshClicked, &window_,
                     [this] { logic_.OnRefreshClicked(); });
    QObject::connect(plugins, &PluginPage::pluginListClicked, &window_,
                     [this] { logic_.OnPluginListClicked(); });
    QObject::connect(plugins, &PluginPage::configureClicked, &window_,
                     [this] { logic_.OnConfigureClicked(); });
    QObject::connect(plugins, &PluginPage::deleteClicked, &window_,
                     [this] { logic_.OnDeleteClicked(); });

    SetMessagePump([] { QCoreApplication::processEvents(); });
}

ProgramWindow::~ProgramWindow() {
    SetMessagePump({});
    EndPluginRunners();
}

int EndAfterEventLoop(int loopResult) {
    // No runner outlives the window, not even one inside a hung plug-in call.
    EndPluginRunners();
    if (AnyWorkerRunning()) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return loopResult;
}

}  // namespace brevix
