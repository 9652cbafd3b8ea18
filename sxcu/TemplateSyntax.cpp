#include "TemplateSyntax.h"

#include <algorithm>

#include "AsciiText.h"
#include "SxcuMessages.h"
#include "TextSearch.h"

namespace brevix::sxcu {
namespace {

constexpr int kMaxNesting = 16;

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Function names are a letter and then letters or digits ("base64").
bool IsNameChar(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9');
}

void AppendLiteral(Template& parts, std::string_view text) {
    if (parts.empty() || parts.back().isCall) {
        parts.push_back(TemplatePart{});
    }
    parts.back().text += text;
}

class BraceParser {
  public:
    explicit BraceParser(std::string_view text) : text_(text) {}

    Outcome<Template> Run() {
        Template parts;
        if (!Parse(parts, 0, false)) {
            return Outcome<Template>::Fail(error_);
        }
        return parts;
    }

  private:
    // Reads into `parts` until the end, or inside arguments until a "|" or "}"
    // (left unread). False on a syntax error.
    bool Parse(Template& parts, int depth, bool inArgs) {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\\') {
                AppendLiteral(parts, text_.substr(pos_ + 1 < text_.size() ? pos_ + 1 : pos_, 1));
                pos_ += 2;
                continue;
            }
            if (inArgs && (c == '|' || c == '}')) {
                return true;
            }
            if (c == '{' && OpensCall()) {
                if (!ParseCall(parts, depth)) {
                    return false;
                }
                continue;
            }
            AppendLiteral(parts, text_.substr(pos_, 1));
            ++pos_;
        }
        if (inArgs) {
            return Fail("缺少 }");
        }
        return true;
    }

    // "{" followed by a name and ":" or "}".
    bool OpensCall() const {
        size_t end = pos_ + 1;
        if (end >= text_.size() || !IsLetter(text_[end])) {
            return false;
        }
        while (end < text_.size() && IsNameChar(text_[end])) {
            ++end;
        }
        return end > pos_ + 1 && end < text_.size() && (text_[end] == ':' || text_[end] == '}');
    }

    bool ParseCall(Template& parts, int depth) {
        if (depth >= kMaxNesting) {
            return Fail("嵌套过深");
        }
        TemplatePart call;
        call.isCall = true;
        const size_t start = pos_;
        ++pos_;
        while (IsNameChar(text_[pos_])) {
            call.text += text_[pos_++];
        }
        call.shown = "{" + call.text + "}";
        if (text_[pos_] == ':') {
            ++pos_;
            for (;;) {
                call.args.emplace_back();
                if (!Parse(call.args.back(), depth + 1, true)) {
                    return false;
                }
                if (text_[pos_] == '}') {
                    break;
                }
                ++pos_;  // "|"
            }
        }
        ++pos_;  // "}"
        call.source = std::string(text_.substr(start, pos_ - start));
        parts.push_back(std::move(call));
        return true;
    }

    bool Fail(std::string_view what) {
        error_ = msg::WithDetail(msg::kBadSyntax, what);
        return false;
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::string error_;
};

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsRegexName(std::string_view name) {
    return EqualIgnoringAsciiCase(name, "regex");
}

// The inside of "$...$" as a call, or nothing when it is not one.
std::optional<TemplatePart> DollarCall(std::string_view inside) {
    TemplatePart call;
    call.isCall = true;
    const size_t comma = inside.find(',');
    if (AllDigits(inside.substr(0, comma)) &&
        (comma == std::string_view::npos || AllDigits(inside.substr(comma + 1)))) {
        // $N$ and $N,G$: regular expression N of RegexList, group G.
        call.text = "regex";
        call.shown = "$" + std::string(inside) + "$";
        call.source = call.shown;
        call.args.push_back(
            {TemplatePart{false, std::string(inside.substr(0, comma)), {}, {}, {}}});
        if (comma != std::string_view::npos) {
            call.args.push_back(
                {TemplatePart{false, std::string(inside.substr(comma + 1)), {}, {}, {}}});
        }
        return call;
    }
    size_t end = 0;
    while (end < inside.size() && IsNameChar(inside[end]) && (end > 0 || IsLetter(inside[end]))) {
        ++end;
    }
    if (end == 0 || (end < inside.size() && inside[end] != ':')) {
        return std::nullopt;
    }
    call.text = std::string(inside.substr(0, end));
    call.shown = "$" + call.text + "$";
    call.source = "$" + std::string(inside) + "$";
    if (end < inside.size()) {
        std::string_view rest = inside.substr(end + 1);
        for (;;) {
            const size_t bar = rest.find('|');
            Template arg;
            AppendLiteral(arg, rest.substr(0, bar));
            call.args.push_back(std::move(arg));
            if (bar == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(bar + 1);
        }
    }
    // $regex:N,G$ is the long form of $N,G$: entry N of RegexList, group G.
    if (call.args.size() == 1 && IsRegexName(call.text)) {
        const std::string arg = call.args[0].empty() ? std::string() : call.args[0][0].text;
        const size_t argComma = arg.find(',');
        if (argComma != std::string::npos && AllDigits(std::string_view(arg).substr(0, argComma))) {
            call.args = {{TemplatePart{false, arg.substr(0, argComma), {}, {}, {}}},
                         {TemplatePart{false, arg.substr(argComma + 1), {}, {}, {}}}};
        }
    }
    return call;
}

Template ParseDollars(std::string_view text) {
    Template parts;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find('$', pos);
        const size_t close = open == std::string_view::npos ? open : text.find('$', open + 1);
        if (close == std::string_view::npos) {
            AppendLiteral(parts, text.substr(pos));
            break;
        }
        AppendLiteral(parts, text.substr(pos, open - pos));
        if (std::optional<TemplatePart> call =
                DollarCall(text.substr(open + 1, close - open - 1))) {
            parts.push_back(std::move(*call));
            pos = close + 1;
        } else {
            AppendLiteral(parts, "$");  // the closing "$" may open the next call
            pos = open + 1;
        }
    }
    return parts;
}

}  // namespace

Outcome<Template> ParseTemplate(std::string_view text, Syntax syntax) {
    if (syntax == Syntax::Dollars) {
        return ParseDollars(text);
    }
    return BraceParser(text).Run();
}

std::string FirstUnknownCall(const Template& parts, std::initializer_list<std::string_view> known) {
    for (const TemplatePart& part : parts) {
        if (!part.isCall) {
            continue;
        }
        std::string name = part.text;
        for (char& c : name) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            return part.shown;
        }
        for (const Template& arg : part.args) {
            std::string inner = FirstUnknownCall(arg, known);
            if (!inner.empty()) {
                return inner;
            }
        }
    }
    return {};
}

}  // namespace brevix::sxcu
