#include "TemplateEval.h"

#include <algorithm>
#include <random>

#include "DescriptionPrompt.h"
#include "JsonPath.h"
#include "RegexMatch.h"
#include "SxcuMessages.h"
#include "XmlPath.h"

namespace brevix::sxcu {
namespace {

using Filled = Outcome<std::string>;

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// A JSON value as the result text: strings without quotes, numbers in their short
// form, objects and arrays as compact JSON, null as nothing.
std::string JsonText(const Json& value) {
    return value.is_object() || value.is_array() ? StringifyJson(value) : ScalarText(value);
}

// "$.data.url" and "$[0]" as written by some files mean "data.url" and "[0]".
std::string_view WithoutRootMark(std::string_view path) {
    if (!path.empty() && path[0] == '$') {
        path.remove_prefix(1);
        if (!path.empty() && path[0] == '.') {
            path.remove_prefix(1);
        }
    }
    return path;
}

std::string JsonLookup(const ServiceReply& reply, std::string_view path) {
    const Json* root = reply.BodyJson();
    const std::optional<JsonPath> parsed = JsonPath::Parse(WithoutRootMark(path));
    if (root == nullptr || !parsed) {
        return {};
    }
    const Json* found = parsed->Find(*root);
    return found == nullptr ? std::string() : JsonText(*found);
}

size_t RandomIndex(size_t count) {
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<size_t>(0, count - 1)(generator);
}

class Filler {
  public:
    explicit Filler(const TemplateContext& context)
        : context_(context), budget_(context.budget != nullptr ? *context.budget : ownBudget_) {}

    Filled Fill(const Template& parts, Escape escape) {
        std::string out;
        for (const TemplatePart& part : parts) {
            if (!part.isCall) {
                if (!Spend(part.text.size())) {
                    return TooComplex();
                }
                out += part.text;
                continue;
            }
            Filled value = Call(part, escape);
            if (!value.ok()) {
                return value;
            }
            if (!Spend(value.value().size())) {
                return TooComplex();
            }
            out += value.value();
        }
        return out;
    }

  private:
    bool Spend(size_t bytes) {
        budget_.bytes += bytes;
        return budget_.bytes <= kMaxEvaluatedBytes;
    }

    static Filled TooComplex() { return Filled::Fail(std::string(msg::kTooComplex)); }

    // Argument `i` filled in as plain text; empty when missing.
    Filled Arg(const TemplatePart& call, size_t i) {
        return i < call.args.size() ? Fill(call.args[i], Escape::Plain) : std::string();
    }

    // All arguments with their "|" put back: Base64 takes the text as a whole.
    Filled JoinedArgs(const TemplatePart& call) {
        std::string out;
        for (size_t i = 0; i < call.args.size(); ++i) {
            Filled arg = Arg(call, i);
            if (!arg.ok()) {
                return arg;
            }
            out += (i > 0 ? "|" : "") + arg.value();
        }
        return out;
    }

    Filled Unsupported(const TemplatePart& call) {
        return Filled::Fail(msg::WithDetail(msg::kUnsupportedSyntax, call.shown));
    }

    // The answer given for the run, else the call's DEFAULT, written in as the address is.
    Filled Prompt(const TemplatePart& call, Escape escape) {
        if (context_.promptAnswer) {
            return EscapeFor(*context_.promptAnswer, escape);
        }
        if (call.args.size() < 2) {
            return Filled::Fail(msg::WithDetail(msg::kNeedsInput, PromptOfCall(call).title));
        }
        Filled fallback = Arg(call, 1);
        return fallback.ok() ? EscapeFor(fallback.value(), escape) : fallback;
    }

