// What the plug-in list reads of a description file. Kept apart from the shorten call, which
// needs the web toolkit, so that a program that only lists descriptions (the runner that
// answers the list's calls) links neither libcurl nor the regular expressions.
#include <memory>

#include "Charset.h"
#include "DescriptionCache.h"
#include "DescriptionFile.h"
#include "DescriptionPrompt.h"
#include "SxcuService.h"
#include "UrlParts.h"

namespace brevix::sxcu {

DescriptionScan ScanDescription(const Text& path) {
    const std::shared_ptr<const Outcome<Description>> kept = ReadDescriptionKept(path);
    const Outcome<Description>& read = *kept;
    DescriptionScan scan;
    if (!read.ok()) {
        return scan;
    }
    const Description& d = read.value();
    scan.kind = d.IsUrlShortener() ? DescriptionKind::Shortener : DescriptionKind::NotShortener;
    scan.name = Utf8ToLocal(d.name.empty() ? UrlHost(d.requestUrl) : d.name);
    scan.version = Utf8ToLocal(d.version);
    return scan;
}

std::optional<PromptQuestion> DescriptionPromptQuestion(const Text& path) {
    const Outcome<Description> read = ReadDescription(path);
    if (!read.ok()) {
        return std::nullopt;
    }
    return PromptAskedBy(read.value());
}

}  // namespace brevix::sxcu
