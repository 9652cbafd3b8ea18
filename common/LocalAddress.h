#pragma once

#include <string_view>

#include "Text.h"

namespace brevix {

// A typed address (UTF-8) as local GBK text for a plug-in. A character that GBK cannot hold,
// an emoji say, is written as its percent-encoded UTF-8 bytes, as a browser does, so nothing
// of the address is lost or replaced.
Text ToLocalAddress(std::string_view utf8);

}  // namespace brevix
