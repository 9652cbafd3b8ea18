#pragma once

// Building the request header block from the caller's lines and turning it
// into the header list that libcurl sends.
#include <cstdint>
#include <string_view>

#include "CurlHandles.h"
#include "Text.h"

namespace brevix::webkit {

// The agent named by a "User-Agent:" line of `headers` (any letter case), or
// the default agent when there is no such line.
Text UserAgentFrom(const Text& headers);

// Appends the default lines that `headers` lacks: Accept, Referer (the
// address), Accept-Language and, for POST, Content-Type.
void AddDefaultHeaderLines(Text& headers, const Text& url, int32_t method);

// Appends the Cookie line for a non-empty cookie text; a text that already
// holds "Cookie:" is appended as it stands.
void AddCookieLine(Text& headers, const Text& cookies);

// libcurl's list for the block: each line that holds a colon, as written. On
// top, libcurl's own Accept, Expect, Content-Type and Proxy-Connection lines are
// switched off, so
// the request carries the block's lines and only what HTTP itself needs.
// Without `keepCredentials`, Cookie and Authorization lines are left out.
CurlHeaderList ToCurlHeaderList(std::string_view headers, bool keepCredentials = true);

}  // namespace brevix::webkit
