#pragma once

// What a reply means: the short address, when the reply is a success whose result
// template gives exactly one http(s) address; otherwise a message in the service's
// own words where it gives them.
#include <string>

#include "DescriptionFile.h"
#include "ReplyFetch.h"

namespace brevix::sxcu {

struct ReplyReading {
    bool shortened = false;
    std::string text;  // UTF-8: the short address, or the message
};

// Checked before anything is sent: the message for a result or error template that
// does not parse or uses a function the reply cannot fill in ({prompt}); empty when
// both are fine.
std::string ResultTemplateProblem(const Description& description);

ReplyReading ReadReply(const Description& description, const FetchResult& fetched,
                       const std::string& requestUrl, const std::string& inputUtf8);

// The address when `text` passes the short-address rule (webkit::ShortUrlIn); bytes of
// 0x80 and above are percent-encoded. Nothing otherwise.
std::optional<std::string> AsShortAddress(std::string_view text);

// A short, one-line part of a reply body for a message, markup left out.
std::string BodyExcerpt(std::string_view body);

// The start of a reply as it came, for a message: its first line, cut short ("…" when more
// follows); "回复为空" for an empty reply.
std::string ReplyStart(std::string_view body);

}  // namespace brevix::sxcu
