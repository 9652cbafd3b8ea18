#include "DescribedRequest.h"

#include <algorithm>
#include <random>

#include "AsciiText.h"
#include "DescriptionPrompt.h"
#include "JsonValue.h"
#include "SxcuMessages.h"
#include "TemplateEval.h"
#include "TextSearch.h"
#include "WebRequest.h"

namespace brevix::sxcu {
namespace {

using Built = Outcome<HttpRequest>;

std::optional<int32_t> MethodIndex(const std::string& method) {
    if (method == "GET") {
        return kMethodGet;
    }
    if (method == "POST") {
        return kMethodPost;
    }
    if (method == "PUT") {
        return kMethodPut;
    }
    if (method == "PATCH") {
        return kMethodPatch;
    }
    if (method == "DELETE") {
        return kMethodDelete;
    }
    return std::nullopt;  // the description format names no other
}

bool IsTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsHeaderName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (!IsTokenChar(c)) {
            return false;
        }
    }
    return true;
}

bool IsHeaderValue(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool SameName(std::string_view a, std::string_view b) {
    return EqualIgnoringAsciiCase(a, b);
}

bool HasScheme(std::string_view url) {
    return StartsWithIgnoringAsciiCase(url, "http://") ||
           StartsWithIgnoringAsciiCase(url, "https://");
}

// A boundary that none of the parts contains.
std::string NewBoundary(const std::vector<NamedValue>& fields) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    for (;;) {
        std::string boundary = "----BrevixFormBoundary" + std::to_string(generator());
        bool clash = false;
        for (const NamedValue& field : fields) {
            clash = clash || field.name.find(boundary) != std::string::npos ||
                    field.value.find(boundary) != std::string::npos;
        }
        if (!clash) {
            return boundary;
        }
    }
}

