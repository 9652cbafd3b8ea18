#pragma once

// Where the running program lies, and the folder where the plug-ins are looked for.
#include <optional>
#include <string>
#include <string_view>

#include "Text.h"

namespace brevix {

// The folder of the running executable as a GBK text, without a trailing "/" (so a program in
// "/" gives an empty text). Empty as well when the folder's name cannot be held in GBK or the
// executable cannot be found.
Text ProgramFolder();

// The plug-in folder: the environment variable BREVIX_PLUGIN_DIR when it is set and not empty
// (a file system path, made absolute, without a trailing "/"), otherwise ProgramFolder() +
// "/DLL". Empty when the folder cannot be given as GBK text, or ProgramFolder() fails.
Text PluginFolder();

// The file system (UTF-8) path of the file `name` in the running executable's folder, for the
// program's helper programs; nothing when the executable cannot be found.
[[nodiscard]] std::optional<std::string> FileBesideProgram(std::string_view name);

}  // namespace brevix
