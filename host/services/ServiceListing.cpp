#include "ServiceListing.h"

#include <utility>

#include "Charset.h"
#include "Lanes.h"
#include "PluginFiles.h"

namespace brevix {

std::optional<std::vector<ServiceEntry>> ListServices(const Text& folder, int lanes,
                                                      const std::function<bool()>& cancelled) {
    const auto isCancelled = [&] { return cancelled && cancelled(); };
    std::vector<std::string> unnamable;
    const TextList paths = PluginFiles(folder, &unnamable);
    std::vector<std::optional<ServiceEntry>> found(paths.size());
    RunOnLanes(paths.size(), lanes, [&](size_t index, int /*lane*/) {
        if (!isCancelled()) {
            found[index] = ReadServiceEntry(paths[index]);
        }
    });
    if (isCancelled()) {
        return std::nullopt;  // some files were never asked
    }
    std::vector<ServiceEntry> entries;
    for (std::optional<ServiceEntry>& entry : found) {
        if (entry) {
            entries.push_back(std::move(*entry));
        }
    }
    for (const std::string& fsPath : unnamable) {
        entries.push_back(UnnamableServiceEntry(fsPath));
    }
    return entries;
}

Utf8Text ServiceName(const ServiceEntry& service) {
    return service.LoadFailed() || service.info->name.empty() ? service.fileName
                                                              : LocalToUtf8(service.info->name);
}

Utf8Text ServiceVersion(const ServiceEntry& service) {
    return service.LoadFailed() ? Utf8Text() : LocalToUtf8(service.info->version);
}

}  // namespace brevix
