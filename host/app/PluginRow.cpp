#include "PluginRow.h"

#include "Charset.h"
#include "ShownText.h"
#include "StatusTexts.h"

namespace brevix {

RowCells PluginRow(const ServiceEntry& entry) {
    RowCells row;
    row.reserve(kPluginColumnCount);
    if (const std::optional<ServiceInfo>& info = entry.info) {
        for (const Text* cell :
             {&info->name, &info->version, &info->date, &info->author, &info->configurationText}) {
            row.push_back(ShownText(*cell));
        }
    } else {
        row.assign(kPluginColumnDeploy + 1, StatusText(status::kPluginLoadFailed));
    }
    // A character GBK cannot hold reads "?": such a name is shown, never used as a path.
    row.push_back(Utf8ToLocal(entry.fileName));
    row.push_back(entry.path);
    return row;
}

}  // namespace brevix
