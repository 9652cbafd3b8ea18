#include "ServiceEntry.h"

#include <sys/stat.h>

#include <ctime>

#include "Charset.h"
#include "DescriptionCalls.h"
#include "FileTitle.h"
#include "FsPath.h"
#include "JsonMemberText.h"
#include "PluginFiles.h"
#include "PluginHost.h"
#include "ServiceContext.h"
#include "StatusTexts.h"
#include "SxcuService.h"

namespace brevix {
namespace {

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

// Nothing in the outer optional: no service; nothing in the inner one: a load failure.
std::optional<std::optional<ServiceInfo>> DescriptionInfo(RunnerPool& runners, const Text& path,
                                                          int lane) {
    const sxcu::DescriptionScan scan = ListDescription(runners, path, lane);
    switch (scan.kind) {
        case sxcu::DescriptionKind::NotShortener:
            return std::nullopt;
        case sxcu::DescriptionKind::Invalid:
            return std::optional<ServiceInfo>();
        case sxcu::DescriptionKind::Shortener:
            break;
    }
    // The description itself is where the user writes a key: it counts as configured.
    return ServiceInfo{
        scan.name, scan.version, ModificationDate(path), StatusText(status::kDescriptionAuthor),
        "true",    true};
}

std::optional<ServiceInfo> LibraryInfo(RunnerPool& runners, const Text& path, int lane) {
    const PluginResult result = QueryPluginInfo(runners, path, lane);
    // A file that is no loadable plug-in has no info text to read.
    if (!result.ok()) {
        return std::nullopt;
    }
    TextList members = JsonMemberTexts(result.text, {"API", "Version", "Date", "Author", "Deploy"});
    const bool configured = AsksForConfiguration(members[4]);
    return ServiceInfo{std::move(members[0]), std::move(members[1]), std::move(members[2]),
                       std::move(members[3]), std::move(members[4]), configured};
}

}  // namespace

bool AsksForConfiguration(const Text& deployText) {
    return deployText == "true";
}

std::optional<ServiceEntry> ReadServiceEntry(ServiceContext& context, const Text& path, int lane) {
    const ServiceContext::CallUnderWay underWay(context);
    ServiceEntry entry;
    entry.fileName = ShownFileName(path);
    entry.path = path;
    if (IsDescriptionFile(path)) {
        entry.kind = ServiceKind::Description;
        std::optional<std::optional<ServiceInfo>> info =
            DescriptionInfo(context.Runners(), path, lane);
        if (!info) {
            return std::nullopt;
        }
        entry.info = std::move(*info);
    } else {
        entry.info = LibraryInfo(context.Runners(), path, lane);
    }
    return entry;
}

ServiceEntry UnnamableServiceEntry(std::string_view fsPath) {
    ServiceEntry entry;
    entry.kind = IsDescriptionFile(fsPath) ? ServiceKind::Description : ServiceKind::Library;
    entry.fileName = ShownFsName(FileTitle(fsPath));
    return entry;
}

}  // namespace brevix
