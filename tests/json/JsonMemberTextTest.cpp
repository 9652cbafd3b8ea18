#include "JsonMemberText.h"

#include <gtest/gtest.h>

#include <string>

namespace brevix {
namespace {

// The seven-line info text a plug-in reports about itself.
const std::string kInfoText =
    "{\r\n"
    "    \"API\": \"tern\",\r\n"
    "    \"Version\": \"1.0\",\r\n"
    "    \"Date\": \"2024-01-01\",\r\n"
    "    \"Author\": \"\xD5\xC5\xC8\xFD\",\r\n"  // GBK 张三
    "    \"Deploy\": false\r\n"
    "}";

TEST(JsonMemberText, ReadsEveryFieldOfAnInfoText) {
    struct Case {
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"API", "tern"},        {"Version", "1.0"},
        {"Date", "2024-01-01"}, {"Author", "\xD5\xC5\xC8\xFD"},
        {"Deploy", "false"},    {"Missing", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonMemberText(kInfoText, c.key), c.expected) << c.key;
    }
}

TEST(JsonMemberText, SeveralKeysReadAsOneByOne) {
    const std::string texts[] = {kInfoText, "not json", "", R"({"a":[1],"b":true})"};
    for (const std::string& text : texts) {
        const TextList members = JsonMemberTexts(text, {"API", "Deploy", "a", "b", "Missing"});
        EXPECT_EQ(members, (TextList{JsonMemberText(text, "API"), JsonMemberText(text, "Deploy"),
                                     JsonMemberText(text, "a"), JsonMemberText(text, "b"),
                                     JsonMemberText(text, "Missing")}))
            << text;
    }
}

TEST(JsonMemberText, MemberForms) {
    struct Case {
        const char* name;
        std::string json, key, expected;
    };
    const Case cases[] = {
        {"true", R"({"Deploy":true})", "Deploy", "true"},
        {"null member", R"({"a":null})", "a", "null"},
        {"nested object is compact", R"({"a": { "b" : [1, 2.0], "c": "x" }})", "a",
         R"({"b":[1,2],"c":"x"})"},
        {"empty array", R"({"a":[]})", "a", "[]"},
        {"number", R"({"a":2.5})", "a", "2.5"},
        {"whole number", R"({"a":100.0})", "a", "100"},
        {"big number", R"({"a":1e21})", "a", "1e+21"},
        {"integer beyond 2^53", R"({"a":12345678901234567890})", "a", "12345678901234567000"},
        {"negative zero", R"({"a":-0})", "a", "0"},
        {"escaped slashes", R"({"status":1,"tinyurl":"http:\/\/t.example\/abc"})", "tinyurl",
         "http://t.example/abc"},
        {"string keeps quotes and backslashes", R"({"a":"say \"hi\" \\ bye"})", "a",
         "say \"hi\" \\ bye"},
        {"repeated member takes the last value", R"({"a":1,"b":2,"a":3})", "a", "3"},
        {"line breaks inside a string are removed", "{\"a\":\"x\r\ny\"}", "a", "xy"},
        {"character GBK cannot hold", R"({"a":"x\ud83d\ude00y"})", "a", "x?y"},
        {"GBK member name", "{\"\xD6\xD0\":\"\xCE\xC4\"}", "\xD6\xD0", "\xCE\xC4"},
        {"invalid GBK byte", "{\"a\":\"\x81\"}", "a", "?"},
        {"escaped NUL", R"({"a":"x\u0000y"})", "a", std::string("x\0y", 3)},
        {"path into an array", R"({"data":{"list":[{"url":"u0"},{"url":"u1"}]}})",
         "data.list[1].url", "u1"},
        {"top-level array", R"(["x","y"])", "[1]", "y"},
        {"member of a number", "0", "a", ""},
        {"index past the end", R"({"a":[1]})", "a[99999999999]", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonMemberText(c.json, c.key), c.expected) << c.name;
    }
}

TEST(JsonMemberText, KeysOutsideThePathFormReadNothing) {
    const std::string json = R"({"a":{"b":1},"constructor":"c"})";
    for (const char* key : {"a..b", "a[", "a[-1]", "a;b", "a.b)", "__proto__", "toString", "a b",
                            ".a", "a.", "1a", "a[0", "a]", "this"}) {
        EXPECT_EQ(JsonMemberText(json, key), "") << key;
    }
    EXPECT_EQ(JsonMemberText(json, "constructor"), "c");
}

TEST(JsonMemberText, TextThatIsNotJsonFails) {
    const std::string deep(1 << 20, '[');
    const std::string nested = std::string(512, '[') + std::string(512, ']');
    const std::string tooNested = std::string(513, '[') + std::string(513, ']');
    const std::string cases[] = {
        "",
        "null",
        " null ",
        "abc",
        "{\"a\":",
        "{'a':1}",
        "{\"a\":1} x",
        std::string("{\"a\":\"x\0y\"}", 11),
        "{\"a\":1e400}",
        deep,
        tooNested,
    };
    for (const std::string& json : cases) {
        EXPECT_EQ(JsonMemberText(json, "a"), kJsonParseFailed) << json.substr(0, 40);
    }
    EXPECT_EQ(JsonMemberText(nested, "a"), "");
    EXPECT_EQ(JsonMemberText("\"[[[[\"", "a"), "");
}

TEST(JsonMemberText, ScalarTopLevelTextsParse) {
    for (const char* json : {"0", "false", "\"\""}) {
        EXPECT_EQ(JsonMemberText(json, "a"), "") << json;
    }
}

TEST(JsonMemberText, VeryLongString) {
    const std::string value(1 << 20, 'x');
    EXPECT_EQ(JsonMemberText("{\"a\":\"" + value + "\"}", "a"), value);
}

}  // namespace
}  // namespace brevix
