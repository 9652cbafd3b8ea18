#pragma once

// Regular expressions of description files on PCRE2, whose syntax matches the
// expressions such files are written with (named groups, look-behind).
#include <cstdint>
#include <string>
#include <string_view>

#include "SxcuOutcome.h"

namespace brevix::sxcu {

// The steps (pattern items tried) that all regular expressions of one description call may
// take together, far above what real patterns on real replies take. PCRE2's own match limit
// counts afresh at every place a search starts, so a pattern that backtracks a few thousand
// times at each place of a long reply would run for minutes under it alone.
inline constexpr uint64_t kMaxRegexSteps = 10'000'000;

// Group `group` (a number, a name, or empty for the whole match) of the first match
// of `pattern` in `subject`; empty when nothing matches or the group took no part.
// A pattern that does not compile, or an unknown group name, fails with a message.
// Matching is bounded in time and memory: past its limits, or once `stepsLeft` (which it
// lowers by the steps taken) runs out, it fails with "描述文件过于复杂".
Outcome<std::string> RegexGroup(std::string_view subject, std::string_view pattern,
                                std::string_view group, uint64_t& stepsLeft);

}  // namespace brevix::sxcu
