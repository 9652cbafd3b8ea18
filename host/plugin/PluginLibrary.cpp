#include "PluginLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "ElfImageCheck.h"

namespace brevix {
namespace {

// A load reference that is dropped again unless the caller releases it to keep it.
struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};
using LibraryReference = std::unique_ptr<void, LibraryCloser>;

std::string LastDlError() {
    const char* message = dlerror();
    return message != nullptr ? message : "unknown dynamic loader error";
}

LoadedPlugin Failure(PluginLoadError error, std::string detail) {
    LoadedPlugin result;
    result.error = error;
    result.detail = std::move(detail);
    return result;
}

// dlopen gives one message for every failure; tell a missing file from a bad one.
LoadedPlugin LoadFailure(const std::string& path, std::string dlMessage) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        return Failure(PluginLoadError::NotFound, path + ": " + std::strerror(ENOENT));
    }
    return Failure(PluginLoadError::NotLoadable, std::move(dlMessage));
}

}  // namespace

LoadedPlugin LoadPluginLibrary(const std::string& fsPath) {
    // A name without a slash would send dlopen through the library search path.
    const std::string loadPath = fsPath.find('/') == std::string::npos ? "./" + fsPath : fsPath;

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
    LoadedPlugin result;
    result.urlApi = reinterpret_cast<UrlApiFunction>(symbol);
    library.release();  // stays loaded until the process ends
    return result;
}

}  // namespace brevix
