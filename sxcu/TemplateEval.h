#pragma once

// Filling in a parsed template: the long address, random picks and Base64 while the
// request is built; the reply's body, address, headers, JSON, XML and regular
// expression matches when the result is read.
#include <string>
#include <vector>

#include "ServiceReply.h"
#include "SxcuOutcome.h"
#include "TemplateSyntax.h"
#include "TextEscapes.h"

namespace brevix::sxcu {

struct TemplateContext {
    std::string input;                    // the long address, UTF-8
    Escape escape = Escape::Plain;        // how the address (and Base64) is written in
    const ServiceReply* reply = nullptr;  // none while the request is built
    std::string response;                 // what {response} stands for
    const std::vector<std::string>* regexList = nullptr;  // older files' RegexList
};

// The text, or the message naming the first call that cannot be filled in here
// ("不支持的描述语法：{prompt}") or that failed (a bad regular expression).
Outcome<std::string> FillTemplate(const Template& parts, const TemplateContext& context);

// ParseTemplate and FillTemplate in one.
Outcome<std::string> FillText(std::string_view text, Syntax syntax, const TemplateContext& context);

}  // namespace brevix::sxcu
