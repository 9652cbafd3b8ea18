#include "SxcuService.h"

#include <memory>

#include "DescribedRequest.h"
#include "DescriptionCache.h"
#include "DescriptionFile.h"
#include "ReplyFetch.h"
#include "ReplyOutcome.h"
#include "SxcuMessages.h"

namespace brevix::sxcu {
namespace {

ShortenOutcome Failure(std::string_view messageUtf8) {
    return {false, Utf8Text(messageUtf8)};
}

}  // namespace

ShortenOutcome ShortenWithDescription(const Text& path, const Utf8Text& longUrlUtf8,
                                      const std::optional<std::string>& promptUtf8) {
    // Read again whenever the file changed: a key written into the file counts at once.
    const std::shared_ptr<const Outcome<Description>> kept = ReadDescriptionKept(path);
    const Outcome<Description>& read = *kept;
    if (!read.ok()) {
        return Failure(read.error());
    }
    const Description& d = read.value();
    if (!d.IsUrlShortener()) {
        return Failure(msg::kNotShortener);
    }
    if (const std::string problem = ResultTemplateProblem(d); !problem.empty()) {
        return Failure(problem);
    }
    Outcome<HttpRequest> request = BuildRequest(d, longUrlUtf8, promptUtf8);
    if (!request.ok()) {
        return Failure(request.error());
    }
    request.value().hostConnectionLimit = d.maxConnections;
    const FetchResult fetched = FetchReply(request.value());
    const ReplyReading reading = ReadReply(d, fetched, request.value().url, longUrlUtf8);
    return {reading.shortened, reading.text};
}

}  // namespace brevix::sxcu
