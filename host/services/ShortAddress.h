#pragma once

// Whether a service's answer is a short address or something else (a message, an empty text).

#include <string_view>

namespace brevix {

// True when `text`, without the blanks and line breaks around it, is one http:// or https://
// address (scheme in any letter case) with a host, and nothing else: no blank, control
// character or second line inside.
bool IsOneWebAddress(std::string_view text);

}  // namespace brevix
