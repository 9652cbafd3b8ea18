// A description and a service's reply together: the request built from the description (the
// address, {prompt}, {random}, {base64}) and the result and error templates filled in from the
// reply ({response}, {header:…}, {json:…}, {xml:…}, {regex:…}), with the budgets of one call.
// Input: DESCRIPTION NUL HEADER-LINES NUL LONG-ADDRESS NUL BODY; a header block that starts
// with "HTTP/1.1 NNN " gives the status, else it is 200.
#include "DescribedRequest.h"
#include "FuzzSupport.h"
#include "ReplyOutcome.h"
#include "ShortUrl.h"
#include "TemplateEval.h"

namespace {

using namespace brevix::sxcu;

int StatusOf(std::string_view headers) {
    constexpr std::string_view kStart = "HTTP/1.1 ";
    if (headers.size() < kStart.size() + 3 || !headers.starts_with(kStart)) {
        return 200;
    }
    int status = 0;
    for (const char c : headers.substr(kStart.size(), 3)) {
        if (c < '0' || c > '9') {
            return 200;
        }
        status = status * 10 + (c - '0');
    }
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts =
        brevix::fuzz::Parts(brevix::fuzz::AsText(data, size), 4);
    const Outcome<Description> parsed = ParseDescription(parts[0]);
    if (!parsed.ok()) {
        return 0;
    }
    const Description& d = parsed.value();
    const std::string input(parts[2]);

    // The request, with the prompt answered by the address and without an answer.
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(input), std::optional<std::string>()}) {
        const Outcome<HttpRequest> request = BuildRequest(d, input, answer);
        BREVIX_FUZZ_CHECK(request.ok() || !request.error().empty());
    }

    FetchResult fetched;
    fetched.reply.received = true;
    fetched.reply.status = StatusOf(parts[1]);
    fetched.reply.headerBlock = std::string(parts[1]);
    fetched.reply.body = std::string(parts[3]);
    fetched.reply.finalUrl = "https://s.example/api";
    const ReplyReading reading = ReadReply(d, fetched, d.requestUrl, input);
    if (reading.shortened) {
        // What counts as a short address passes the one rule, and leaves as plain ASCII.
        BREVIX_FUZZ_CHECK(brevix::webkit::IsShortUrl(reading.text));
        for (const char c : reading.text) {
            BREVIX_FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
        }
    } else {
        BREVIX_FUZZ_CHECK(!reading.text.empty());
    }

    // The result template on its own, under one budget shared by two texts.
    EvaluationBudget budget;
    TemplateContext context;
    context.input = input;
    context.reply = &fetched.reply;
    context.response = fetched.reply.body;
    context.regexList = &d.regexList;
    context.budget = &budget;
    const Syntax syntax = d.braceSyntax ? Syntax::Braces : Syntax::Dollars;
    for (const std::string* text : {&d.url, &d.errorMessage}) {
        const Outcome<std::string> filled = FillText(*text, syntax, context);
        BREVIX_FUZZ_CHECK(!filled.ok() || filled.value().size() <= kMaxEvaluatedBytes);
        // The lookup past the last one allowed is counted, then refused.
        BREVIX_FUZZ_CHECK(budget.lookups <= kMaxLookups + 1);
    }
    return 0;
}
