#include "CliServices.h"

#include <algorithm>
#include <utility>

#include "AsciiText.h"
#include "Charset.h"
#include "PluginFiles.h"

namespace brevix::cli {
namespace {

bool Matches(const ServiceEntry& service, const std::string& name) {
    return (!service.LoadFailed() && EqualIgnoringAsciiCase(ServiceName(service), name)) ||
           EqualIgnoringAsciiCase(service.fileName, name);
}

}  // namespace

std::vector<ServiceEntry> ListServices(const Text& folder) {
    std::vector<ServiceEntry> services;
    std::vector<std::string> unnamable;
    for (const Text& path : PluginFiles(folder, &unnamable)) {
        if (std::optional<ServiceEntry> entry = ReadServiceEntry(path)) {
            services.push_back(std::move(*entry));
        }
    }
    // A file whose name GBK cannot hold is no service the host can call; it is listed by its
    // name all the same, as the window lists it, and every call through it fails.
    for (const std::string& fsPath : unnamable) {
        services.push_back(UnnamableServiceEntry(fsPath));
    }
    return services;
}

std::string ServiceName(const ServiceEntry& service) {
    // A service without a name of its own goes by its file.
    return service.LoadFailed() || service.info->name.empty() ? service.fileName
                                                              : LocalToUtf8(service.info->name);
}

std::string ServiceVersion(const ServiceEntry& service) {
    return service.LoadFailed() ? std::string() : LocalToUtf8(service.info->version);
}

ServiceChoice ChooseServices(const std::vector<ServiceEntry>& services,
                             const std::vector<std::string>& names) {
    if (names.empty()) {
        return {services, std::nullopt};
    }
    for (const std::string& name : names) {
        if (std::none_of(services.begin(), services.end(),
                         [&](const ServiceEntry& service) { return Matches(service, name); })) {
            return {{}, name};
        }
    }
    ServiceChoice choice;
    for (const ServiceEntry& service : services) {
        if (std::any_of(names.begin(), names.end(),
                        [&](const std::string& name) { return Matches(service, name); })) {
            choice.chosen.push_back(service);
        }
    }
    return choice;
}

}  // namespace brevix::cli
