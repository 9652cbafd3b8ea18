/*
 * Works out where a plug-in finds its settings and which service host it should call.
 * PluginConfigFile yields the path that ServiceHost then searches for a host. When that comes back
 * without a value, MissingServiceHostMessage takes the same path to tell the user what to set.
 */
#include "ServiceHost.h"

#include <dlfcn.h>

#include <cstdlib>

#include "AsciiText.h"
#include "Charset.h"
#include "FsPath.h"
#include "IniReader.h"

namespace brevix {
namespace {

constexpr std::string_view kLibrarySuffix = ".dll";

// The file this code was loaded from: the plug-in's library, as the host opened it.
std::optional<Text> OwnLibraryPath() {
    Dl_info info{};
    // Any address inside the library would do; dladdr maps it to the file it was loaded from and
    // returns 0 on failure.
    if (dladdr(reinterpret_cast<void*>(&PluginConfigFile), &info) == 0 ||
        info.dli_fname == nullptr) {
        return std::nullopt;
    }
    return FromFsPath(info.dli_fname);
}

Text FileNameOf(const Text& path) {
    const size_t slash = path.rfind('/');
    return slash == Text::npos ? path : path.substr(slash + 1);
}

}  // namespace

Text PluginConfigFile(const Text& passedPath) {
    if (!passedPath.empty()) {
        return passedPath;
    }
    const std::optional<Text> library = OwnLibraryPath();
    // The size test comes first so that the subtraction below cannot wrap. "/opt/p/Tern.dll"
    // becomes "/opt/p/Tern.ini"; a library with another suffix yields an empty path.
    if (!library || library->size() <= kLibrarySuffix.size() ||
        !EqualIgnoringAsciiCase(
            std::string_view(*library).substr(library->size() - kLibrarySuffix.size()),
            kLibrarySuffix)) {
        return {};
    }
    return library->substr(0, library->size() - kLibrarySuffix.size()) + ".ini";
}

std::optional<Text> ServiceHost(const char* envName, const Text& configFile,
                                std::string_view builtIn) {
    const char* fromEnv = std::getenv(envName);
    if (fromEnv != nullptr && *fromEnv != '\0') {
        return Text(fromEnv);
    }
    // An empty path or a missing file reads as an empty text, so the search moves on to the
    // built-in value.
    if (Text fromFile = ReadServiceHost(configFile); !fromFile.empty()) {
        return fromFile;
    }
    if (!builtIn.empty()) {
        return Text(builtIn);
    }
    return std::nullopt;
}

Text MissingServiceHostMessage(std::string_view envName, const Text& configFile) {
    Text message = Utf8ToLocal("服务地址未设置（环境变量 ") + Text(envName);
    const Text fileName = FileNameOf(configFile);
    if (!fileName.empty()) {
        message += Utf8ToLocal(" 或 ") + fileName + Utf8ToLocal(" 中的 host=");
    }
    return message + Utf8ToLocal("）");
}

}  // namespace brevix
