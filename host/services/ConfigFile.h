#pragma once

#include "Text.h"

namespace brevix {

// The configuration file beside a plug-in: the file name's final ".dll" (any letter case)
// becomes ".ini"; ".dll" elsewhere in the path is left alone. A name without that ending gets
// ".ini" appended, so the result never names the plug-in itself.
Text ConfigPathFor(const Text& pluginPath);

// Makes sure the plug-in configuration file at `configPath` (GBK) exists: a
// missing file is created holding a "[配置]" section with an empty "key=" line
// (UTF-8), so the user has a place to write the access key. An existing file is
// never touched. Returns whether the file exists afterwards.
[[nodiscard]] bool EnsureConfigFile(const Text& configPath);

}  // namespace brevix
