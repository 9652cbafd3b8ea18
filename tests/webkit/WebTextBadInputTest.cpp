// The web text routines over arbitrary bytes and over long inputs: no crash,
// no read past the end (the sanitizer build checks), and each result keeps
// the routine's promise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HttpText.h"
#include "NastyTexts.h"

namespace brevix {
namespace {

using testing_support::CharWidthAt;

std::vector<std::string> NastyTexts(size_t count) {
    static constexpr char kBytes[] =
        "@\x81\x40\r\na\0S\xA1 ;=:/\xFF"
        "9-";
    return testing_support::NastyTexts(
        {kBytes, sizeof kBytes - 1},
        {"", "\x81", "http://", "https://\x81", ":", "Set-Cookie: ", "http://h:99999999999999"},
        count, 14);
}

// True when some character (a byte of 0x80 or more takes the next one with it)
// is a blank: the ASCII space or the full-width space.
bool HasBlankCharacter(const std::string& text) {
    for (size_t pos = 0; pos < text.size();) {
        if (text[pos] == ' ' || text.compare(pos, 2, "\xA1\xA1") == 0) {
            return true;
        }
        pos += CharWidthAt(text, pos);
    }
    return false;
}

TEST(WebTextBadInput, EveryRoutineKeepsItsPromise) {
    for (const std::string& text : NastyTexts(600)) {
        SCOPED_TRACE(testing::PrintToString(text));
        for (const std::string& address : {text, "http://" + text, "HTTPS://h:" + text}) {
            std::string host = UrlHost(address);
            EXPECT_EQ(UrlHost(address, true).compare(0, host.size(), host), 0);
            EXPECT_GE(UrlPort(address), 0);
            EXPECT_EQ(UrlPath(address).front(), '/');
        }
        std::string headers = NormalizeHeaderNames(text);
        EXPECT_FALSE(headers.ends_with("\r\n"));
        EXPECT_EQ(headers.find("\r\n\r\n"), std::string::npos);
        TextAfterColon(text);
        CookiesFromReply("Set-Cookie: " + text);
        std::string cookies = text;
        std::string reply = text + ";a=deleted";
        std::string merged = MergeCookies(cookies, reply);
        EXPECT_EQ(cookies, merged);
        EXPECT_FALSE(HasBlankCharacter(reply));
        JoinUnique(text, ";");
        JoinUnique(text, "");
        CookieName(text);
    }
}

TEST(WebTextBadInput, LongInputsFinish) {
    std::string pairs;
    std::string headers;
    for (int i = 0; i < 50000; ++i) {
        std::string n = std::to_string(i);
        pairs += "k" + n + "=v; ";
        headers += "x-h" + n + ": v\r\n";
    }
    EXPECT_EQ(JoinUnique(pairs + pairs, "; "), pairs.substr(0, pairs.size() - 2));
    std::string cookies = pairs;
    std::string reply = pairs;
    EXPECT_EQ(MergeCookies(cookies, reply).size(), pairs.size() - 2);
    EXPECT_EQ(NormalizeHeaderNames(headers).size(), headers.size() - 2);
}

}  // namespace
}  // namespace brevix
