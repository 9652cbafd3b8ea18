#include "ProgramWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

#include "GeneratePage.h"
#include "PluginPage.h"
#include "ServicePlaces.h"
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

    SetFolderSearchPump([] { QCoreApplication::processEvents(); });
}

ProgramWindow::~ProgramWindow() {
    SetFolderSearchPump({});
    // A generation, a refresh or a verification may still run on a worker, using the logic
    // and the controls: none may outlive this body. Stopped, their calls end at once, and they
    // make no further call and write nothing.
    controls_.Detach();
    logic_.Stop();
    window_.StopVerifying();
    do {
        // A worker that queued a step before Detach waits for it: it runs here, doing nothing.
        QCoreApplication::sendPostedEvents(&window_, QEvent::MetaCall);
    } while (!WaitForWorkersFor(std::chrono::milliseconds(20)));
}

}  // namespace brevix
