#pragma once

// What the three service plug-ins have in common when they talk to their service.
#include <string_view>

#include "Text.h"

namespace brevix {

// A GBK text as a form or query value: percent-encoded UTF-8, which every web service
// decodes, so "&", "=", spaces and Chinese characters arrive whole.
Text EncodeForService(std::string_view text);

// "?key=" + encoded key + "&url=" + encoded long address; empty ones stay empty.
Text KeyAndUrlQuery(std::string_view key, std::string_view longUrl);

// A service's UTF-8 reply as GBK text, up to its first zero byte.
Text ReplyText(std::string_view replyBytes);

}  // namespace brevix
