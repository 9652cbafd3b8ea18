#pragma once

// The two template syntaxes of description files, parsed into literal text and
// function calls:
//  - from Version 14 on: {name} or {name:arg|arg}, calls nest inside arguments, and
//    "\" makes the next character literal ("\{", "\|", "\}", "\\");
//  - before: $name$ or $name:arg|arg$ without nesting, and $N$ / $N,G$ for
//    regular expression N of RegexList.
// A "{" or "$" that does not open a call (JSON braces, a lone dollar) is literal text.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "SxcuOutcome.h"

namespace brevix::sxcu {

struct TemplatePart;
using Template = std::vector<TemplatePart>;

struct TemplatePart {
    bool isCall = false;
    std::string text;            // literal text, or the call's name
    std::vector<Template> args;  // a call's arguments
    std::string shown;           // a call as messages name it: "{prompt}" or "$prompt$"
    std::string source;          // a call as written: "{json:data.url}"
};

enum class Syntax { Braces, Dollars };

// Nothing but the message for an unclosed or too deeply nested call.
Outcome<Template> ParseTemplate(std::string_view text, Syntax syntax);

// The first call, at any depth, whose name is not among `known` (lower case), as
// messages show it; empty when there is none.
std::string FirstUnknownCall(const Template& parts, std::initializer_list<std::string_view> known);

}  // namespace brevix::sxcu
