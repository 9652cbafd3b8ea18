#pragma once

#include <optional>
#include <string_view>

#include "Text.h"

namespace brevix {

// Where a plug-in's service lives: a host name, optionally with ":port".
// The environment variable `envName` wins when it is set and not empty; otherwise
// `builtIn`, the value the plug-in was built with, when that is not empty.
std::optional<Text> ServiceHost(const char* envName, std::string_view builtIn);

// The GBK answer of a shorten call when no service host is set, naming the variable that
// sets it, so that the reader knows what to set.
Text MissingServiceHostMessage(std::string_view envName);

}  // namespace brevix
