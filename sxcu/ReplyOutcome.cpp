#include "ReplyOutcome.h"

#include "SxcuMessages.h"
#include "TemplateEval.h"
#include "TextEscapes.h"
#include "TextSearch.h"
#include "UrlParts.h"

namespace brevix::sxcu {
namespace {

constexpr size_t kExcerptChars = 100;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// What {response} stands for: the body, or in older files what ResponseType names.
std::string ResponseText(const Description& d, const ServiceReply& reply) {
    if (!d.braceSyntax) {
        if (d.responseType == "RedirectionURL") {
            return reply.finalUrl;
        }
        if (d.responseType == "LocationHeader") {
            return reply.Header("Location");
        }
        if (d.responseType == "Headers") {
            return reply.headerBlock;
        }
    }
    return reply.body;
}

class Reader {
  public:
    Reader(const Description& d, const ServiceReply& reply, const std::string& input)
        : d_(d), syntax_(d.braceSyntax ? Syntax::Braces : Syntax::Dollars) {
        context_.input = input;
        context_.reply = &reply;
        context_.response = ResponseText(d, reply);
        context_.regexList = &d.regexList;
    }

    Outcome<std::string> Result() {
        if (Trim(d_.url).empty()) {
            return context_.response;
        }
        return FillText(d_.url, syntax_, context_);
    }

    // The service's words: ErrorMessage filled in, else a part of the body.
    std::string ServiceWords() {
        if (!Trim(d_.errorMessage).empty()) {
            Outcome<std::string> words = FillText(d_.errorMessage, syntax_, context_);
            if (words.ok() && !Trim(words.value()).empty()) {
                return BodyExcerpt(words.value());
            }
        }
        return BodyExcerpt(context_.reply->body);
    }

  private:
    const Description& d_;
    Syntax syntax_;
    TemplateContext context_;
};

// The end of the UTF-8 character that starts at or before `pos`.
size_t CharBoundary(std::string_view text, size_t pos) {
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) {
        ++pos;
    }
    return pos;
}

}  // namespace

std::optional<std::string> AsShortAddress(std::string_view text) {
    text = Trim(text);
    const bool secure = FindText(text, "https://", 1, true) == 1;
    if (!secure && FindText(text, "http://", 1, true) != 1) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(secure ? 8 : 7);
    if (rest.empty() || rest.find_first_of("/?#") == 0) {
        return std::nullopt;  // no host
    }
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return std::nullopt;  // blanks or control bytes: not one address
        }
    }
    return EncodeUnsafeAddressBytes(text);
}

std::string BodyExcerpt(std::string_view body) {
    std::string flat;
    bool inTag = false;
    const bool markup = !Trim(body).empty() && Trim(body).front() == '<';
    for (char c : body) {
        if (markup && c == '<') {
            inTag = true;
        } else if (markup && c == '>') {
            inTag = false;
            c = ' ';
        }
        if (inTag) {
            continue;
        }
        const bool blank = IsBlank(c) || static_cast<unsigned char>(c) < 0x20;
        if (blank) {
            if (!flat.empty() && flat.back() != ' ') {
                flat += ' ';
            }
        } else {
            flat += c;
        }
    }
    std::string_view text = Trim(flat);
    size_t cut = 0;
    size_t chars = 0;
    while (cut < text.size() && chars < kExcerptChars) {
        cut = CharBoundary(text, cut + 1);
        ++chars;
    }
    return std::string(text.substr(0, cut)) + (cut < text.size() ? "…" : "");
}

std::string ResultTemplateProblem(const Description& d) {
    const Syntax syntax = d.braceSyntax ? Syntax::Braces : Syntax::Dollars;
    for (const std::string* text : {&d.url, &d.errorMessage}) {
        const Outcome<Template> parts = ParseTemplate(*text, syntax);
        if (!parts.ok()) {
            return parts.error();
        }
        const std::string unknown =
            FirstUnknownCall(parts.value(), {"input", "random", "base64", "response", "responseurl",
                                             "header", "json", "xml", "regex"});
        if (!unknown.empty()) {
            return msg::WithDetail(msg::kUnsupportedSyntax, unknown);
        }
    }
    return {};
}

ReplyReading ReadReply(const Description& description, const FetchResult& fetched,
                       const std::string& requestUrl, const std::string& inputUtf8) {
    if (fetched.tooManyRedirects) {
        return {false, std::string(msg::kTooManyRedirects)};
    }
    const ServiceReply& reply = fetched.reply;
    if (!reply.received) {
        return {false, msg::WithDetail(msg::kConnectFailed, UrlHost(requestUrl, true))};
    }
    Reader reader(description, reply, inputUtf8);
    if (reply.status < 200 || reply.status > 299) {
        return {false, msg::WithDetail(msg::ServiceError(reply.status), reader.ServiceWords())};
    }
    Outcome<std::string> result = reader.Result();
    if (!result.ok()) {
        return {false, result.error()};
    }
    if (std::optional<std::string> address = AsShortAddress(result.value())) {
        return {true, *address};
    }
    return {false, msg::WithDetail(msg::kNoShortUrl, reader.ServiceWords())};
}

}  // namespace brevix::sxcu
