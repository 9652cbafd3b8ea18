#pragma once

// The one place a service entry becomes a row of 插件_插件列表.

#include "ServiceEntry.h"
#include "WindowControls.h"

namespace brevix {

// The seven cells (columns 0 to 6) of `entry`, as the list shows them: a load failure fills
// columns 0 to 4 with "插件加载失败"; texts longer than the window shows are cut.
RowCells PluginRow(const ServiceEntry& entry);

}  // namespace brevix