// A form-data field name as a quoted string: quotes and line breaks percent-encoded.
std::string QuotedFieldName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') {
            out += "%22";
        } else if (c == '\r') {
            out += "%0D";
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

class RequestBuilder {
  public:
    RequestBuilder(const Description& description, const std::string& input,
                   const std::optional<std::string>& prompt)
        : d_(description), syntax_(description.braceSyntax ? Syntax::Braces : Syntax::Dollars) {
        context_.input = input;
        context_.promptAnswer = prompt;
        context_.budget = &budget_;
    }

    Built Run() {
        for (const std::string* text : RawTexts()) {
            const std::string placeholder = PlaceholderIn(*text);
            if (!placeholder.empty()) {
                return Built::Fail(msg::WithDetail(msg::kUnfilled, placeholder));
            }
        }
        const std::optional<int32_t> method = MethodIndex(d_.method);
        if (!method) {
            return Built::Fail(msg::WithDetail(msg::kUnsupportedMethod, d_.method));
        }
        request_.method = *method;
        Outcome<std::string> url = Fill(d_.requestUrl, Escape::Url);
        if (!url.ok()) {
            return Built::Fail(url.error());
        }
        request_.url = NormalizedAddress(url.value());
        if (!HasScheme(request_.url)) {
            return Built::Fail(msg::WithDetail(msg::kBadRequestUrl, request_.url));
        }
        std::string failure = AddQuery(d_.parameters);
        if (failure.empty()) {
            failure = AddBody();
        }
        if (failure.empty()) {
            failure = AddHeaders();
        }
        if (!failure.empty()) {
            return Built::Fail(failure);
        }
        return request_;
    }

  private:
    std::vector<const std::string*> RawTexts() const {
        std::vector<const std::string*> texts = {&d_.requestUrl, &d_.data};
        for (const auto* list : {&d_.parameters, &d_.headers, &d_.arguments}) {
            for (const NamedValue& pair : *list) {
                texts.push_back(&pair.value);
            }
        }
        return texts;
    }

    Outcome<std::string> Fill(std::string_view text, Escape escape) {
        context_.escape = escape;
        return FillText(text, syntax_, context_);
    }

    // The pairs with names and values filled in as plain text; the message on failure.
    std::string FillPairs(const std::vector<NamedValue>& pairs, std::vector<NamedValue>& out) {
        for (const NamedValue& pair : pairs) {
            Outcome<std::string> name = Fill(pair.name, Escape::Plain);
            Outcome<std::string> value = Fill(pair.value, Escape::Plain);
            if (!name.ok() || !value.ok()) {
                return name.ok() ? value.error() : name.error();
            }
            if (value.value().empty() && IsWholePrompt(pair.value, syntax_)) {
                continue;  // an optional value the user left empty
            }
            out.push_back({name.value(), value.value()});
        }
        return {};
    }

    static std::string FormEncoded(const std::vector<NamedValue>& pairs) {
        std::string out;
        for (const NamedValue& pair : pairs) {
            out += (out.empty() ? "" : "&") + PercentEncoded(pair.name) + "=" +
                   PercentEncoded(pair.value);
        }
        return out;
    }

    std::string AddQuery(const std::vector<NamedValue>& pairs) {
        std::vector<NamedValue> filled;
        std::string failure = FillPairs(pairs, filled);
        if (!failure.empty() || filled.empty()) {
            return failure;
        }
        const size_t hash = request_.url.find('#');
        std::string fragment;
        if (hash != std::string::npos) {
            fragment = request_.url.substr(hash);
            request_.url.resize(hash);
        }
        const char last = request_.url.back();
        if (request_.url.find('?') == std::string::npos) {
            request_.url += '?';
        } else if (last != '?' && last != '&') {
            request_.url += '&';
        }
        request_.url += FormEncoded(filled) + fragment;
        return {};
    }

    // The body kind: as written, or for files without one, the arguments as a form
    // (or as the query of a request that carries no body).
    std::string BodyKind() const {
        if (!d_.body.empty()) {
            return d_.body;
        }
        return d_.arguments.empty() ? "None" : "FormURLEncoded";
    }

    std::string AddBody() {
        const std::string kind = BodyKind();
        if (kind == "None") {
            return {};
        }
        const bool carriesBody = request_.method != kMethodGet;
        if (!carriesBody) {
            if (d_.body.empty()) {
                return AddQuery(d_.arguments);
            }
            return msg::WithDetail(msg::kUnsupportedBody, kind + "（GET）");
        }
        if (kind == "FormURLEncoded") {
            std::vector<NamedValue> fields;
            std::string failure = FillPairs(d_.arguments, fields);
            request_.body = FormEncoded(fields);
            contentType_ = "application/x-www-form-urlencoded";
            return failure;
        }
        if (kind == "MultipartFormData") {
            return AddMultipart();
        }
        if (kind == "JSON" || kind == "XML") {
            const bool json = kind == "JSON";
            Outcome<std::string> data = Fill(d_.data, json ? Escape::Json : Escape::Xml);
            if (!data.ok()) {
                return data.error();
            }
            if (json && !ParseJson(data.value())) {
                return std::string(msg::kDataNotJson);
            }
            request_.body = data.value();
            contentType_ = json ? "application/json" : "application/xml";
            return {};
        }
        return msg::WithDetail(msg::kUnsupportedBody, kind);
    }

    std::string AddMultipart() {
        std::vector<NamedValue> fields;
        std::string failure = FillPairs(d_.arguments, fields);
        if (!failure.empty()) {
            return failure;
        }
        const std::string boundary = NewBoundary(fields);
        for (const NamedValue& field : fields) {
            request_.body += "--" + boundary + "\r\nContent-Disposition: form-data; name=" +
                             QuotedFieldName(field.name) + "\r\n\r\n" + field.value + "\r\n";
        }
        request_.body += "--" + boundary + "--\r\n";
        contentType_ = "multipart/form-data; boundary=" + boundary;
        multipart_ = true;
        return {};
    }

    std::string AddHeaders() {
        std::vector<NamedValue> headers;
        std::string failure = FillPairs(d_.headers, headers);
        if (!failure.empty()) {
            return failure;
        }
        bool hasAccept = false;
        bool hasContentType = false;
        std::string block;
        for (const NamedValue& header : headers) {
            if (!IsHeaderName(header.name) || !IsHeaderValue(header.value)) {
                return msg::WithDetail(msg::kBadHeader, header.name);
            }
            const bool isContentType = SameName(header.name, "Content-Type");
            if (isContentType && multipart_) {
                continue;  // the boundary is ours, so is the line that names it
            }
            hasAccept = hasAccept || SameName(header.name, "Accept");
            hasContentType = hasContentType || isContentType;
            block += header.name + ": " + header.value + "\r\n";
        }
        if (!hasContentType && !contentType_.empty()) {
            block += "Content-Type: " + contentType_ + "\r\n";
        }
        if (!hasAccept) {
            block += "Accept: */*\r\n";
        }
        block.resize(block.size() - 2);
        request_.headers = std::move(block);
        return {};
    }

    const Description& d_;
    Syntax syntax_;
    EvaluationBudget budget_;
    TemplateContext context_;
    HttpRequest request_;
    std::string contentType_;
    bool multipart_ = false;
};

// Template placeholders: the spellings that template files (ours and others) use for what
// the user has to fill in. Letter case and separators ("-", "_", blanks) aside, they are
// "YOUR-API-KEY", "YOUR_TOKEN_HERE", "your-shlink.server", "YOUR KEY HERE", "[API KEY]" and a
// whole "Your API key", also behind "Bearer"; a text that merely uses the word "your"
// ("Shorten your link", "yourls-signature") is none.
bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool StartsWithWord(std::string_view text, size_t at, std::string_view word) {
    return at <= text.size() && StartsWithIgnoringAsciiCase(text.substr(at), word);
}

// "your" joined to more by "-" or "_" ("YOUR-API-KEY", "your-shlink.server"): its end, or 0.
size_t JoinedYourWordEnd(std::string_view text, size_t at) {
    if (!StartsWithWord(text, at, "your") || at + 5 >= text.size() ||
        (text[at + 4] != '-' && text[at + 4] != '_') || !IsWordChar(text[at + 5])) {
        return 0;
    }
    size_t end = at + 5;
    while (end < text.size() &&
           (IsWordChar(text[end]) || text[end] == '-' || text[end] == '_' ||
            (text[end] == '.' && end + 1 < text.size() && IsWordChar(text[end + 1])))) {
        ++end;
    }
    return end;
}

bool IsCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

// "YOUR KEY HERE": "YOUR" and capital words after it, all in capitals: its end, or 0.
size_t CapitalYourPhraseEnd(std::string_view text, size_t at) {
    if (text.substr(at, 5) != "YOUR " || at + 5 >= text.size() || !IsCapital(text[at + 5])) {
        return 0;
    }
    size_t end = at + 4;
    while (end + 1 < text.size() && text[end] == ' ' && IsCapital(text[end + 1])) {
        end += 1;
        while (end < text.size() && (IsCapital(text[end]) || text[end] == '_')) {
            ++end;
        }
    }
    return end < text.size() && IsWordChar(text[end]) ? 0 : end;
}

bool IsWordSeparator(char c) {
    return c == ' ' || c == '-' || c == '_';
}

// The end of the words from `at`, each one after the other joined by a single blank, "-" or
// "_" ("API KEY", "api_key", "Your signature"); a separator may end them.
size_t WordsOnlyEnd(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && (IsWordChar(text[end]) || (IsWordSeparator(text[end]) && end > at &&
                                                           IsWordChar(text[end - 1])))) {
        ++end;
    }
    return end;
}

