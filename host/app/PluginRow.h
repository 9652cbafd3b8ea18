#pragma once

// One row of 插件_插件列表 for one file of the plug-in folder.

#include <optional>
#include <string_view>

#include "Text.h"
#include "WindowControls.h"

namespace brevix {

// The seven cells (columns 0 to 6) for the plug-in file at `path` (GBK): a library, or a
// description file (".sxcu"). A file that cannot be asked for its description, or a
// description that cannot be read, fills columns 0 to 4 with "插件加载失败". Nothing for a
// description of an uploader that is no URL shortener: such a file is not listed.
std::optional<RowCells> PluginRow(const Text& path);

// The row for a plug-in file whose name GBK cannot hold (`fsPath`: its UTF-8 file system
// path): columns 0 to 4 read "插件加载失败", the file name column holds the name with each
// character GBK cannot hold written as "?", and the path column is empty. No GBK path
// reaches such a file, so the row is never called, configured or deleted.
RowCells UnnamablePluginRow(std::string_view fsPath);

}  // namespace brevix
