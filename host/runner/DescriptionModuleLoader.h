#pragma once

// The runner's side of the description module (DescriptionModule.h): found beside the runner
// and loaded on the first call that needs it, then kept while the runner lives.
#include <string>
#include <string_view>

namespace brevix {

// The encoded answer of the module to the encoded request `request`. When the module cannot be
// loaded, an answer with error NotLoadable that says why.
std::string ServeInDescriptionModule(std::string_view request);

// Loads the module and readies what its first call needs (a runner started ahead of that call
// does it while it waits). Nothing when the module cannot be loaded: the call says why.
void WarmUpDescriptionModule();

}  // namespace brevix
