#pragma once

// What the three service plug-ins have in common when they talk to their service.
#include <optional>
#include <string_view>

#include "RequestFailure.h"
#include "Text.h"

namespace brevix {

// A GBK text as a form or query value: percent-encoded UTF-8, which every web service
// decodes, so "&", "=", spaces and Chinese characters arrive whole.
Text EncodeForService(std::string_view text);

// "?key=" + encoded key + "&url=" + encoded long address; empty ones stay empty.
Text KeyAndUrlQuery(std::string_view key, std::string_view longUrl);

// A service's UTF-8 reply as GBK text, up to its first zero byte.
Text ReplyText(std::string_view replyBytes);

// The status code of a reply header block ("HTTP/1.1 503 ..."); nothing when the
// block does not start with a status line (no reply came, or it was too long).
std::optional<int> ReplyStatus(std::string_view replyHeaders);

// The answer for a reply whose status is outside 2xx, such as "服务出错（HTTP 503）"
// (GBK): its body is no short address, whatever it looks like. Nothing for a
// 2xx reply and when there is no status to go by.
std::optional<Text> ServiceError(std::string_view replyHeaders);

// The answer when no reply came from `url`: "连接服务失败：HOST（REASON）" (GBK). Nothing when
// `failure` is kNone.
std::optional<Text> NoReplyMessage(std::string_view url, webkit::RequestFailure failure);

}  // namespace brevix
