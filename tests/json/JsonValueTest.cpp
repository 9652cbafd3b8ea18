#include "JsonValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brevix {
namespace {

TEST(FormatJsNumber, ScriptLanguageLayout) {
    struct Case {
        double number;
        const char* expected;
    };
    const Case cases[] = {
        {2.5, "2.5"},
        {100, "100"},
        {-1.5, "-1.5"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1234.5678, "1234.5678"},
        {1e20, "100000000000000000000"},
        {1.2345678901234568e20, "123456789012345680000"},
        {1e21, "1e+21"},
        {-1.5e300, "-1.5e+300"},
        {0.000001, "0.000001"},
        {1.5e-6, "0.0000015"},
        {1e-7, "1e-7"},
        {1.25e-7, "1.25e-7"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatJsNumber(c.number), c.expected) << c.expected;
    }
}

TEST(FormatNumber13g, ThirteenSignificantDigits) {
    EXPECT_EQ(FormatNumber13g(0.1 + 0.2), "0.3");
    EXPECT_EQ(FormatNumber13g(1.0 / 3), "0.3333333333333");
    EXPECT_EQ(FormatNumber13g(123456789012345.0), "1.234567890123e+14");
    EXPECT_EQ(FormatNumber13g(100), "100");
}

TEST(StringifyJson, EscapesOnlyQuotesBackslashesAndControlCharacters) {
    const Json value = "q\" b\\ /\b\f\n\r\t\x01\x1f\x7f \xC3\xA9";
    EXPECT_EQ(StringifyJson(value), "\"q\\\" b\\\\ /\\b\\f\\n\\r\\t\\u0001\\u001f\x7f \xC3\xA9\"");
}

TEST(StringifyJson, CompactInInsertionOrder) {
    std::optional<Json> value =
        ParseJson(R"( { "z" : [ 1 , true , null ] , "a" : { } , "m" : "" } )");
    ASSERT_TRUE(value);
    EXPECT_EQ(StringifyJson(*value), R"({"z":[1,true,null],"a":{},"m":""})");
}

TEST(ParseJson, NumbersAreDoubles) {
    std::optional<Json> value = ParseJson("[12345678901234567890, -5, 7]");
    ASSERT_TRUE(value);
    for (const Json& number : *value) {
        EXPECT_TRUE(number.is_number_float()) << number;
    }
    EXPECT_EQ((*value)[0].get<double>(), 12345678901234567890.0);
    EXPECT_EQ((*value)[1].get<double>(), -5.0);
}

TEST(ParseJson, NestingLimit) {
    const auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<size_t>(depth), open) +
               std::string(static_cast<size_t>(depth), close);
    };
    EXPECT_TRUE(ParseJson(nested(kMaxJsonNesting, '[', ']')));
    EXPECT_FALSE(ParseJson(nested(kMaxJsonNesting + 1, '[', ']')));
    EXPECT_FALSE(ParseJson(std::string(1 << 20, '[')));
    std::string objects;
    for (int i = 0; i <= kMaxJsonNesting; ++i) {
        objects += "{\"a\":";
    }
    objects += "1" + std::string(kMaxJsonNesting + 1, '}');
    EXPECT_FALSE(ParseJson(objects));
    // Brackets inside strings, escaped quotes included, are not nesting.
    EXPECT_TRUE(ParseJson("[\"\\\"" + std::string(1000, '[') + "\"]"));
}

}  // namespace
}  // namespace brevix
