#include "PluginRow.h"

#include <sys/stat.h>

#include <ctime>

#include "Charset.h"
#include "DescriptionCalls.h"
#include "FileTitle.h"
#include "FsPath.h"
#include "JsonMemberText.h"
#include "PluginFiles.h"
#include "PluginHost.h"
#include "StatusTexts.h"
#include "SxcuService.h"

namespace brevix {
namespace {

RowCells FailedRow() {
    return RowCells(kPluginColumnDeploy + 1, StatusText(status::kPluginLoadFailed));
}

// The file's modification date, local time, as "yyyy.MM.dd"; empty when it cannot be read.
Text ModificationDate(const Text& path) {
    const std::optional<std::string> fsPath = ToFsPath(path);
    struct stat info {};
    if (!fsPath || stat(fsPath->c_str(), &info) != 0) {
        return {};
    }
    std::tm local{};
    if (localtime_r(&info.st_mtime, &local) == nullptr) {
        return {};
    }
    char date[16];
    return Text(date, std::strftime(date, sizeof date, "%Y.%m.%d", &local));
}

std::optional<RowCells> DescriptionRow(const Text& path) {
    const sxcu::DescriptionScan scan = ListDescription(path);
    switch (scan.kind) {
        case sxcu::DescriptionKind::NotShortener:
            return std::nullopt;
        case sxcu::DescriptionKind::Invalid:
            return FailedRow();
        case sxcu::DescriptionKind::Shortener:
            break;
    }
    // "配置" is "true": the description itself is where the user writes a key.
    return RowCells{scan.name, scan.version, ModificationDate(path),
                    StatusText(status::kDescriptionAuthor), "true"};
}

RowCells LibraryRow(const Text& path) {
    const PluginResult info = QueryPluginInfo(path);
    // A file that is no loadable plug-in has no info text to read.
    return info.ok() ? JsonMemberTexts(info.text, {"API", "Version", "Date", "Author", "Deploy"})
                     : FailedRow();
}

}  // namespace

std::optional<RowCells> PluginRow(const Text& path) {
    std::optional<RowCells> row = IsDescriptionFile(path) ? DescriptionRow(path) : LibraryRow(path);
    if (row) {
        row->push_back(FileTitle(path));
        row->push_back(path);
    }
    return row;
}

RowCells UnnamablePluginRow(std::string_view fsPath) {
    RowCells row = FailedRow();
    row.push_back(Utf8ToLocal(FileTitle(fsPath)));
    row.push_back(Text());
    return row;
}

}  // namespace brevix
