#pragma once

// Sending a described request with WebRequest and following its redirects here, so
// that the address that finally answered is known ({responseurl}) and the
// description's own header lines (which may carry a key) never go to another server.
#include "DescribedRequest.h"
#include "RequestFailure.h"
#include "ServiceReply.h"

namespace brevix::sxcu {

// The final reply; `received` is false when no reply came (or redirects went on
// past 20 hops, which `tooManyRedirects` tells).
struct FetchResult {
    ServiceReply reply;
    bool tooManyRedirects = false;
    // Why no reply came, when none did.
    webkit::RequestFailure failure = webkit::RequestFailure::kNone;
};

FetchResult FetchReply(const HttpRequest& request);

// `location` (absolute, scheme-relative, host-relative or relative) against `base`.
std::string ResolveLocation(const std::string& base, const std::string& location);

}  // namespace brevix::sxcu
