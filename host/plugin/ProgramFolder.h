#pragma once

// Where the running program lies; the plug-ins are always looked for beside it.
#include <optional>
#include <string>
#include <string_view>

#include "Text.h"

namespace brevix {

// The folder of the running executable as a GBK text, without a trailing "/" (so a program in
// "/" gives an empty text). Empty as well when the folder's name cannot be held in GBK or the
// executable cannot be found.
Text ProgramFolder();

// The plug-in folder: ProgramFolder() + "/DLL"; empty when ProgramFolder() fails.
Text PluginFolder();

// The file system (UTF-8) path of the file `name` in the running executable's folder, for the
// program's helper programs; nothing when the executable cannot be found.
std::optional<std::string> FileBesideProgram(std::string_view name);

}  // namespace brevix
