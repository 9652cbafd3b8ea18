#pragma once

// Services written as custom-uploader description files (".sxcu", a JSON
// document): what the plug-in list shows of one, and one shorten call through
// it. Built on WebRequest, the JSON object and the text routines.
//
// Paths and texts are GBK, as everywhere in the host. Nothing here throws.
#include "Text.h"

namespace brevix::sxcu {

enum class DescriptionKind {
    Shortener,     // valid, and DestinationType names "URLShortener"
    NotShortener,  // valid, but describes an uploader of another kind: not listed
    Invalid,       // unreadable, not JSON, or without RequestURL: listed as a failed plug-in
};

struct DescriptionScan {
    DescriptionKind kind = DescriptionKind::Invalid;
    Text name;     // "Name", or the host of "RequestURL" when that is empty
    Text version;  // "Version", empty when missing
};

// Reads the description file at `path` for the plug-in list.
DescriptionScan ScanDescription(const Text& path);

struct ShortenOutcome {
    bool shortened = false;  // true only when `text` is the short address
    Text text;               // the short address, or a message saying what went wrong
};

// Shortens `longUrl` through the service that the file at `path` describes.
ShortenOutcome ShortenWithDescription(const Text& path, const Text& longUrl);

}  // namespace brevix::sxcu
