// A description file as people pass them around, in either template syntax: read for the
// plug-in list (kind, name, version, the prompt it asks) and for a call.
#include "Charset.h"
#include "DescriptionFile.h"
#include "DescriptionPrompt.h"
#include "FuzzSupport.h"
#include "ReplyOutcome.h"
#include "SxcuService.h"
#include "UrlParts.h"

namespace {

using namespace brevix::sxcu;

bool SameQuestion(const std::optional<PromptQuestion>& a, const std::optional<PromptQuestion>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->title == b->title && a->defaultAnswer == b->defaultAnswer));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = brevix::fuzz::AsText(data, size);
    const Outcome<Description> parsed = ParseDescription(bytes);

    // The same bytes behind a byte-order mark are the same description.
    if (!bytes.starts_with("\xEF\xBB\xBF")) {
        const Outcome<Description> marked = ParseDescription("\xEF\xBB\xBF" + std::string(bytes));
        BREVIX_FUZZ_CHECK(marked.ok() == parsed.ok());
        BREVIX_FUZZ_CHECK(!parsed.ok() || (marked.value().name == parsed.value().name &&
                                           marked.value().requestUrl == parsed.value().requestUrl &&
                                           marked.value().url == parsed.value().url));
    }

    // The list reads the file itself: it must see what the call sees.
    static const std::string path = brevix::fuzz::ScratchFolder() + "/service.sxcu";
    BREVIX_FUZZ_CHECK(brevix::fuzz::WriteWholeFile(path, bytes));
    const DescriptionScan scan = ScanDescription(path);
    BREVIX_FUZZ_CHECK((scan.kind == DescriptionKind::Invalid) == !parsed.ok());
    const std::optional<PromptQuestion> asked = DescriptionPromptQuestion(path);
    if (!parsed.ok()) {
        BREVIX_FUZZ_CHECK(!parsed.error().empty() && !asked);
        return 0;
    }
    const Description& d = parsed.value();
    BREVIX_FUZZ_CHECK((scan.kind == DescriptionKind::Shortener) == d.IsUrlShortener());
    BREVIX_FUZZ_CHECK(scan.name ==
                      brevix::Utf8ToLocal(d.name.empty() ? brevix::UrlHost(d.requestUrl) : d.name));
    BREVIX_FUZZ_CHECK(scan.version == brevix::Utf8ToLocal(d.version));
    BREVIX_FUZZ_CHECK(SameQuestion(asked, PromptAskedBy(d)));
    BREVIX_FUZZ_CHECK(d.maxConnections >= 0);

    (void)ResultTemplateProblem(d);
    const Syntax syntax = d.braceSyntax ? Syntax::Braces : Syntax::Dollars;
    for (const std::string* text : {&d.requestUrl, &d.url, &d.errorMessage, &d.data, &d.body}) {
        (void)ParseTemplate(*text, syntax);
        (void)IsWholePrompt(*text, syntax);
    }
    return 0;
}
