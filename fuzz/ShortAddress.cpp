// The short-address rule on any answer, and the comparison of two addresses (a redirect's
// target against what it should lead to) on any pair. Input: FIRST NUL SECOND.
#include "FuzzSupport.h"
#include "SameAddress.h"
#include "ShortUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brevix::webkit;
    const std::vector<std::string_view> parts =
        brevix::fuzz::Parts(brevix::fuzz::AsText(data, size), 2);

    for (const std::string_view text : parts) {
        const std::optional<std::string_view> found = ShortUrlIn(text);
        if (!found) {
            continue;
        }
        // A part of the text itself, a web address, and a fixed point of the rule.
        BREVIX_FUZZ_CHECK(found->data() >= text.data() &&
                          found->data() + found->size() <= text.data() + text.size());
        BREVIX_FUZZ_CHECK(IsWebAddress(*found));
        BREVIX_FUZZ_CHECK(ShortUrlIn(*found) == found);
        for (const char c : *found) {
            const auto byte = static_cast<unsigned char>(c);
            BREVIX_FUZZ_CHECK(byte > 0x20 && byte != 0x7F);
            BREVIX_FUZZ_CHECK(std::string_view("\"'{}<>").find(c) == std::string_view::npos);
        }
    }

    const std::string_view a = parts[0];
    const std::string_view b = parts[1];
    BREVIX_FUZZ_CHECK(SameAddress(a, a));
    BREVIX_FUZZ_CHECK(SameAddress(a, b) == SameAddress(b, a));
    if (const std::optional<std::string> comparable = ComparableAddress(a)) {
        // Writing an address the one way twice changes nothing the second time.
        BREVIX_FUZZ_CHECK(ComparableAddress(*comparable) == comparable);
        BREVIX_FUZZ_CHECK(SameAddress(a, *comparable));
        const std::optional<std::string> other = ComparableAddress(b);
        BREVIX_FUZZ_CHECK(SameAddress(a, b) == (other == comparable));
    }
    return 0;
}
