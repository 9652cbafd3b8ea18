#pragma once

// The services of a plug-in folder as the command line sees them: the plug-in list's rows,
// and the choice among them by name.

#include <optional>
#include <string>
#include <vector>

#include "Text.h"

namespace brevix::cli {

struct Service {
    std::string name;      // column "接口" (UTF-8); the file name when that is empty
    std::string version;   // column "版本" (UTF-8)
    std::string fileName;  // column "文件名" (UTF-8)
    Text path;             // column "路径" (GBK), what ShortenThrough is given; may be empty
    bool deploy = false;   // column "配置" reads "true"
    bool loadFailed = false;
};

// One service per listed file of `folder` (GBK), in the window's order; files whose names
// GBK cannot hold come last, as load failures without a path.
std::vector<Service> ListServices(const Text& folder);

struct ServiceChoice {
    std::vector<Service> chosen;
    std::optional<std::string> unknownName;  // a name that matches no service
};

// The services that `names` choose, each once, in list order: a name matches a service's
// name or file name, ASCII letters in any case. All of them when `names` is empty.
ServiceChoice ChooseServices(const std::vector<Service>& services,
                             const std::vector<std::string>& names);

}  // namespace brevix::cli
