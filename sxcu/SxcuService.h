#pragma once

// Services written as custom-uploader description files (".sxcu", a JSON
// document): what the plug-in list shows of one, and one shorten call through
// it. Built on WebRequest, the JSON object and the text routines.
//
// Paths and the listing's texts are GBK, as everywhere in the host; the long address and the
// outcome of a shorten call are UTF-8, as the user typed them and as the service answered.
// Nothing here throws.
#include <optional>
#include <string>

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
    Utf8Text text;           // the short address, or a message saying what went wrong
};

// Shortens `longUrlUtf8` (as typed: what GBK cannot hold is no less the user's character) through
// the service that the file at `path` describes; each {input} writes it in once, as its place
// in the request needs. `promptUtf8`
// (UTF-8, as the user typed it) answers the description's {prompt}; without it a prompt
// takes its DEFAULT, and one without a default fails the call before anything is sent
// ("描述文件需要输入：TITLE").
ShortenOutcome ShortenWithDescription(const Text& path, const Utf8Text& longUrlUtf8,
                                      const std::optional<std::string>& promptUtf8 = std::nullopt);

// What a description asks the user for, once per run (UTF-8).
struct PromptQuestion {
    std::string title;                         // "自定义名称" when its {prompt} names none
    std::optional<std::string> defaultAnswer;  // its DEFAULT, which may be empty
};

// The first {prompt} of the request that the description at `path` describes. Nothing when
// it asks for none, or cannot be read (its call then says why).
std::optional<PromptQuestion> DescriptionPromptQuestion(const Text& path);

}  // namespace brevix::sxcu
