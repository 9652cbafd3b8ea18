#include "ConfigFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "FsPath.h"
#include "GbkBytes.h"
#include "UniqueFd.h"
#include "WholeWrite.h"

namespace brevix {
namespace {

constexpr std::string_view kEmptyConfig = "[配置]\nkey=\n";

// The file will hold the user's access key: readable and writable by its owner only.
constexpr mode_t kConfigFileMode = 0600;

}  // namespace

bool EnsureConfigFile(const Text& configPath) {
    const std::optional<std::string> fsPath = ToFsPath(configPath);
    if (!fsPath || fsPath->empty()) {
        return false;
    }
    // O_EXCL: an existing file (or one that appears meanwhile) is left as it is.
    const UniqueFd file(
        ::open(fsPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kConfigFileMode));
    if (file.get() < 0) {
        return errno == EEXIST;
    }
    const bool written = WriteWhole(file.get(), kEmptyConfig);
    if (!written) {
        ::unlink(fsPath->c_str());
    }
    return written;
}

Text ConfigPathFor(const Text& pluginPath) {
    constexpr std::string_view kPluginSuffix = ".dll";
    if (pluginPath.size() >= kPluginSuffix.size() &&
        gbk::MatchesAt(pluginPath, pluginPath.size() - kPluginSuffix.size(), kPluginSuffix, true)) {
        return pluginPath.substr(0, pluginPath.size() - kPluginSuffix.size()) + ".ini";
    }
    return pluginPath + ".ini";
}

}  // namespace brevix
