#pragma once

// Whether two addresses name the same resource, as a redirect and the address it should lead
// to are compared: through libcurl's URL parser, with only the differences that never change
// where an address leads made equal.
#include <optional>
#include <string>
#include <string_view>

namespace brevix::webkit {

// `address` written one way: scheme and host in lower case, a default port left out, an empty
// path written "/", every percent-escape in capitals, blanks and bytes of 0x80 and above
// escaped.
// Nothing when libcurl cannot read it as an absolute address.
std::optional<std::string> ComparableAddress(std::string_view address);

// The two addresses are one once written that way; two texts libcurl cannot read are one only
// when they are the same bytes.
bool SameAddress(std::string_view a, std::string_view b);

// Whether `address` is an absolute http:// or https:// address, any letter case.
bool IsWebAddress(std::string_view address);

}  // namespace brevix::webkit
