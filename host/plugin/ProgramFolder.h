#pragma once

// Where the running program lies; the plug-ins are always looked for beside it.
#include "Text.h"

namespace brevix {

// The folder of the running executable as a GBK text, without a trailing "/" (so a program in
// "/" gives an empty text). Empty as well when the folder's name cannot be held in GBK or the
// executable cannot be found.
Text ProgramFolder();

// The plug-in folder: ProgramFolder() + "/DLL"; empty when ProgramFolder() fails.
Text PluginFolder();

}  // namespace brevix
