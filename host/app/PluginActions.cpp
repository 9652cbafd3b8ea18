#include "PluginActions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "ConfigFile.h"
#include "FsPath.h"
#include "PluginFiles.h"
#include "PluginHost.h"
#include "StatusTexts.h"

namespace brevix {
namespace {

bool IsRegularFile(const Text& path) {
    const std::optional<std::string> fsPath = ToFsPath(path);
    struct stat info {};
    return fsPath && stat(fsPath->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

PluginActions::PluginActions(WindowControls& controls, PluginDiscovery& discovery)
    : controls_(controls), discovery_(discovery) {}

void PluginActions::OnConfigureClicked() {
    const int row = controls_.CurrentRow(Control::PluginList);
    const Text pluginPath = controls_.CellText(Control::PluginList, row, kPluginColumnPath);
    if (pluginPath.empty()) {
        return;
    }
    if (IsDescriptionFile(pluginPath)) {
        // A description holds its own settings: it is the file to open. It is never created.
        if (IsRegularFile(pluginPath)) {
            controls_.OpenWithAssociatedProgram(pluginPath);
        }
        return;
    }
    // The same path the plug-in is given when it is called.
    const Text configPath = ConfigPathFor(pluginPath);
    if (EnsureConfigFile(configPath)) {
        controls_.OpenWithAssociatedProgram(configPath);
    }
}

void PluginActions::OnDeleteClicked() {
    const int row = controls_.CurrentRow(Control::PluginList);
    if (row == -1) {
        controls_.ShowStatus(StatusText(status::kChoosePluginToDelete));
        return;
    }
    const Text fileName = controls_.CellText(Control::PluginList, row, kPluginColumnFileName);
    if (discovery_.PluginFolder().empty() || fileName.empty()) {
        // Without the folder or a name there is no file of ours to delete.
        discovery_.RefreshPluginList();
        return;
    }
    const Text libraryPath = discovery_.PluginFolder() + "/" + fileName;
    // A failed deletion is not reported: the refresh lists the file again.
    if (const std::optional<std::string> fsPath = ToFsPath(libraryPath)) {
        ::unlink(fsPath->c_str());
    }
    discovery_.RefreshPluginList();
}

}  // namespace brevix
