#pragma once

// Loading one plug-in library into the calling process and finding its UrlAPI. Only the
// runner process does this: plug-in code never runs inside the window's process.
#include <string>

#include "PluginLoadError.h"
#include "UrlApi.h"

namespace brevix {

struct LoadedPlugin {
    PluginLoadError error = PluginLoadError::None;
    UrlApiFunction urlApi = nullptr;  // set when error is None
    std::string detail;               // dlerror() text or similar, for messages
};

// Loads the library at `fsPath` (a file system path; a name without "/" is taken relative to
// the working folder, never searched for) with immediate binding and its own symbol scope,
// and finds UrlAPI. A library without UrlAPI is released again; a loaded one stays loaded
// until the process ends.
LoadedPlugin LoadPluginLibrary(const std::string& fsPath);

}  // namespace brevix
