#pragma once

// Filling in a parsed template: the long address, the prompt's answer, random picks and
// Base64 while the request is built; the reply's body, address, headers, JSON, XML and regular
// expression matches when the result is read.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RegexMatch.h"
#include "ServiceReply.h"
#include "SxcuOutcome.h"
#include "TemplateSyntax.h"
#include "TextEscapes.h"
#include "XmlPath.h"

namespace brevix::sxcu {

// Bounds on one description call, far above any real use, so that no description can make
// the engine run away: the bytes written into all its texts together, the reply lookups
// ({response}, {header}, {json}, {xml}, {regex}) it makes, the steps its regular
// expressions take together (kMaxRegexSteps) and the elements its XML paths look at
// (kMaxXmlVisits). Past any, the call fails with "描述文件过于复杂". A lookup made again with the
// same arguments is answered from memory.
inline constexpr size_t kMaxEvaluatedBytes = size_t{32} << 20;
inline constexpr int kMaxLookups = 256;

struct EvaluationBudget {
    size_t bytes = 0;
    int lookups = 0;
    uint64_t regexStepsLeft = kMaxRegexSteps;                  // shared by all {regex} lookups
    size_t xmlVisitsLeft = kMaxXmlVisits;                      // shared by all {xml} lookups
    std::map<std::string, std::string, std::less<>> answered;  // lookup key -> value
};

struct TemplateContext {
    std::string input;  // the long address, UTF-8
    // What {prompt} stands for, UTF-8; nothing: its DEFAULT, and without one the text fails
    // with "描述文件需要输入：TITLE".
    std::optional<std::string> promptAnswer;
    Escape escape = Escape::Plain;        // how the address (and Base64) is written in
    const ServiceReply* reply = nullptr;  // none while the request is built
    std::string response;                 // what {response} stands for
    const std::vector<std::string>* regexList = nullptr;  // older files' RegexList
    // Shared by every text of one call; a text filled without one gets its own.
    EvaluationBudget* budget = nullptr;
    // The result itself: a reply lookup that finds nothing (or an empty {response}) fails the
    // text, and `missing` receives the call as written, rather than leaving a gap.
    bool strict = false;
    std::string* missing = nullptr;
};

// The text, or the message naming the first call that cannot be filled in here
// ("不支持的描述语法：{prompt}") or that failed (a bad regular expression).
Outcome<std::string> FillTemplate(const Template& parts, const TemplateContext& context);

// ParseTemplate and FillTemplate in one.
Outcome<std::string> FillText(std::string_view text, Syntax syntax, const TemplateContext& context);

}  // namespace brevix::sxcu
