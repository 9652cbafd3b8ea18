#include "PluginActions.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "Charset.h"
#include "ConfigFile.h"
#include "FsPath.h"
#include "PluginFiles.h"
#include "StatusTexts.h"

namespace brevix {
namespace {

// The file name at the end of a path: what the user knows the file by.
Text FileNameOf(const Text& path) {
    const size_t slash = path.rfind('/');
    return slash == Text::npos ? path : path.substr(slash + 1);
}

bool IsRegularFile(const Text& path) {
    const std::optional<std::string> fsPath = ToFsPath(path);
    struct stat info {};
    return fsPath && stat(fsPath->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

PluginActions::PluginActions(WindowControls& controls, PluginDiscovery& discovery)
    : controls_(controls), discovery_(discovery) {}

void PluginActions::OnConfigureClicked() {
    const std::optional<ServiceEntry> entry =
        controls_.ServiceAt(controls_.CurrentRow(Control::PluginList));
    if (!entry || entry->path.empty()) {
        return;
    }
    const Text& pluginPath = entry->path;
    // A description holds its own settings: it is the file to open, and it is never created.
    // Otherwise the same path the plug-in is given when it is called.
    const bool description = IsDescriptionFile(pluginPath);
    const Text path = description ? pluginPath : ConfigPathFor(pluginPath);
    const bool ready = description ? IsRegularFile(path) : EnsureConfigFile(path);
    const Text failure = StatusText(status::kConfigUnopenable) + FileNameOf(path);
    if (!ready) {
        controls_.ShowStatus(failure);
        return;
    }
    controls_.OpenWithAssociatedProgram(path, failure);
}

void PluginActions::OnDeleteClicked() {
    const int row = controls_.CurrentRow(Control::PluginList);
    if (row == -1) {
        controls_.ShowStatus(StatusText(status::kChoosePluginToDelete));
        return;
    }
    const std::optional<ServiceEntry> entry = controls_.ServiceAt(row);
    const Text fileName = entry ? Utf8ToLocal(entry->fileName) : Text();
    if (entry && !entry->fileName.empty() && entry->path.empty()) {
        // A name GBK cannot hold: its cell shows "?" for some characters and names no file.
        controls_.ShowStatus(StatusText(status::kUnnamableNotDeleted));
        return;
    }
    const Text folder = discovery_.ListedFolder();
    if (folder.empty() || fileName.empty()) {
        // Without the folder or a name there is no file of ours to delete.
        discovery_.RefreshPluginList();
        return;
    }
    // A slip of the mouse must not cost a plug-in: ask, and keep it in the trash.
    if (!controls_.AskYesNo(StatusText(status::kDeleteQuestionBefore) + fileName +
                            StatusText(status::kDeleteQuestionAfter))) {
        return;
    }
    if (!controls_.MoveToTrash(folder + "/" + fileName)) {
        controls_.ShowStatus(StatusText(status::kNoTrash));
        return;
    }
    discovery_.RefreshPluginList();
}

}  // namespace brevix
