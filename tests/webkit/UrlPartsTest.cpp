#include "UrlParts.h"

#include <gtest/gtest.h>

#include <string>

namespace brevix {
namespace {

TEST(UrlParts, CasesTable) {
    struct Case {
        std::string address, host, hostWithPort;
        int32_t port;
        std::string path;
    };
    const Case cases[] = {
        {"Example.COM", "example.com", "example.com", 80, "/"},
        {"", "", "", 80, "/"},
        {"HTTPS://Example.com", "example.com", "example.com", 443, "/"},
        {"HTTP://A.COM:81", "a.com", "a.com:81", 81, "/"},
        {"http://127.0.0.1:8080/api.htm", "127.0.0.1", "127.0.0.1:8080", 8080, "/api.htm"},
        {"https://a.com:8443/", "a.com", "a.com:8443", 8443, "/"},
        {"a.com:/x", "a.com", "a.com:", 0, "/x"},
        {"a.com:12ab/x", "a.com", "a.com:12ab", 12, "/x"},
        {"http://a.com/Path/To?Q=1&u=http://B.com/", "a.com", "a.com", 80,
         "/Path/To?Q=1&u=http://B.com/"},
        // A bare host whose query holds another address keeps its own host.
        {"a.com/r?u=http://b.com/", "a.com", "a.com", 80, "/r?u=http://b.com/"},
        // A host that also occurs inside the scheme.
        {"http://t/x", "t", "t", 80, "/x"},
        {"http:///x", "", "", 80, "/x"},
        {"http://a.com:2147483647/", "a.com", "a.com:2147483647", 2147483647, "/"},
        {"http://a.com:2147483648/", "a.com", "a.com:2147483648", 0, "/"},
        {"http://a.com:4294967376/", "a.com", "a.com:4294967376", 0, "/"},
        {"http://a.com:99999999999999999999999/", "a.com", "a.com:99999999999999999999999", 0, "/"},
        // The second byte of 丄 has the value of "A" and is not lowered.
        {"http://\x81\x41.COM/", "\x81\x41.com", "\x81\x41.com", 80, "/"},
        // A "/" behind a first byte is the second byte of a character, no end of the host.
        {"http://a\x81/b/c", "a\x81/b", "a\x81/b", 80, "/c"},
        {":\x81//x", "", ":\x81/", 0, "/x"},
        // A lead byte as the last byte stands alone.
        {"http://h\x81", "h\x81", "h\x81", 80, "/"},
        // A user name and password are no part of the host; a query or fragment ends it.
        {"https://user:pw@api.example/", "api.example", "api.example", 443, "/"},
        {"http://u@p@A.com:81/x", "a.com", "a.com:81", 81, "/x"},
        {"http://a\x81@b/", "a\x81@b", "a\x81@b", 80, "/"},
        {"https://api.example?url=http:", "api.example", "api.example", 443, "/?url=http:"},
        {"http://a.com#top", "a.com", "a.com", 80, "/#top"},
        {"http://[::1]:8080/x", "[::1]", "[::1]:8080", 8080, "/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(UrlHost(c.address), c.host);
        EXPECT_EQ(UrlHost(c.address, true), c.hostWithPort);
        EXPECT_EQ(UrlPort(c.address), c.port);
        EXPECT_EQ(UrlPath(c.address), c.path);
        const UrlTarget target = SplitUrl(c.address);
        EXPECT_EQ(target.host, c.host);
        EXPECT_EQ(target.port, c.port);
        EXPECT_EQ(target.path, c.path);
    }
}

}  // namespace
}  // namespace brevix
