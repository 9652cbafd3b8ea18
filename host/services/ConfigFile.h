#pragma once

#include "Text.h"

namespace brevix {

// Makes sure the plug-in configuration file at `configPath` (GBK) exists: a
// missing file is created holding a "[配置]" section with an empty "key=" line
// (UTF-8), so the user has a place to write the access key. An existing file is
// never touched. Returns whether the file exists afterwards.
[[nodiscard]] bool EnsureConfigFile(const Text& configPath);

}  // namespace brevix
