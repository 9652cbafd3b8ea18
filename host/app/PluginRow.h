#pragma once

// One row of 插件_插件列表 for one file of the plug-in folder.

#include "Text.h"
#include "WindowControls.h"

namespace brevix {

// The seven cells (columns 0 to 6) for the plug-in file at `path` (GBK). A file
// that cannot be asked for its description fills columns 0 to 4 with
// "插件加载失败".
RowCells PluginRow(const Text& path);

}  // namespace brevix
