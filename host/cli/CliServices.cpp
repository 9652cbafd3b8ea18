#include "CliServices.h"

#include <algorithm>
#include <utility>

#include "Charset.h"
#include "FileTitle.h"
#include "PluginFiles.h"
#include "PluginRow.h"
#include "StatusTexts.h"
#include "WindowControls.h"

namespace brevix::cli {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool Matches(const Service& service, const std::string& name) {
    return (!service.loadFailed && SameIgnoringCase(service.name, name)) ||
           SameIgnoringCase(service.fileName, name);
}

}  // namespace

std::vector<Service> ListServices(const Text& folder) {
    const Text failed = StatusText(status::kPluginLoadFailed);
    std::vector<Service> services;
    std::vector<std::string> unnamable;
    for (const Text& path : PluginFiles(folder, &unnamable)) {
        const std::optional<RowCells> row = PluginRow(path);
        if (!row) {
            continue;
        }
        Service service;
        service.loadFailed =
            (*row)[kPluginColumnApi] == failed && (*row)[kPluginColumnDeploy] == failed;
        service.fileName = LocalToUtf8((*row)[kPluginColumnFileName]);
        // A row without a name of its own goes by its file.
        service.name = service.loadFailed || (*row)[kPluginColumnApi].empty()
                           ? service.fileName
                           : LocalToUtf8((*row)[kPluginColumnApi]);
        service.version =
            service.loadFailed ? std::string() : LocalToUtf8((*row)[kPluginColumnVersion]);
        service.path = (*row)[kPluginColumnPath];
        service.deploy = (*row)[kPluginColumnDeploy] == "true";
        services.push_back(std::move(service));
    }
    // A file whose name GBK cannot hold is no service the host can call; it is listed by its
    // name all the same, as the window lists it, and every call through it fails.
    for (const std::string& fsPath : unnamable) {
        Service service;
        service.loadFailed = true;
        service.fileName = FileTitle(fsPath);
        service.name = service.fileName;
        services.push_back(std::move(service));
    }
    return services;
}

ServiceChoice ChooseServices(const std::vector<Service>& services,
                             const std::vector<std::string>& names) {
    if (names.empty()) {
        return {services, std::nullopt};
    }
    for (const std::string& name : names) {
        if (std::none_of(services.begin(), services.end(),
                         [&](const Service& service) { return Matches(service, name); })) {
            return {{}, name};
        }
    }
    ServiceChoice choice;
    for (const Service& service : services) {
        if (std::any_of(names.begin(), names.end(),
                        [&](const std::string& name) { return Matches(service, name); })) {
            choice.chosen.push_back(service);
        }
    }
    return choice;
}

}  // namespace brevix::cli
