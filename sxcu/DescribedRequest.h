#pragma once

// The HTTP request a description asks for, with the long address filled in: in the
// address and query percent-encoded, in JSON data JSON-escaped, in XML data
// XML-escaped, in form fields as it is (the form encoding escapes it).
#include <cstdint>
#include <optional>
#include <string>

#include "DescriptionFile.h"
#include "SxcuOutcome.h"

namespace brevix::sxcu {

struct HttpRequest {
    std::string url;
    int32_t method = 0;   // a WebRequest method index
    std::string headers;  // header lines joined by CR LF
    std::string body;
    int hostConnectionLimit = 0;  // requests to the host at once; 0: WebRequest's usual
};

// The request, or the message saying why none can be sent (an unsupported method,
// body or function, an unfilled placeholder, data that is not JSON, a bad header, a prompt
// without answer or default). `promptUtf8` answers every {prompt}; a parameter, argument or
// header that is one prompt alone is left out when its answer is empty.
Outcome<HttpRequest> BuildRequest(const Description& description, const std::string& inputUtf8,
                                  const std::optional<std::string>& promptUtf8 = std::nullopt);

// The first placeholder of a template file still in `text` ("YOUR-API-KEY", "YOUR_TOKEN",
// "YOUR KEY HERE", "[API KEY]", "your-shlink.server", a whole "Your signature"...); empty
// when there is none.
std::string PlaceholderIn(std::string_view text);

}  // namespace brevix::sxcu
