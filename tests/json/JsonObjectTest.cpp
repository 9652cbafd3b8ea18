#include "JsonObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace brevix {
namespace {

JsonObject Parsed(const std::string& json) {
    JsonObject object;
    EXPECT_TRUE(object.Parse(json)) << json;
    return object;
}

TEST(JsonObject, ParseResult) {
    struct Case {
        const char* json;
        bool parses;
        const char* held;
    };
    const Case cases[] = {
        {"{\"a\":1}", true, "{\"a\":1}"},
        {"0", true, "0"},
        {"false", true, "false"},
        {"\"\"", true, "\"\""},
        {"", false, "null"},
        {"null", false, "null"},
        {"{", false, "null"},
        {"[1,]", false, "null"},
        // Nothing but blanks may follow the value, a zero byte least of all.
        {"{\"a\":1} \r\n\t", true, "{\"a\":1}"},
        {"{\"a\":1} x", false, "null"},
        {"{\"a\":1}{}", false, "null"},
    };
    for (const Case& c : cases) {
        JsonObject object;
        EXPECT_EQ(object.Parse(c.json), c.parses) << c.json;
        EXPECT_EQ(object.ToJson(), c.held) << c.json;
    }
    EXPECT_EQ(JsonObject().ToJson(), "{}");
    for (const std::string& zero :
         {std::string("{\"a\":1}\0garbage", 15), std::string("{\"a\":1}\0", 8),
          std::string("{\"a\":\"x\0y\"}", 12)}) {
        JsonObject object;
        EXPECT_FALSE(object.Parse(zero)) << zero.size();
    }
}

TEST(JsonObject, TypeOf) {
    JsonObject object = Parsed(R"({"s":"x","n":1.5,"b":false,"o":{},"a":[0],"z":null,"e":""})");
    struct Case {
        const char* path;
        int32_t type;
    };
    const Case cases[] = {
        {"s", JsonObject::kString},     {"e", JsonObject::kString},
        {"n", JsonObject::kNumber},     {"b", JsonObject::kBoolean},
        {"o", JsonObject::kObject},     {"a", JsonObject::kArray},
        {"a[0]", JsonObject::kNumber},  {"", JsonObject::kObject},
        {"z", JsonObject::kNone},       {"missing", JsonObject::kNone},
        {"s.x", JsonObject::kNone},     {"a[1]", JsonObject::kNone},
        {"a..b", JsonObject::kInvalid}, {"a[-1]", JsonObject::kInvalid},
        {"a;b", JsonObject::kInvalid},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(object.TypeOf(c.path), c.type) << c.path;
        EXPECT_EQ(object.Has(c.path), c.type > 0) << c.path;
    }
}

TEST(JsonObject, CountAndKeysSeeOnlyRealMembers) {
    struct Case {
        const char* json;
        const char* path;
        TextList names;
    };
    const Case cases[] = {
        {"{}", "", {}},
        {R"({"a":1,"b":2,"c":3})", "", {"a", "b", "c"}},
        {R"({"b":1,"a":2,"b":3})", "", {"b", "a"}},
        {"[1,2,3,4,5]", "", {"0", "1", "2", "3", "4"}},
        {R"({"x,y":1})", "", {"x,y"}},
        {R"({"o":{"toJSONString":1,"parseJSON":2}})", "o", {"toJSONString", "parseJSON"}},
        {R"({"s":"abc","n":1})", "s", {}},
        {R"({"s":"abc","n":1})", "missing", {}},
        {R"({"s":"abc","n":1})", "a..b", {}},
    };
    for (const Case& c : cases) {
        JsonObject object = Parsed(c.json);
        TextList names = {"left over"};
        EXPECT_EQ(object.Keys(names, c.path), static_cast<int32_t>(c.names.size())) << c.json;
        EXPECT_EQ(names, c.names) << c.json;
        EXPECT_EQ(object.Count(c.path), static_cast<int32_t>(c.names.size())) << c.json;
    }
}

TEST(JsonObject, InsertionOrderAndRepeatedKeys) {
    JsonObject object;
    object.SetText("b", "1");
    object.SetText("a", "2");
    object.SetNumber("b", 3);
    EXPECT_EQ(object.ToJson(), R"({"b":3,"a":"2"})");
    EXPECT_EQ(Parsed(R"({"a":1,"b":2,"a":3})").ToJson(), R"({"a":3,"b":2})");
}

TEST(JsonObject, ObjectOfManyMembersKeepsOrderAndTheLastOfRepeatedNames) {
    // Members past the first few are found through an index: repeats on both sides.
    constexpr int kMembers = 150000;
    std::string text = "{";
    for (int i = 0; i < kMembers; ++i) {
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    text += R"("k5":"five","k149998":"late"})";
    JsonObject object = Parsed(text);
    EXPECT_EQ(object.Count(), kMembers);
    EXPECT_EQ(object.GetText("k5"), "five");
    EXPECT_EQ(object.GetText("k149998"), "late");
    EXPECT_EQ(object.GetNumber("k149999"), 149999);
    TextList names;
    object.Keys(names);
    ASSERT_EQ(names.size(), static_cast<size_t>(kMembers));
    EXPECT_EQ(names[5], "k5");
    EXPECT_EQ(names.back(), "k149999");
}

// A chain of `links` objects {"a":...} around {}: nested links + 1 deep.
std::string Chain(int links) {
    std::string text;
    for (int i = 0; i < links; ++i) {
        text += R"({"a":)";
    }
    return text + "{}" + std::string(static_cast<size_t>(links), '}');
}

TEST(JsonObject, ValuesBuiltThroughTheApiStayWithinTheNestingLimit) {
    // At the limit: the root object holds a value 511 deep.
    JsonObject atLimit;
    atLimit.SetJson("a", Chain(510));
    EXPECT_EQ(atLimit.TypeOf("a"), JsonObject::kObject);
    atLimit.SetJson("a", Chain(511));
    EXPECT_EQ(atLimit.GetJson("a"), Chain(510));

    // Deep values stacked onto each other, each one within the limit by itself: a
    // value deeper than the limit would not read back.
    JsonObject stacked;
    stacked.SetJson("a", "{}");
    std::string path = "a";
    for (int round = 0; round < 3; ++round) {
        stacked.SetJson(path + ".a", Chain(500));
        stacked.Push("[]", path + ".list", true);
        for (int i = 0; i <= 500; ++i) {
            path += ".a";
        }
    }
    // An array around a value 512 deep would be one too many, pushed at once or later.
    JsonObject pushed;
    pushed.Push(Chain(511), "", true);
    EXPECT_EQ(pushed.ToJson(), "{}");
    pushed.Reset(JsonObject::kArray);
    pushed.Push(Chain(511), "", true);
    pushed.Push(Chain(510), "", true);
    EXPECT_EQ(pushed.Count(), 1);

    for (const JsonObject* built : {&atLimit, &stacked, &pushed}) {
        JsonObject readBack;
        const Text text = built->ToJson();
        EXPECT_TRUE(readBack.Parse(text));
        EXPECT_TRUE(readBack.ToJson() == text);  // not printed: pages of braces
    }
}

TEST(JsonObject, SetTextStoresExactlyTheText) {
    const std::string value = "it's \"quoted\" \\ a\r\nb ');alert(1);//";
    JsonObject object;
    object.SetText("a", value);
    EXPECT_EQ(object.GetText("a"), value);
    EXPECT_EQ(object.GetJson("a"), R"("it's \"quoted\" \\ a\r\nb ');alert(1);//")");
}

TEST(JsonObject, Writes) {
    struct Case {
        const char* name;
        void (*write)(JsonObject&);
        const char* expected;
    };
    const char* start = R"({"a":{"b":1},"list":[1,2],"n":5})";
    const Case cases[] = {
        {"set nested member", [](JsonObject& o) { o.SetText("a.c", "x"); },
         R"({"a":{"b":1,"c":"x"},"list":[1,2],"n":5})"},
        {"no member is made on the way", [](JsonObject& o) { o.SetText("x.y", "v"); }, start},
        {"member of a number", [](JsonObject& o) { o.SetText("n.y", "v"); }, start},
        {"bad path", [](JsonObject& o) { o.SetText("a;b", "v"); }, start},
        {"as JSON", [](JsonObject& o) { o.SetText("a", R"([true,{"k":null}])", true); },
         R"({"a":[true,{"k":null}],"list":[1,2],"n":5})"},
        {"as JSON, empty text is {}", [](JsonObject& o) { o.SetText("n", "", true); },
         R"({"a":{"b":1},"list":[1,2],"n":{}})"},
        {"as JSON, not JSON", [](JsonObject& o) { o.SetText("n", "{x", true); }, start},
        {"SetJson", [](JsonObject& o) { o.SetJson("list[1]", "\"two\""); },
         R"({"a":{"b":1},"list":[1,"two"],"n":5})"},
        {"SetJson, empty text", [](JsonObject& o) { o.SetJson("n", ""); }, start},
        {"SetJson, too deep", [](JsonObject& o) { o.SetJson("n", std::string(600, '[')); }, start},
        {"array grows with null", [](JsonObject& o) { o.SetNumber("list[4]", 9); },
         R"({"a":{"b":1},"list":[1,2,null,null,9],"n":5})"},
        {"huge index", [](JsonObject& o) { o.SetNumber("list[99999999999]", 9); }, start},
        {"SetNumber keeps 13 digits", [](JsonObject& o) { o.SetNumber("n", 0.1 + 0.2); },
         R"({"a":{"b":1},"list":[1,2],"n":0.3})"},
        {"SetNumber, NaN", [](JsonObject& o) { o.SetNumber("n", std::nan("")); }, start},
        {"empty key is the whole value", [](JsonObject& o) { o.SetJson("", "[1]"); }, "[1]"},
        {"SetValue", [](JsonObject& o) { o.SetValue("t"); }, "\"t\""},
        {"SetValue raw", [](JsonObject& o) { o.SetValue("[2]", true); }, "[2]"},
        {"SetValue raw, not JSON", [](JsonObject& o) { o.SetValue("[", true); }, start},
        {"Clear", [](JsonObject& o) { o.Clear(); }, "{}"},
        {"Reset 0", [](JsonObject& o) { o.Reset(0); }, "{}"},
        {"Reset 4", [](JsonObject& o) { o.Reset(4); }, "{}"},
        {"Reset 5", [](JsonObject& o) { o.Reset(5); }, "[]"},
        {"Reset 6", [](JsonObject& o) { o.Reset(6); }, start},
    };
    for (const Case& c : cases) {
        JsonObject object = Parsed(start);
        c.write(object);
        EXPECT_EQ(object.ToJson(), c.expected) << c.name;
    }
}

TEST(JsonObject, Push) {
    struct Case {
        const char* name;
        const char* value;
        const char* path;
        bool raw;
        const char* expected;
    };
    const Case cases[] = {
        {"onto an array", "x", "list", false, R"({"n":5,"list":[1,"x"]})"},
        {"a number becomes an array", "x", "n", false, R"({"n":["x"],"list":[1]})"},
        {"a missing member is made", "x", "m", false, R"({"n":5,"list":[1],"m":["x"]})"},
        {"raw", R"({"k":2})", "list", true, R"({"n":5,"list":[1,{"k":2}]})"},
        {"raw, not JSON", "{k", "n", true, R"({"n":5,"list":[1]})"},
        {"the whole value", "x", "", false, R"(["x"])"},
        {"bad path", "x", "list[", false, R"({"n":5,"list":[1]})"},
    };
    for (const Case& c : cases) {
        JsonObject object = Parsed(R"({"n":5,"list":[1]})");
        object.Push(c.value, c.path, c.raw);
        EXPECT_EQ(object.ToJson(), c.expected) << c.name;
    }
}

TEST(JsonObject, Elements) {
    JsonObject object = Parsed(R"([{"u":"a"},2.5,"s",true])");
    EXPECT_EQ(object.GetElementText(0, "", true), R"({"u":"a"})");
    EXPECT_EQ(object.GetElementText(0), R"({"u":"a"})");
    EXPECT_EQ(object.GetElementText(1), "2.5");
    EXPECT_EQ(object.GetElementText(2), "s");
    EXPECT_EQ(object.GetElementText(2, "", true), "\"s\"");
    EXPECT_EQ(object.GetElementText(3), "true");
    EXPECT_EQ(object.GetElementText(4), "");
    EXPECT_EQ(object.GetElementText(-1), "");
    EXPECT_EQ(object.GetElementObject(0).GetText("u"), "a");
    EXPECT_EQ(object.GetElementObject(9).ToJson(), "null");

    JsonObject nested = Parsed(R"({"list":[["x","y"]]})");
    EXPECT_EQ(nested.GetElementText(1, "list[0]"), "y");

    object.SetElement(1, "b");
    object.SetElement(5, "[0]", true);
    object.SetElement(-1, "no");
    EXPECT_EQ(object.ToJson(), R"([{"u":"a"},"b","s",true,null,[0]])");
    object.RemoveElement(0);
    object.RemoveElement(-1);
    object.RemoveElement(10);
    EXPECT_EQ(object.ToJson(), R"(["b","s",true,null])");

    JsonObject notArray = Parsed(R"({"a":1})");
    notArray.SetElement(0, "x");
    notArray.RemoveElement(0);
    EXPECT_EQ(notArray.ToJson(), R"({"a":1})");
}

TEST(JsonObject, RemoveByPath) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"list[1]", R"({"list":["a","c"],"n":1})"},
        {"list[-1]", R"({"list":["a","b"],"n":1})"},
        {"list[ 2]", R"({"list":["a","b"],"n":1})"},
        {"list[\xA3\xB1]", R"({"list":["a","c"],"n":1})"},  // full-width 1
        {"list[1].b[2]", R"({"list":["a","c"],"n":1})"},
        {"list[x]", R"({"list":["b","c"],"n":1})"},  // no digits read as 0
        {"list[7]", R"({"list":["a","b","c"],"n":1})"},
        {"list", R"({"list":["a","b","c"],"n":1})"},
        {"n[0]", R"({"list":["a","b","c"],"n":1})"},
        {"missing[0]", R"({"list":["a","b","c"],"n":1})"},
        {"a;b[0]", R"({"list":["a","b","c"],"n":1})"},
    };
    for (const Case& c : cases) {
        JsonObject object = Parsed(R"({"list":["a","b","c"],"n":1})");
        object.RemoveByPath(c.path);
        EXPECT_EQ(object.ToJson(), c.expected) << c.path;
    }
    JsonObject array = Parsed("[1,2,3]");
    array.RemoveByPath("[0]");
    EXPECT_EQ(array.ToJson(), "[2,3]");
}

