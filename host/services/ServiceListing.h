#pragma once

// The services of a plug-in folder, as both front ends list them: one entry per service file,
// read up to a number at once, in the folder's order. Reading an entry needs no network: each
// file has the listing's own time limit to answer (5 s unless BREVIX_LISTING_TIMEOUT sets
// another), far below a shortening's, and one that does not answer is a load failure.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ServiceContext.h"
#include "ServiceEntry.h"
#include "Text.h"

namespace brevix {

// One entry per service file of `folder` (GBK), in the order of PluginFiles, asking up to
// `lanes` files at once; a description of another kind of uploader is no service and is left
// out; the files are asked in runners of `context`. Files whose names GBK cannot hold come last, as
// load failures without a path, so that the user sees why they are missing from the choices.
// Nothing when `cancelled` says so before every file was asked.
std::optional<std::vector<ServiceEntry>> ListServices(ServiceContext& context, const Text& folder,
                                                      int lanes,
                                                      const std::function<bool()>& cancelled = {});

// The entries of only those service files of `folder` whose file names (extension included,
// ASCII letters in any case) are among `fileNames`, asked as ListServices asks: no other file
// of the folder is loaded. Nothing when `fileNames` is empty or one of them names no service
// file of the folder: the names are then no file names, and ListServices is the way.
std::optional<std::vector<ServiceEntry>> ListNamedServiceFiles(
    ServiceContext& context, const Text& folder, const std::vector<std::string>& fileNames,
    int lanes);

// The name a service goes by (UTF-8): its own, or its file name when it has none or failed to
// load.
Utf8Text ServiceName(const ServiceEntry& service);
// Its version (UTF-8); empty for a load failure.
Utf8Text ServiceVersion(const ServiceEntry& service);

}  // namespace brevix
