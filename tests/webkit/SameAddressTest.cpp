// Where a redirect leads against the address it should lead to: only the differences that
// never change where an address leads are made equal.
#include "SameAddress.h"

#include <gtest/gtest.h>

namespace brevix::webkit {
namespace {

TEST(SameAddress, OnlyFormsThatLeadToTheSamePlaceAreOne) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"https://example.test/a?b=1&c=2", "https://example.test/a?b=1&c=2", true},
        {"HTTPS://Example.TEST/a", "https://example.test/a", true},
        {"https://example.test:443/a", "https://example.test/a", true},
        {"http://example.test:80", "http://example.test/", true},
        {"https://example.test/p%2fq", "https://example.test/p%2Fq", true},
        {"https://example.test/中文", "https://example.test/%E4%B8%AD%E6%96%87", true},
        {"https://example.test/a b", "https://example.test/a%20b", true},
        // Everything else tells two addresses apart.
        {"https://example.test/a?b=1&c=2", "https://example.test/a?b=1", false},
        {"https://example.test/A", "https://example.test/a", false},
        {"http://example.test/a", "https://example.test/a", false},
        {"https://example.test:8443/a", "https://example.test/a", false},
        {"https://example.test/a#x", "https://example.test/a", false},
        {"https://example.test/%41", "https://example.test/A", false},
        {"not an address", "not an address", true},
        {"not an address", "https://example.test/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameAddress(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameAddress(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

// A redirect chain's addresses are kept in this form: read again, it must not change.
TEST(SameAddress, TheComparableFormReadsBackAsItself) {
    for (const char* address : {"https://Example.TEST:443/a b?q=%e4#F", "https://%E4%B8%AD.test/",
                                "https://a%2541.test/", "https:/%%%25555"}) {
        const std::optional<std::string> form = ComparableAddress(address);
        ASSERT_TRUE(form) << address;
        EXPECT_EQ(ComparableAddress(*form), form) << address;
        EXPECT_TRUE(SameAddress(address, *form)) << address;
    }
}

}  // namespace
}  // namespace brevix::webkit