TEST(JsonObject, ReadsOfEachKind) {
    JsonObject object = Parsed(R"({"n":0.1,"third":0.333333333333333333,"b":true,"o":{"k":[1]},
        "z":null,"big":1e21})");
    EXPECT_EQ(object.GetText("n"), "0.1");
    EXPECT_EQ(object.GetText("third"), "0.3333333333333");
    EXPECT_EQ(object.GetText("big"), "1e+21");
    EXPECT_EQ(object.GetJson("third"), "0.3333333333333333");
    EXPECT_EQ(object.GetText("b"), "true");
    EXPECT_EQ(object.GetText("o"), R"({"k":[1]})");
    EXPECT_EQ(object.GetText("z"), "");
    EXPECT_EQ(object.GetJson("z"), "null");
    EXPECT_EQ(object.GetJson("missing"), "");
    EXPECT_EQ(object.GetText(""), object.ToJson());
    EXPECT_EQ(object.GetNumber("n"), 0.1);
    EXPECT_EQ(object.GetNumber("b"), 0);
    EXPECT_EQ(object.GetNumber("o.k[0]"), 1);
    EXPECT_EQ(object.GetObject("missing").ToJson(), "null");
}

TEST(JsonObject, GetNumberReadsANumberWrittenAsText) {
    struct Case {
        const char* text;
        double number;
    };
    const Case cases[] = {
        {"5", 5},        {" 2.5\t", 2.5}, {"-3", -3}, {"+4", 4},   {"1e3", 1000},
        {".5", 0.5},     {"", 0},         {"abc", 0}, {"5abc", 0}, {"0x10", 0},
        {"Infinity", 0}, {"nan", 0},      {"+-1", 0}, {"--1", 0},  {"1e400", 0},
    };
    for (const Case& c : cases) {
        JsonObject object;
        object.SetText("n", c.text);
        EXPECT_EQ(object.GetNumber("n"), c.number) << c.text;
    }
}

