#include "PluginHost.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ElfImageCheck.h"
#include "FsPath.h"
#include "GbkBytes.h"
#include "UrlApi.h"

namespace brevix {
namespace {

// A load reference that is dropped again unless the caller releases it to keep it.
struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};
using LibraryReference = std::unique_ptr<void, LibraryCloser>;

// One lock per loaded library. Libraries are never unloaded after a call, so a handle never
// comes back for a different library and the table only grows. It is never destroyed:
// worker threads may still be calling in while the program exits.
std::mutex& CallLockFor(void* library) {
    struct LockTable {
        std::mutex guard;
        std::unordered_map<void*, std::mutex> locks;
    };
    static LockTable& table = *new LockTable;
    std::lock_guard lock(table.guard);
    return table.locks[library];
}

std::string LastDlError() {
    const char* message = dlerror();
    return message != nullptr ? message : "unknown dynamic loader error";
}

PluginResult Failure(PluginLoadError error, std::string detail) {
    PluginResult result;
    result.error = error;
    result.detail = std::move(detail);
    return result;
}

// dlopen gives one message for every failure; tell a missing file from a bad one.
PluginResult LoadFailure(const std::string& path, std::string dlMessage) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        return Failure(PluginLoadError::NotFound, path + ": " + std::strerror(ENOENT));
    }
    return Failure(PluginLoadError::NotLoadable, std::move(dlMessage));
}

const char* PointerOrNull(const Text* text) {
    return text != nullptr ? text->c_str() : nullptr;
}

}  // namespace

PluginResult CallPlugin(const Text& pluginPath, int32_t mode, int32_t deployFlag,
                        const Text* configPath, const Text* longUrl) {
    const std::optional<std::string> fsPath = ToFsPath(pluginPath);
    if (!fsPath) {
        return Failure(PluginLoadError::NotFound,
                       "the plug-in path is no valid GBK text or holds a NUL byte");
    }
    // A name without a slash would send dlopen through the library search path.
    const std::string loadPath = fsPath->find('/') == std::string::npos ? "./" + *fsPath : *fsPath;

    if (std::optional<std::string> truncation = FindElfTruncation(loadPath)) {
        return Failure(PluginLoadError::NotLoadable, std::move(*truncation));
    }
    LibraryReference library(dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (library.get() == nullptr) {
        return LoadFailure(loadPath, LastDlError());
    }
    void* symbol = dlsym(library.get(), kUrlApiName);
    if (symbol == nullptr) {
        return Failure(PluginLoadError::NoExport, LastDlError());
    }
    const auto urlApi = reinterpret_cast<UrlApiFunction>(symbol);
    void* handle = library.release();  // stays loaded until the program ends

    PluginResult result;
    std::lock_guard lock(CallLockFor(handle));
    // The answer is only valid until the library's next call: copy it under the lock.
    if (const char* answer =
            urlApi(mode, deployFlag, PointerOrNull(configPath), PointerOrNull(longUrl))) {
        result.text = answer;
    }
    return result;
}

PluginResult QueryPluginInfo(const Text& pluginPath) {
    return CallPlugin(pluginPath, kModeInfo, 0, nullptr, nullptr);
}

Text ConfigPathFor(const Text& pluginPath) {
    constexpr std::string_view kPluginSuffix = ".dll";
    if (pluginPath.size() >= kPluginSuffix.size() &&
        gbk::MatchesAt(pluginPath, pluginPath.size() - kPluginSuffix.size(), kPluginSuffix, true)) {
        return pluginPath.substr(0, pluginPath.size() - kPluginSuffix.size()) + ".ini";
    }
    return pluginPath + ".ini";
}

PluginResult ShortenWithPlugin(const Text& pluginPath, bool deploy, const Text& longUrl) {
    if (deploy) {
        const Text configPath = ConfigPathFor(pluginPath);
        return CallPlugin(pluginPath, kModeShorten, 1, &configPath, &longUrl);
    }
    return CallPlugin(pluginPath, kModeShorten, 0, nullptr, &longUrl);
}

}  // namespace brevix
