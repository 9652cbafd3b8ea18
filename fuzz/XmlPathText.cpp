// The XML path reader on any reply and any path a description may write. Input: PATH NUL XML.
#include "FuzzSupport.h"
#include "XmlPath.h"

namespace {

using namespace brevix::sxcu;

bool SameOutcome(const XmlPathOutcome& a, const XmlPathOutcome& b) {
    return a.ok() == b.ok() && (a.ok() ? a.value() == b.value() : a.error() == b.error());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts =
        brevix::fuzz::Parts(brevix::fuzz::AsText(data, size), 2);
    const std::string_view path = parts[0];
    const std::string_view xml = parts[1];

    const XmlPathOutcome once = XmlPathValue(xml, path);
    const std::shared_ptr<const XmlDocument> document = ParseXml(xml);
    if (!document) {
        BREVIX_FUZZ_CHECK(once.ok() && !once.value());
        return 0;
    }
    // One parse read by several paths answers as a parse for each.
    size_t visitsLeft = kMaxXmlVisits;
    const XmlPathOutcome shared = XmlPathValue(*document, path, visitsLeft);
    BREVIX_FUZZ_CHECK(SameOutcome(shared, once));
    BREVIX_FUZZ_CHECK(visitsLeft <= kMaxXmlVisits);

    // A smaller budget gives the same answer, or says the path was too much for it.
    size_t fewVisits = 64;
    const XmlPathOutcome tight = XmlPathValue(*document, path, fewVisits);
    BREVIX_FUZZ_CHECK(fewVisits <= 64);
    BREVIX_FUZZ_CHECK(!tight.ok() || SameOutcome(tight, shared));
    return 0;
}
