#pragma once

#include <optional>
#include <string_view>

#include "Text.h"

namespace brevix {

// The configuration file a plug-in reads (GBK): `passedPath` when the host passed one,
// otherwise NAME.ini beside the plug-in's own library (NAME.dll), which the host passes only
// to plug-ins that ask for configuration. Empty when neither is known.
Text PluginConfigFile(const Text& passedPath);

// Where a plug-in's service lives: a host name, optionally with ":port".
// The environment variable `envName` wins when it is set and not empty; then "host=" in
// section "配置" of `configFile`; then `builtIn`, the value the plug-in was built with.
std::optional<Text> ServiceHost(const char* envName, const Text& configFile,
                                std::string_view builtIn);

// The GBK answer of a shorten call when no service host is set, naming both places that set
// it: the variable and "host=" in the configuration file, by its file name.
Text MissingServiceHostMessage(std::string_view envName, const Text& configFile);

}  // namespace brevix