    Filled Call(const TemplatePart& call, Escape escape) {
        const std::string name = Lower(call.text);
        if (name == "input") {
            return EscapeFor(context_.input, escape);
        }
        if (name == "prompt") {
            return Prompt(call, escape);
        }
        if (name == "random") {
            if (call.args.empty()) {
                return Unsupported(call);
            }
            return Fill(call.args[RandomIndex(call.args.size())], escape);
        }
        if (name == "base64") {
            Filled text = JoinedArgs(call);
            return text.ok() ? EscapeFor(Base64Encoded(text.value()), escape) : text;
        }
        if (context_.reply == nullptr) {
            return Unsupported(call);  // reply values mean nothing in a request
        }
        if (name != "response" && name != "responseurl" && name != "header" && name != "json" &&
            name != "xml" && name != "regex") {
            return Unsupported(call);
        }
        // The arguments first: the lookup is known by its name and their values.
        std::string key = name;
        std::vector<std::string> args;
        for (size_t i = 0; i < call.args.size(); ++i) {
            Filled arg = Arg(call, i);
            if (!arg.ok()) {
                return arg;
            }
            key += '\x1F' + arg.value();
            args.push_back(std::move(arg.value()));
        }
        args.resize(std::max<size_t>(args.size(), 2));
        Filled value = Lookup(call, name, key, args);
        if (value.ok() && value.value().empty() && context_.strict && name != "responseurl") {
            if (context_.missing != nullptr) {
                *context_.missing = call.source;
            }
            return Filled::Fail(msg::NothingFound(call.source));
        }
        return value;
    }

    // A reply value, from memory when the same lookup was made before.
    Filled Lookup(const TemplatePart& call, const std::string& name, const std::string& key,
                  const std::vector<std::string>& args) {
        if (const auto found = budget_.answered.find(key); found != budget_.answered.end()) {
            return found->second;
        }
        if (++budget_.lookups > kMaxLookups) {
            return TooComplex();
        }
        Filled value = FreshLookup(call, name, args);
        if (value.ok()) {
            budget_.answered.emplace(key, value.value());
        }
        return value;
    }

    // `args`: the call's arguments filled in, at least two.
    Filled FreshLookup(const TemplatePart& call, const std::string& name,
                       const std::vector<std::string>& args) {
        const ServiceReply& reply = *context_.reply;
        if (name == "response") {
            return context_.response;
        }
        if (name == "responseurl") {
            return reply.finalUrl;
        }
        if (name == "header") {
            return reply.Header(args[0]);
        }
        if (name == "json") {
            return JsonLookup(reply, args[0]);
        }
        if (name == "xml") {
            const XmlDocument* document = reply.BodyXml();
            if (document == nullptr) {
                return std::string();
            }
            const XmlPathOutcome value = XmlPathValue(*document, args[0], budget_.xmlVisitsLeft);
            return value.ok() ? Filled(value.value().value_or(std::string()))
                              : Filled::Fail(value.error());
        }
        return Regex(call, args[0], args[1]);
    }

    Filled Regex(const TemplatePart& call, std::string pattern, const std::string& group) {
        if (call.shown.front() == '$') {
            // Older files name an entry of RegexList, counting from 1.
            const size_t index = std::strtoul(pattern.c_str(), nullptr, 10);
            const auto* list = context_.regexList;
            if (list == nullptr || index == 0 || index > list->size()) {
                return Filled::Fail(msg::WithDetail(msg::kBadSyntax, call.shown));
            }
            pattern = (*list)[index - 1];
        }
        return RegexGroup(context_.response, pattern, group, budget_.regexStepsLeft);
    }

    const TemplateContext& context_;
    EvaluationBudget ownBudget_;
    EvaluationBudget& budget_;
};

}  // namespace

Outcome<std::string> FillTemplate(const Template& parts, const TemplateContext& context) {
    return Filler(context).Fill(parts, context.escape);
}

Outcome<std::string> FillText(std::string_view text, Syntax syntax,
                              const TemplateContext& context) {
    Outcome<Template> parts = ParseTemplate(text, syntax);
    if (!parts.ok()) {
        return Outcome<std::string>::Fail(parts.error());
    }
    return FillTemplate(parts.value(), context);
}

}  // namespace brevix::sxcu
