#pragma once

// The choice among the services of a plug-in folder by name, as brevix-cli's --service and the
// window's clipboard service make it.

#include <optional>
#include <string>
#include <vector>

#include "ServiceContext.h"
#include "ServiceEntry.h"
#include "Text.h"

namespace brevix {

struct ServiceChoice {
    std::vector<ServiceEntry> chosen;
    std::optional<std::string> unknownName;  // a name that matches no service
};

// The services of `folder` (GBK) that a run naming `names` chooses among, up to `lanes` asked
// at once on `context`: when every name is a file name of the folder, only those files are asked,
// so that no other file can hold the run up; otherwise every service of the folder.
std::vector<ServiceEntry> ServicesToChooseFrom(ServiceContext& context, const Text& folder,
                                               const std::vector<std::string>& names, int lanes);

// The services that `names` choose, each once, in list order: a name matches a service's
// name or file name, ASCII letters in any case. All of them when `names` is empty.
ServiceChoice ChooseServices(const std::vector<ServiceEntry>& services,
                             const std::vector<std::string>& names);

}  // namespace brevix
