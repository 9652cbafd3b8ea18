#include "ProgramFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "FsPath.h"

namespace brevix {
namespace {

std::optional<std::string> ExecutablePath() {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);  // possibly cut short: try again with more room
    }
}

// The GBK folder of the executable, or nothing when it cannot be given.
std::optional<Text> ExecutableFolder() {
    const std::optional<std::string> path = ExecutablePath();
    if (!path) {
        return std::nullopt;
    }
    const size_t slash = path->rfind('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    return FromFsPath(std::string_view(*path).substr(0, slash));
}

}  // namespace

Text ProgramFolder() {
    return ExecutableFolder().value_or(Text());
}

Text PluginFolder() {
    // A folder given by the environment, made absolute so that the paths built from it stay
    // right whatever the working folder of whoever loads the files.
    const char* chosen = std::getenv("BREVIX_PLUGIN_DIR");
    if (chosen != nullptr && *chosen != '\0') {
        std::error_code error;
        std::string path = std::filesystem::absolute(chosen, error).string();
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        return error ? Text() : FromFsPath(path).value_or(Text());
    }
    const std::optional<Text> folder = ExecutableFolder();
    return folder ? *folder + "/DLL" : Text();
}

std::optional<std::string> FileBesideProgram(std::string_view name) {
    std::optional<std::string> path = ExecutablePath();
    const size_t slash = path ? path->rfind('/') : std::string::npos;
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    path->resize(slash + 1);
    *path += name;
    return path;
}

}  // namespace brevix
