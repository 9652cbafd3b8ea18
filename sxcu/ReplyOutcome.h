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

// The address when `text` (trimmed) is one http or https address; bytes outside
// printable ASCII are percent-encoded. Nothing otherwise.
std::optional<std::string> AsShortAddress(std::string_view text);

// A short, one-line part of a reply body for a message.
std::string BodyExcerpt(std::string_view body);

}  // namespace brevix::sxcu
