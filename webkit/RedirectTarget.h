#pragma once

// Where a redirect leads, read from its Location as a browser reads it: the value resolved
// against the address asked, with what no address may hold escaped and the asked address's
// fragment carried over where the Location names none.
#include <optional>
#include <string>
#include <string_view>

namespace brevix::webkit {

// `location` (the header's value as it came) made an address, resolved against `asked`.
// Nothing when it names no target (empty, or only blanks). A value libcurl cannot resolve
// comes back escaped but unresolved, for the caller to name.
std::optional<std::string> RedirectTarget(std::string_view asked, std::string_view location);

}  // namespace brevix::webkit
