#pragma once

// Whether a web address is already a short one: it lies on a host that the services' short
// addresses kept in the history lie on. The clipboard key asks before it shortens, so that a
// second press while the first one's short address is on the clipboard does not shorten that.
#include <string_view>

namespace brevix {

// False when the history is not kept, cannot be read, or holds no short address on that host.
bool IsSeenShortAddress(std::string_view address);

}  // namespace brevix
