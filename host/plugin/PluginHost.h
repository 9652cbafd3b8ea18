#pragma once

// The host's only ways into a plug-in: load the library, find UrlAPI, call it and copy the
// answer. A library that was called once stays loaded until the program ends.
#include <cstdint>
#include <string>

#include "Text.h"

namespace brevix {

enum class PluginLoadError {
    None,
    NotFound,     // no file at the path (or the path is no valid GBK path)
    NotLoadable,  // not a shared library, truncated, a folder, unreadable, unresolved symbols
    NoExport,     // a library without UrlAPI; it is released again
};

struct PluginResult {
    PluginLoadError error = PluginLoadError::None;
    Text text;           // the copied answer (empty for a null result); only when ok()
    std::string detail;  // dlerror() text or similar, for messages
    bool ok() const { return error == PluginLoadError::None; }
};

// Calls UrlAPI of the plug-in at `pluginPath` (GBK) with the four arguments; a null text
// pointer goes across as a null pointer. Calls into one library never overlap: the library's
// lock is held from the call until its answer has been copied.
PluginResult CallPlugin(const Text& pluginPath, int32_t mode, int32_t deployFlag,
                        const Text* configPath, const Text* longUrl);

// Info mode: the plug-in's JSON description of itself.
PluginResult QueryPluginInfo(const Text& pluginPath);

// The configuration file beside a plug-in: the file name's final ".dll" (any letter case)
// becomes ".ini"; ".dll" elsewhere in the path is left alone. A name without that ending gets
// ".ini" appended, so the result never names the plug-in itself.
Text ConfigPathFor(const Text& pluginPath);

// Shorten mode. With `deploy` the plug-in gets flag 1 and its configuration path, otherwise
// flag 0 and a null path.
PluginResult ShortenWithPlugin(const Text& pluginPath, bool deploy, const Text& longUrl);

}  // namespace brevix
