// The host key of the connection slots and rate-limit waits, as libcurl reads an address.
#include "HostKey.h"

#include <gtest/gtest.h>

#include <string>

#include "LoopbackServer.h"
#include "RateLimitReply.h"
#include "WebRequest.h"

namespace brevix::webkit {
namespace {

TEST(HostKey, AddressesToKeys) {
    const struct {
        std::string address;
        std::string key;
    } cases[] = {
        {"https://API.Example/x", "api.example"},
        {"api.example/x", "api.example"},
        {"HTTP://A.COM:8080/", "a.com:8080"},
        {"https://a.com:443/", "a.com:443"},  // a port written out counts, even the usual one
        {"http://a.com:/x", "a.com"},
        // Never a user name or password.
        {"https://user:pw@api.example/", "api.example"},
        {"https://USER:PW@Api.Example:8443/p?q=1", "api.example:8443"},
        {"https://user@api.example/", "api.example"},
        // A query or fragment behind the host is no part of it.
        {"https://api.example?url=http:", "api.example"},
        {"https://api.example#x:1", "api.example"},
        {"http://[::1]:8080/", "[::1]:8080"},
        // The second byte of 丄 has the value of "A" and is not lowered.
        {"http://\x81\x41.COM/", "\x81\x41.com"},
        // Addresses libcurl cannot read name no host.
        {"http://a.com:99999999/", ""},
        {"http://a b/", ""},
        {"http://a.com@b.com@c.com/", ""},
        {std::string("http://evil.example\0.good.example/", 34), ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HostKey(c.address), c.key) << testing::PrintToString(c.address);
    }
}

TEST(HostKey, ARateLimitNoticeNamesTheHostAlone) {
    test::LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetReply(test::CannedReply(429, "", {"Retry-After: 7"}));
    const std::string port = std::to_string(server.Port());
    WebRequest("http://user:secret@127.0.0.1:" + port + "/r?u=http://x.example:1/", kMethodGet, "");
    EXPECT_EQ(server.LastRequest().target, "/r?u=http://x.example:1/");
    EXPECT_EQ(TakeRateLimitNotice(), (RateLimitNotice{"127.0.0.1:" + port, 7}));
}

}  // namespace
}  // namespace brevix::webkit
