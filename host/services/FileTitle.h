#pragma once

#include <string_view>

#include "Text.h"

namespace brevix {

// The last component of a path: the file name with its extension. A path that
// ends in "/" gives an empty text; a path without "/" is returned whole.
Text FileTitle(std::string_view path);

}  // namespace brevix
