#pragma once

// The gist, in the window's words, of a service's answer that says something common: the
// address is invalid, too many requests, the service is under maintenance. Services say these
// in their own English; the row shows the gist and keeps their words beside it.
#include <optional>
#include <string_view>

#include "Text.h"

namespace brevix {

struct ServiceGist {
    Utf8Text gist;  // "服务认为网址无效"
    Utf8Text said;  // the service's own words, as the failure gave them
};

// The gist of a failure's text (UTF-8), when a few well-known phrases, in any letter case,
// name it; nothing for any other text. Only ever asked about a failure: a short address is
// never read for phrases.
std::optional<ServiceGist> GistOfFailure(std::string_view failure);

// "GIST（SAID）": both on one line, for a reader without a tooltip.
Utf8Text GistWithWords(const ServiceGist& gist);

}  // namespace brevix
