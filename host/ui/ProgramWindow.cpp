#include "ProgramWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

#include "FileSearch.h"
#include "GeneratePage.h"
#include "HostWaits.h"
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
    // A generation or a refresh may still run on a worker, using the logic and the controls:
    // none may outlive this body. Stopped, they make no further call and write nothing.
    controls_.Detach();
    logic_.Stop();
    StopWaiting();
    for (;;) {
        // Ends the calls under way, even one inside a hung plug-in. A call that began just
        // before the stop started a runner that the next round ends.
        EndPluginRunners();
        // A worker that queued a step before Detach waits for it: it runs here, doing nothing.
        QCoreApplication::sendPostedEvents(&window_, QEvent::MetaCall);
        if (WaitForWorkersFor(std::chrono::milliseconds(20))) {
            break;
        }
    }
    // No runner outlives the window.
    EndPluginRunners();
    ResumeWaiting();
}

}  // namespace brevix
