#include "ReplyOutcome.h"

#include <algorithm>

#include "AsciiText.h"
#include "HostKey.h"
#include "RequestFailure.h"
#include "ShortUrl.h"
#include "SxcuMessages.h"
#include "TemplateEval.h"
#include "TextEscapes.h"
#include "TextSearch.h"

namespace brevix::sxcu {
namespace {

constexpr size_t kExcerptChars = 100;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text) {
    return TrimAsciiSpace(text);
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
        context_.budget = &budget_;
    }

    // The result text; a lookup in it that finds nothing fails it, naming the lookup in
    // `missing` (an empty reply read as a whole names nothing).
    Outcome<std::string> Result(std::string& missing) {
        if (Trim(d_.url).empty()) {
            if (Trim(context_.response).empty()) {
                return Outcome<std::string>::Fail(std::string(msg::kNoShortUrl));
            }
            return context_.response;
        }
        TemplateContext strict = context_;
        strict.strict = true;
        strict.missing = &missing;
        return FillText(d_.url, syntax_, strict);
    }

    // The service's words: ErrorMessage filled in, else `fallback` of the body.
    std::string ServiceWords(std::string (*fallback)(std::string_view)) {
        if (!Trim(d_.errorMessage).empty()) {
            Outcome<std::string> words = FillText(d_.errorMessage, syntax_, context_);
            if (words.ok() && !Trim(words.value()).empty()) {
                return BodyExcerpt(words.value());
            }
        }
        return fallback(context_.reply->body);
    }

  private:
    const Description& d_;
    Syntax syntax_;
    EvaluationBudget budget_;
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
    const std::optional<std::string_view> address = webkit::ShortUrlIn(text);
    if (!address) {
        return std::nullopt;
    }
    return EncodeUnsafeAddressBytes(*address);
}

std::string ReplyStart(std::string_view body) {
    body = Trim(body);
    if (body.empty()) {
        return std::string(msg::kEmptyReply);
    }
    const size_t lineEnd = std::min(body.find_first_of("\r\n"), body.size());
    std::string line;
    for (char c : body.substr(0, lineEnd)) {
        line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    size_t cut = 0;
    size_t chars = 0;
    while (cut < line.size() && chars < kExcerptChars) {
        cut = CharBoundary(line, cut + 1);
        ++chars;
    }
    return line.substr(0, cut) + (cut < body.size() ? "…" : "");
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
        return {false, webkit::ConnectFailedMessage(webkit::HostKey(requestUrl), fetched.failure)};
    }
    Reader reader(description, reply, inputUtf8);
    if (reply.status < 200 || reply.status > 299) {
        return {false,
                msg::WithDetail(msg::ServiceError(reply.status), reader.ServiceWords(BodyExcerpt))};
    }
    std::string missing;
    Outcome<std::string> result = reader.Result(missing);
    if (!result.ok()) {
        if (Trim(reply.body).empty() && (result.error() == msg::kNoShortUrl || !missing.empty())) {
            return {false, msg::WithDetail(msg::kNoShortUrl, msg::kEmptyReply)};
        }
        if (result.error() == msg::kNoShortUrl || !missing.empty()) {
            return {false, msg::WithDetail(result.error(), reader.ServiceWords(ReplyStart))};
        }
        return {false, result.error()};
    }
    if (std::optional<std::string> address = AsShortAddress(result.value())) {
        return {true, *address};
    }
    return {false, msg::WithDetail(msg::kNoShortUrl, reader.ServiceWords(ReplyStart))};
}

}  // namespace brevix::sxcu
