#pragma once

// The forms a value takes where it is written into a request: inside an address, a
// JSON string, XML text; and Base64. All work on UTF-8 bytes.
#include <string>
#include <string_view>

namespace brevix::sxcu {

enum class Escape {
    Plain,  // as it is (form fields, headers, the result)
    Url,    // percent-encoded: the request address and query values
    Json,   // the inside of a JSON string
    Xml,    // XML character data or an attribute value
};

std::string EscapeFor(std::string_view text, Escape escape);

// Every byte but ASCII letters, digits, "-" and "." as "%XX".
std::string PercentEncoded(std::string_view text);

// Standard Base64 with padding.
std::string Base64Encoded(std::string_view bytes);

// Spaces, control bytes and bytes of 0x80 or more of an address as "%XX"; the rest
// (reserved characters and existing escapes) stays as written.
std::string EncodeUnsafeAddressBytes(std::string_view address);

// EncodeUnsafeAddressBytes, and a "/" behind a host that has no path, so that a query
// right behind the host ("http://h?x=1") stays part of the request.
std::string NormalizedAddress(std::string_view address);

}  // namespace brevix::sxcu