TEST(JsonObject, CopiesShareAndObjectsTakenOutDoNot) {
    JsonObject original = Parsed(R"({"o":{"k":1}})");
    JsonObject copy = original;
    copy.SetNumber("o.k", 2);
    EXPECT_EQ(original.GetText("o.k"), "2");
    original.Clear();
    EXPECT_EQ(copy.ToJson(), "{}");

    JsonObject source = Parsed(R"({"o":{"k":1},"list":[{"k":1}]})");
    JsonObject part = source.GetObject("o");
    JsonObject element = source.GetElementObject(0, "list");
    part.SetNumber("k", 5);
    element.SetNumber("k", 6);
    source.SetNumber("o.k", 7);
    EXPECT_EQ(part.ToJson(), R"({"k":5})");
    EXPECT_EQ(element.ToJson(), R"({"k":6})");
    EXPECT_EQ(source.ToJson(), R"({"o":{"k":7},"list":[{"k":1}]})");

    // Parse and Initialize start a fresh value of their own.
    JsonObject handle = source;
    handle.Parse("[1]");
    EXPECT_EQ(source.GetText("o.k"), "7");
    handle = source;
    handle.Initialize();
    EXPECT_EQ(handle.ToJson(), "{}");
    EXPECT_EQ(source.GetText("o.k"), "7");
}

TEST(JsonObject, GbkTextsInAndOut) {
    const std::string name = "\xC3\xFB";           // GBK 名
    const std::string value = "\xD6\xD0\xCE\xC4";  // GBK 中文
    JsonObject object;
    object.SetText(name, value);
    object.Push(value, "list");
    EXPECT_EQ(object.ToJson(), "{\"" + name + "\":\"" + value + "\",\"list\":[\"" + value + "\"]}");
    EXPECT_EQ(object.GetText(name), value);
    EXPECT_EQ(object.GetElementText(0, "list"), value);
    TextList names;
    object.Keys(names);
    EXPECT_EQ(names, (TextList{name, "list"}));

    // A member that GBK cannot hold comes out as the converter's "?".
    JsonObject emoji = Parsed(R"({"e":"a\ud83d\ude00b"})");
    EXPECT_EQ(emoji.GetText("e"), "a?b");
    EXPECT_EQ(emoji.ToJson(), R"({"e":"a?b"})");
}

}  // namespace
}  // namespace brevix
