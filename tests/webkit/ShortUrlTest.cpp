#include "ShortUrl.h"

#include <gtest/gtest.h>

namespace brevix::webkit {
namespace {

TEST(ShortUrl, OnlyOneAbsoluteHttpAddressWithAHostCounts) {
    const struct {
        const char* text;
        bool address;
    } cases[] = {
        {"https://s.example/abc", true},
        {"HTTP://s.example", true},
        {"  http://127.0.0.1:8080/s/1?x=1#y\r\n", true},
        {"https://s.example/\xD6\xD0", true},  // GBK in the path
        {"http://[::1]:8080/x", true},
        {"https://zws.im/", true},  // an address: whether it is the answer is the caller's matter
        {"", false},
        {"   ", false},
        {"s.example/abc", false},
        {"ftp://s.example/abc", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"https:///path", false},
        {"http:/s.example", false},
        {"http://?q", false},
        {"http://s.example:99999/", false},
        {"https://a.example/1 https://a.example/2", false},
        {"https://a.example/1\nhttps://a.example/2", false},
        {"https://a.example/\tx", false},
        {"Error: Please enter a valid URL to shorten", false},
        {"<html>https://a.example/</html>", false},
        // A template around a lookup that found nothing, or around a whole JSON reply.
        {"https://git.io/{\"status\":\"ok\",\"data\":null}", false},
        {"http://{\"status\":\"ok\",\"data\":null}", false},
        {"https://s.example/\"x\"", false},
        {"https://s.example/'x'", false},
        {"https://s.example/<b>", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsShortUrl(c.text), c.address) << '"' << c.text << '"';
    }
    EXPECT_EQ(ShortUrlIn(" https://s.example/a\r\n"), "https://s.example/a");
}

}  // namespace
}  // namespace brevix::webkit
