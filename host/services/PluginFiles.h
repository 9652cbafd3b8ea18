#pragma once

// The files of the plug-in folder that are services: libraries ("*.dll") and description
// files ("*.sxcu").

#include <string>
#include <string_view>
#include <vector>

#include "Text.h"

namespace brevix {

// Paths (GBK, the folder, "/", the name) of every "*.dll" and "*.sxcu" file of `folder`, in
// one pass in the directory's order; letter case is ignored. Empty for an empty folder text
// (the program's folder is unknown), a missing or an unreadable folder. A matching file whose
// name GBK cannot hold is left out and, when `unnamable` is given, added there as its file
// system (UTF-8) path.
TextList PluginFiles(const Text& folder, std::vector<std::string>* unnamable = nullptr);

// Whether `path` names a description file: it ends in ".sxcu", in any letter case.
bool IsDescriptionFile(std::string_view path);

}  // namespace brevix
