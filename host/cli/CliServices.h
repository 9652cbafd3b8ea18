#pragma once

// The services of a plug-in folder as the command line sees them: the discovery's entries,
// their names in UTF-8, and the choice among them by name.

#include <optional>
#include <string>
#include <vector>

#include "ServiceEntry.h"
#include "Text.h"

namespace brevix::cli {

// One entry per listed file of `folder` (GBK), in the window's order; files whose names
// GBK cannot hold come last, as load failures without a path.
std::vector<ServiceEntry> ListServices(const Text& folder);

// The name a service goes by (UTF-8): its own, or its file name when it has none or failed
// to load.
std::string ServiceName(const ServiceEntry& service);
// Its version (UTF-8); empty for a load failure.
std::string ServiceVersion(const ServiceEntry& service);

struct ServiceChoice {
    std::vector<ServiceEntry> chosen;
    std::optional<std::string> unknownName;  // a name that matches no service
};

// The services that `names` choose, each once, in list order: a name matches a service's
// name or file name, ASCII letters in any case. All of them when `names` is empty.
ServiceChoice ChooseServices(const std::vector<ServiceEntry>& services,
                             const std::vector<std::string>& names);

}  // namespace brevix::cli
