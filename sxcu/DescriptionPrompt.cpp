/*
 * Finds the question a description puts to the user and recognises prompt calls in parsed
 * templates. PromptAskedBy parses the request's texts in turn, and FirstPromptIn searches each one
 * in depth until PromptOfCall can turn a call into a title and a default. Nothing is remembered,
 * so each call parses the texts again.
 */
#include "DescriptionPrompt.h"

#include "AsciiText.h"
#include "SxcuMessages.h"

namespace brevix::sxcu {
namespace {

// The literal text of an argument; a call inside it counts as written.
std::string LiteralText(const Template& arg) {
    std::string text;
    for (const TemplatePart& part : arg) {
        text += part.isCall ? part.source : part.text;
    }
    return text;
}

// Depth first, left to right. A prompt is returned before its own arguments are searched, so with
// one prompt inside another the outer one is asked.
std::optional<PromptQuestion> FirstPromptIn(const Template& parts) {
    for (const TemplatePart& part : parts) {
        if (!part.isCall) {
            continue;
        }
        if (IsPromptCall(part)) {
            return PromptOfCall(part);
        }
        for (const Template& arg : part.args) {
            if (std::optional<PromptQuestion> inner = FirstPromptIn(arg)) {
                return inner;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

bool IsPromptCall(const TemplatePart& part) {
    return part.isCall && EqualIgnoringAsciiCase(part.text, "prompt");
}

// A missing title and an empty one both get the default title. Arguments after the second are
// ignored.
PromptQuestion PromptOfCall(const TemplatePart& call) {
    PromptQuestion ask;
    ask.title = call.args.empty() ? std::string() : LiteralText(call.args[0]);
    if (ask.title.empty()) {
        ask.title = msg::kDefaultPromptTitle;
    }
    if (call.args.size() > 1) {
        ask.defaultAnswer = LiteralText(call.args[1]);
    }
    return ask;
}

std::optional<PromptQuestion> PromptAskedBy(const Description& d) {
    const Syntax syntax = d.braceSyntax ? Syntax::Braces : Syntax::Dollars;
    // The pointers refer into `d`, which outlives them. Their order decides which prompt is asked
    // when there are several, with each pair's name ahead of its value.
    std::vector<const std::string*> texts = {&d.requestUrl};
    for (const auto* list : {&d.parameters, &d.arguments, &d.headers}) {
        for (const NamedValue& pair : *list) {
            texts.push_back(&pair.name);
            texts.push_back(&pair.value);
        }
    }
    texts.push_back(&d.data);
    for (const std::string* text : texts) {
        const Outcome<Template> parts = ParseTemplate(*text, syntax);
        if (!parts.ok()) {
            continue;  // the call itself names the syntax error
        }
        if (std::optional<PromptQuestion> ask = FirstPromptIn(parts.value())) {
            return ask;
        }
    }
    return std::nullopt;
}

// Text that does not parse is not a whole prompt.
bool IsWholePrompt(std::string_view text, Syntax syntax) {
    const Outcome<Template> parts = ParseTemplate(text, syntax);
    if (!parts.ok()) {
        return false;
    }
    // The older syntax keeps an empty literal in front of a call that opens the text.
    int prompts = 0;
    for (const TemplatePart& part : parts.value()) {
        if (IsPromptCall(part)) {
            ++prompts;
        } else if (part.isCall || !part.text.empty()) {
            return false;
        }
    }
    // Two prompts side by side give 2 and an empty text gives 0, so neither counts.
    return prompts == 1;
}

}  // namespace brevix::sxcu
