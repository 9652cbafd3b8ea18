#pragma once

// Reading a custom-uploader description file (".sxcu", a JSON document) into the
// fields the engine uses. Texts stay UTF-8, as in the file.
#include <string>
#include <vector>

#include "SxcuOutcome.h"
#include "Text.h"

namespace brevix::sxcu {

struct NamedValue {
    std::string name;
    std::string value;
};

struct Description {
    std::string name;
    std::string version;       // as written; empty when missing
    bool braceSyntax = false;  // Version 14 or later: {input}; before: $input$
    std::vector<std::string> destinationTypes;
    std::string method = "POST";  // upper case; "RequestType" in older files
    std::string requestUrl;
    std::vector<NamedValue> parameters;
    std::vector<NamedValue> headers;
    std::string body;  // "None", "FormURLEncoded", ...; empty when missing
    std::vector<NamedValue> arguments;
    std::string data;
    std::string url;  // the result; empty: the whole reply body
    std::string errorMessage;
    std::vector<std::string> regexList;  // older files: what $regex:N|G$ refers to
    std::string responseType;            // older files: what $response$ stands for
    // "MaxConnections": requests to the service's host at once, when it allows fewer than
    // the usual limit (a member of Brevix's own, which other programs ignore); 0 when missing
    // or not a positive whole number.
    int maxConnections = 0;

    bool IsUrlShortener() const;
};

// The description at `path` (GBK). The failure message says whether the file could
// not be read, is not JSON or lacks RequestURL.
Outcome<Description> ReadDescription(const Text& path);

// The same from the file's bytes (a UTF-8 byte-order mark is allowed).
Outcome<Description> ParseDescription(std::string_view bytes);

}  // namespace brevix::sxcu
