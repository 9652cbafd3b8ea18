#pragma once

// What a line of the user's may send to a service, judged before anything leaves the machine
// and alike in every front end: a text that cannot be an address (a file name is left to the
// caller) is refused here, and a line of chat with one web address in it gives that address.

#include <optional>
#include <string_view>

#include "Text.h"

namespace brevix {

// The result of a line refused here.
inline constexpr std::string_view kInvalidAddress = "网址无效";

enum class LineUse {
    kAsGiven,    // the line goes to the service as it is (an empty line too)
    kExtracted,  // other words stood around one web address: only that address goes
    kRefused,    // no address: nothing of it goes anywhere
};

struct LineAddress {
    LineUse use = LineUse::kAsGiven;
    Utf8Text address;  // what the service is given; the line itself when refused
};

// The one http(s) address that `text` holds (the whole text, or a word among others in a line
// pasted from a chat); nothing when it holds none, or more than one.
std::optional<std::string_view> OneWebAddressIn(std::string_view text);

// Whether `text` (its ends trimmed) may be an address a service takes: no blank or control
// character inside and a host part. "example.com/x" may; "a b", "/tmp/x" and "http://" may not.
bool MayBeAddress(std::string_view text);

// How the line is used: a web address or a text that may be one as it is; else the one web
// address among its words; else refused. An empty line is used as it is.
LineAddress AddressOfLine(std::string_view line);

}  // namespace brevix
