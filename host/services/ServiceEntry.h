#pragma once

// One service of the plug-in folder as the discovery finds it, for both front ends: what the
// service says about itself, or that it could not be loaded.

#include <optional>
#include <string>
#include <string_view>

#include "Text.h"

namespace brevix {

class ServiceContext;

enum class ServiceKind {
    Library,      // a plug-in library ("*.dll")
    Description,  // a description file ("*.sxcu")
};

// What a loaded service says about itself (GBK, as the service wrote it).
struct ServiceInfo {
    Text name;     // "API"
    Text version;  // "Version"
    Text date;     // "Date"; a description file's modification date
    Text author;   // "Author"; "描述文件" for a description file
    // "Deploy" as the service wrote it ("true" for a description file): shown as it is.
    Text configurationText;
    // Whether the service is given its configuration file: "Deploy" reads "true".
    bool hasConfiguration = false;
};

struct ServiceEntry {
    ServiceKind kind = ServiceKind::Library;
    // The file's name exactly as the file system holds it (UTF-8), which GBK may not hold.
    std::string fileName;
    // The file's path (GBK), what ShortenThrough is given; empty when GBK cannot hold the
    // name: such an entry is never called, configured or deleted.
    Text path;
    // Empty when the file could not be asked for its description or the description could
    // not be read: the service failed to load.
    std::optional<ServiceInfo> info;

    bool LoadFailed() const { return !info.has_value(); }
    // Whether a call passes the service its configuration file.
    bool HasConfiguration() const { return info && info->hasConfiguration; }
};

// Whether a library's "Deploy" text asks for its configuration file: only the exact text
// "true" does.
bool AsksForConfiguration(const Text& deployText);

// The entry for the service file at `path` (GBK): a library, or a description file
// (".sxcu"). Nothing for a description of an uploader that is no URL shortener: such a file
// is no service. Asked in the info runner of `lane`, within the listing's time limit: a file
// that does not answer in time is a load failure. The runner is one of `context`.
[[nodiscard]] std::optional<ServiceEntry> ReadServiceEntry(ServiceContext& context,
                                                           const Text& path, int lane = 0);

// The entry for a service file whose name GBK cannot hold (`fsPath`: its UTF-8 file system
// path): a load failure without a path.
ServiceEntry UnnamableServiceEntry(std::string_view fsPath);

}  // namespace brevix
