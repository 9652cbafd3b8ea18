#pragma once

// The plug-in side of UrlAPI, written once for all plug-ins. The sdk defines the exported
// UrlAPI (argument copies, mode dispatch, held result); a plug-in defines only the two
// functions below and is built with brevix_add_plugin().
#include <cstdint>

#include "Text.h"
#include "UrlApi.h"

namespace brevix::plugin {

// Supplied by each plug-in.
// The plug-in's fixed info text (seven lines, see FormatInfoText). It must stay valid for
// the library's lifetime; it is returned as it is and never freed.
const char* InfoText();
// Shortens `longUrl`. `deployFlag` is the host's flag as passed; `configPath` and `longUrl`
// are copies of the host's texts (a null pointer arrives as an empty text). Whatever comes
// back is the call's answer; an empty text goes out as a null pointer.
Text ShortenUrl(int32_t deployFlag, const Text& configPath, const Text& longUrl);

// What a plug-in reports about itself. Values are written into the JSON text unescaped, so
// they must not hold a double quote or a backslash.
struct InfoFields {
    const char* api;
    const char* version;
    const char* date;
    const char* author;
    bool deploy;
};

// The info text of every plug-in: "{", the five members in a fixed order, "}", lines joined
// by CR LF and no CR LF after the last one. Keep the result in a static and return its
// c_str() from InfoText().
Text FormatInfoText(const InfoFields& fields);

}  // namespace brevix::plugin
