#pragma once

// Regular expressions of description files on PCRE2, whose syntax matches the
// expressions such files are written with (named groups, look-behind).
#include <string>
#include <string_view>

#include "SxcuOutcome.h"

namespace brevix::sxcu {

// Group `group` (a number, a name, or empty for the whole match) of the first match
// of `pattern` in `subject`; empty when nothing matches or the group took no part.
// A pattern that does not compile, or an unknown group name, fails with a message.
// Matching is bounded, so a hostile reply cannot make it run away.
Outcome<std::string> RegexGroup(std::string_view subject, std::string_view pattern,
                                std::string_view group);

}  // namespace brevix::sxcu