size_t SeparatorCount(std::string_view words) {
    return static_cast<size_t>(std::count_if(words.begin(), words.end(), IsWordSeparator));
}

// "[API KEY]", "[api_key]", "[LessnMore instance URL]": words in square brackets, at least one
// a letter, either joined by separators or in capitals only (JSON arrays, "[0]" indexes and
// IPv6 hosts are neither): its end, or 0.
size_t BracketedWordsEnd(std::string_view text, size_t at) {
    if (text[at] != '[') {
        return 0;
    }
    const size_t end = WordsOnlyEnd(text, at + 1);
    const std::string_view inside = text.substr(at + 1, end - at - 1);
    const bool hasLetter = std::any_of(inside.begin(), inside.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    // A phrase, or a name in capitals: "[true]" in JSON data is neither.
    const bool phrase =
        SeparatorCount(inside) > 0 ||
        std::none_of(inside.begin(), inside.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return end < text.size() && text[end] == ']' && hasLetter && phrase ? end + 1 : 0;
}

// The value behind an authorization scheme ("Bearer your api key"), else the whole value,
// without the blanks around it.
std::string_view BehindScheme(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    for (std::string_view scheme : {"bearer ", "token ", "basic "}) {
        if (StartsWithWord(text, 0, scheme)) {
            const size_t value = text.find_first_not_of(' ', scheme.size());
            return value == std::string_view::npos ? std::string_view() : text.substr(value);
        }
    }
    return text;
}

}  // namespace

std::string PlaceholderIn(std::string_view text) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (at > 0 && IsWordChar(text[at - 1])) {
            continue;  // only where a word starts
        }
        size_t end = JoinedYourWordEnd(text, at);
        if (end == 0) {
            end = CapitalYourPhraseEnd(text, at);
        }
        if (end == 0) {
            end = BracketedWordsEnd(text, at);
        }
        if (end != 0) {
            return std::string(text.substr(at, end - at));
        }
    }
    // "Your signature", "Bearer your api key": a whole value of a few words that starts with
    // "your", alone or behind an authorization scheme.
    const std::string_view whole = BehindScheme(text);
    if (StartsWithWord(whole, 0, "your ") && WordsOnlyEnd(whole, 0) == whole.size() &&
        SeparatorCount(whole) <= 3) {
        return std::string(whole);
    }
    return {};
}

Outcome<HttpRequest> BuildRequest(const Description& description, const std::string& inputUtf8,
                                  const std::optional<std::string>& promptUtf8) {
    return RequestBuilder(description, inputUtf8, promptUtf8).Run();
}

}  // namespace brevix::sxcu
