#include "PluginRow.h"

#include "FileTitle.h"
#include "JsonMemberText.h"
#include "PluginHost.h"
#include "StatusTexts.h"

namespace brevix {

RowCells PluginRow(const Text& path) {
    const PluginResult info = QueryPluginInfo(path);
    // Columns 0 to 4. A file that is no loadable plug-in has no info text to read.
    RowCells row = info.ok()
                       ? JsonMemberTexts(info.text, {"API", "Version", "Date", "Author", "Deploy"})
                       : RowCells(kPluginColumnDeploy + 1, StatusText(status::kPluginLoadFailed));
    row.push_back(FileTitle(path));
    row.push_back(path);
    return row;
}

}  // namespace brevix
