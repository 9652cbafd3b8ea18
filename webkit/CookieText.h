#pragma once

// Cookie pairs ("name=value") taken from reply headers and merged into the
// cookie text a caller keeps between requests ("a=1; b=2").
#include <cstdint>
#include <string>
#include <string_view>

#include "Text.h"

namespace brevix {

// The pairs of the reply's "Set-Cookie: " lines (exact case), attributes
// dropped, joined by "; ".
Text CookiesFromReply(std::string_view replyHeaders);

// The text in front of the first "=", trimmed; the whole pair trimmed without one.
Text CookieName(std::string_view pair);

// True when some pair carries exactly this name.
bool HasCookieNamed(const TextList& pairs, std::string_view name);

// 1-based index of the first item equal to `text`; -1 when there is none.
int32_t IndexOfText(const TextList& list, std::string_view text);

// The items of `text` split at `separator`, each kept once (the first wins),
// joined by `separator`.
Text JoinUnique(std::string_view text, std::string_view separator);

// Merges the reply's pairs into the kept cookie text: the reply's pairs first,
// then the old pairs the reply does not name; a pair ending in "=deleted" drops
// out with every older pair of its name. Both arguments receive their texts
// with all blanks removed; `cookies` then receives the result, which is returned.
Text MergeCookies(std::string& cookies, std::string& replyCookies);

}  // namespace brevix
