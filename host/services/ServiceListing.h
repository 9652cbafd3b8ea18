#pragma once

// The services of a plug-in folder, as both front ends list them: one entry per service file,
// read up to a number at once, in the folder's order.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ServiceEntry.h"
#include "Text.h"

namespace brevix {

// One entry per service file of `folder` (GBK), in the order of PluginFiles, asking up to
// `lanes` files at once; a description of another kind of uploader is no service and is left
// out. Files whose names GBK cannot hold come last, as load failures without a path, so that
// the user sees why they are missing from the choices. Nothing when `cancelled` says so before
// every file was asked.
std::optional<std::vector<ServiceEntry>> ListServices(const Text& folder, int lanes,
                                                      const std::function<bool()>& cancelled = {});

// The name a service goes by (UTF-8): its own, or its file name when it has none or failed to
// load.
Utf8Text ServiceName(const ServiceEntry& service);
// Its version (UTF-8); empty for a load failure.
Utf8Text ServiceVersion(const ServiceEntry& service);

}  // namespace brevix
