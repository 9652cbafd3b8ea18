/*
 * Finds a shared library in the folder of the running executable, loads it and passes encoded
 * requests to its entry function. Both public functions go through Module(), whose local static
 * runs LoadModule on first use and keeps the result, a failure included, for the life of the
 * process. Warming up is therefore optional: it only moves the loading ahead of the first request.
 */
#include "DescriptionModuleLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "DescriptionModule.h"
#include "PluginLoadError.h"
#include "RunnerMessages.h"

namespace brevix {
namespace {

// The file `name` in the folder of this runner's executable.
std::optional<std::string> FileBesideRunner(std::string_view name) {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return std::nullopt;
        }
        // readlink cuts a long path without an error, so a result that fills the buffer cannot be
        // told from a cut one.
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(static_cast<size_t>(length));
            break;
        }
        path.resize(path.size() * 2);  // possibly cut short: try again with more room
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    // Keeps the slash: "/opt/app/runner" is cut to "/opt/app/" before the name is added.
    path.resize(slash + 1);
    path += name;
    return path;
}

struct LoadedModule {
    DescriptionModuleEntry entry = nullptr;
    DescriptionModuleWarmUp warmUp = nullptr;  // optional
    std::string failure;                       // why there is no entry
};

// Loaded once and kept: the module's web connections and description cache serve the runner's
// later calls.
LoadedModule LoadModule() {
    const std::optional<std::string> path = FileBesideRunner(kDescriptionModuleName);
    if (!path) {
        return {nullptr, nullptr,
                std::string(kDescriptionModuleName) + ": the runner's folder is unknown"};
    }
    // RTLD_NOW makes an unresolved function fail here, with a message, instead of in a later call.
    // The handle is never closed, so the function pointers stay valid.
    void* module = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* message = dlerror();
        return {nullptr, nullptr, message != nullptr ? message : *path + ": cannot be loaded"};
    }
    void* entry = dlsym(module, kDescriptionModuleEntryName);
    if (entry == nullptr) {
        return {nullptr, nullptr, *path + ": no " + kDescriptionModuleEntryName};
    }
    return {reinterpret_cast<DescriptionModuleEntry>(entry),
            reinterpret_cast<DescriptionModuleWarmUp>(dlsym(module, kDescriptionModuleWarmUpName)),
            {}};
}

const LoadedModule& Module() {
    static const LoadedModule module = LoadModule();
    return module;
}

}  // namespace

void WarmUpDescriptionModule() {
    if (Module().warmUp != nullptr) {
        Module().warmUp();
    }
}

std::string ServeInDescriptionModule(std::string_view request) {
    const LoadedModule& module = Module();
    if (module.entry == nullptr) {
        return EncodeAnswer(
            {PluginLoadError::NotLoadable, module.failure, std::nullopt, std::nullopt});
    }
    // Stays empty if the entry returns without calling the sink.
    std::string answer;
    module.entry(
        request.data(), request.size(),
        [](void* context, const char* text, size_t size) {
            static_cast<std::string*>(context)->assign(text, size);
        },
        &answer);
    return answer;
}

}  // namespace brevix
