#include "QueryParams.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Charset.h"

namespace brevix {
namespace {

using Pairs = std::vector<std::pair<Text, Text>>;

Pairs PairsOf(const QueryParams& params) {
    Pairs pairs;
    TextList names = params.Names();
    TextList values = params.Values();
    EXPECT_EQ(names.size(), values.size());
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        pairs.emplace_back(names[i], values[i]);
    }
    return pairs;
}

QueryParams Filled(const Pairs& pairs) {
    QueryParams params;
    for (const auto& [name, value] : pairs) {
        params.Add(name, value);
    }
    return params;
}

struct AddQueryCase {
    const char* query;
    Pairs want;
};

TEST(QueryParams, AddQuerySplitsItemsWithoutDecoding) {
    const AddQueryCase cases[] = {
        {"", {}},
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"a=1&&b=2", {{"a", "1"}, {"", ""}, {"b", "2"}}},
        {"a=1&", {{"a", "1"}}},
        {"&", {{"", ""}}},
        {"a=b=c", {{"a", "c"}}},
        {"noequals", {{"", ""}}},
        {"=v&k=", {{"", "v"}, {"k", ""}}},
        {"x=%20+", {{"x", "%20+"}}},
    };
    for (const auto& c : cases) {
        QueryParams params;
        params.AddQuery(c.query);
        EXPECT_EQ(PairsOf(params), c.want) << "query: " << c.query;
    }
}

TEST(QueryParams, AddConvertsValuesToUtf8OnlyWhenAsked) {
    QueryParams params;
    Text gbk = Utf8ToLocal("中");
    params.Add(gbk, gbk);
    params.Add(gbk, gbk, true);
    params.AddQuery(gbk + "=" + gbk, true);
    EXPECT_EQ(PairsOf(params), (Pairs{{gbk, gbk}, {gbk, "中"}, {gbk, "中"}}));
}

TEST(QueryParams, LookupsTakeTheFirstPairOfAName) {
    QueryParams params = Filled({{"n", "v1"}, {"N", "upper"}, {"n", "v2"}});
    EXPECT_EQ(params.Get("n"), "v1");
    EXPECT_EQ(params.Get("N"), "upper");
    EXPECT_EQ(params.Get("missing"), "");

    params.Set("n", "w");
    EXPECT_EQ(PairsOf(params), (Pairs{{"n", "w"}, {"N", "upper"}, {"n", "v2"}}));
    params.Set("new", "x");
    EXPECT_EQ(PairsOf(params).back(), (std::pair<Text, Text>{"new", "x"}));

    params.Remove("n");
    EXPECT_EQ(PairsOf(params), (Pairs{{"N", "upper"}, {"n", "v2"}, {"new", "x"}}));
    params.Remove("missing");
    EXPECT_EQ(PairsOf(params).size(), 3u);

    params.Clear();
    EXPECT_TRUE(PairsOf(params).empty());
}

TEST(QueryParams, EmptyNameIsAName) {
    QueryParams params;
    params.AddQuery("&a=1");
    EXPECT_EQ(params.Get(""), "");
    params.Set("", "e");
    EXPECT_EQ(PairsOf(params), (Pairs{{"", "e"}, {"a", "1"}}));
}

TEST(QueryParams, CopyIsIndependent) {
    QueryParams original = Filled({{"a", "1"}});
    QueryParams copy = original.Copy();
    copy.Set("a", "2");
    copy.Add("b", "3");
    EXPECT_EQ(PairsOf(original), (Pairs{{"a", "1"}}));
    EXPECT_EQ(PairsOf(copy), (Pairs{{"a", "2"}, {"b", "3"}}));
}

struct RenderCase {
    Pairs pairs;
    Text query;
    Text encodedQuery;
    Text headers;
    Text encodedHeaders;
    Text json;
};

TEST(QueryParams, RendersQueryHeadersAndJson) {
    const Text gbk = Utf8ToLocal("中");
    const RenderCase cases[] = {
        {{}, "", "", "", "", "{}"},
        {{{"a", "1"}, {"b", "x y"}},
         "a=1&b=x y",
         "a=1&b=x%20y",
         "a: 1\r\nb: x y",
         "a: 1\r\nb: x%20y",
         R"({"a":"1","b":"x y"})"},
        {{{"n m", "_~/\"\\"}},
         "n m=_~/\"\\",
         "n m=%5F%7E%2F%22%5C",
         "n m: _~/\"\\",
         "n m: %5F%7E%2F%22%5C",
         R"({"n m":"_~/\"\"})"},
        {{{"k", gbk}}, "k=" + gbk, "k=%D6%D0", "k: " + gbk, "k: %D6%D0", "{\"k\":\"" + gbk + "\"}"},
        {{{"q\"", ","}, {"", ""}},
         "q\"=,&=",
         "q\"=%2C&=",
         "q\": ,\r\n: ",
         "q\": %2C\r\n: ",
         R"({"q"":",","":""})"},
    };
    for (const auto& c : cases) {
        QueryParams params = Filled(c.pairs);
        SCOPED_TRACE(c.query);
        EXPECT_EQ(params.ToQuery(), c.query);
        EXPECT_EQ(params.ToQuery(true), c.encodedQuery);
        EXPECT_EQ(params.ToHeaders(), c.headers);
        EXPECT_EQ(params.ToHeaders(true), c.encodedHeaders);
        EXPECT_EQ(params.ToJson(), c.json);
    }
}

TEST(QueryParams, TrimAffixCutsTheEndThenTheBeginningAndWritesBack) {
    const struct {
        Text text;
        Text affix;
        Text want;
    } cases[] = {
        {"a,b,", ",", "a,b"}, {",a,", ",", "a"},  {",,", ",", ""},   {",", ",", ""},
        {",,,", ",", ","},    {"abc", "", "abc"}, {"xyx", "x", "y"}, {"ab", "abc", "ab"},
        {"abab", "ab", ""},   {"A,", ",", "A"},   {"", ",", ""},
    };
    for (const auto& c : cases) {
        Text text = c.text;
        EXPECT_EQ(QueryParams::TrimAffix(text, c.affix), c.want) << c.text << " / " << c.affix;
        EXPECT_EQ(text, c.want);
    }
}

TEST(QueryParams, EscapeQuotesTouchesOnlyDoubleQuotes) {
    EXPECT_EQ(QueryParams::EscapeQuotes(R"(a"b\"c'd)"), R"(a\"b\\"c'd)");
    EXPECT_EQ(QueryParams::EscapeQuotes(""), "");
}

}  // namespace
}  // namespace brevix
