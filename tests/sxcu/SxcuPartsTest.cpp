// The engine's own small parsers: XML paths, redirect targets, template nesting.
#include <gtest/gtest.h>

#include "ReplyFetch.h"
#include "TemplateSyntax.h"
#include "XmlPath.h"

namespace brevix::sxcu {
namespace {

// One document covers the path forms. A path that matches nothing is a successful outcome without
// a value, not an error.
TEST(XmlPathValue, SimplePaths) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"boom\">]>\n<!-- note -->"
        "<r xmlns:a=\"urn:a\"><item id=\"1\">one</item><item id=\"2\">t<b>w</b>o</item>"
        "<a:link>l&lt;&#x4E2D;&#25991;</a:link><c><![CDATA[<raw>]]></c></r>";
    // Without an index the first match wins, and indexes start at 1, so item[0] finds nothing. For
    // item 2, `t<b>w</b>o`, the element's value is "two", while text() joins only its direct text
    // to "to". "link" finds <a:link> because the prefix is not compared.
    const struct {
        const char* path;
        std::optional<std::string> value;
    } cases[] = {
        {"/r/item", "one"},
        {"r/item[2]", "two"},
        {"/r/item[2]/text()", "to"},
        {"//item[2]/@id", "2"},
        {"//b", "w"},
        {"/r/*[3]", "l<中文"},
        {"/r/link", "l<中文"},
        {"/r/c", "<raw>"},
        {"/r/item[3]", std::nullopt},
        {"/x", std::nullopt},
        {"/r/item[0]", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const XmlPathOutcome value = XmlPathValue(xml, c.path);
        ASSERT_TRUE(value.ok()) << value.error();
        EXPECT_EQ(value.value(), c.value);
    }
    // Malformed documents are treated like a path without a match.
    for (const char* broken : {"<r><a></r>", "<r>&unknown;</r>", "<r a=1/>", "<r></r><", "text"}) {
        SCOPED_TRACE(broken);
        const XmlPathOutcome value = XmlPathValue(broken, "/r");
        ASSERT_TRUE(value.ok()) << value.error();
        EXPECT_EQ(value.value(), std::nullopt);
    }
}

TEST(ResolveLocation, AgainstTheAddressThatAnswered) {
    const std::string base = "http://h.example:81/a/b?q=1";
    // Port, path and query are all present to show what each form keeps: "//" only the scheme,
    // "/x" also host and port, "c" replaces the last segment b, and "?z=2" keeps the path but
    // swaps the query.
    const struct {
        const char* location;
        const char* resolved;
    } cases[] = {
        {"https://o.example/x", "https://o.example/x"},
        {"HTTP://O.example/x", "HTTP://O.example/x"},
        {"//o.example/x", "http://o.example/x"},
        {"/x?y=1", "http://h.example:81/x?y=1"},
        {"c", "http://h.example:81/a/c"},
        {"?z=2", "http://h.example:81/a/b?z=2"},
        {"/go?to=http://o.example/", "http://h.example:81/go?to=http://o.example/"},
        {"ftp://o.example/", "ftp://o.example/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveLocation(base, c.location), c.resolved) << c.location;
    }
    // A base without a path needs the slash put in.
    EXPECT_EQ(ResolveLocation("http://h.example", "x"), "http://h.example/x");
}

TEST(ParseTemplate, NestingIsBounded) {
    std::string deep;
    for (int i = 0; i < 100; ++i) {
        deep += "{base64:";
    }
    // As many closing braces as openings, so depth is the only possible complaint.
    deep += "x" + std::string(100, '}');
    const Outcome<Template> parsed = ParseTemplate(deep, Syntax::Braces);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), "描述语法有误：嵌套过深");
    EXPECT_TRUE(ParseTemplate("{base64:{base64:{input}}}", Syntax::Braces).ok());
}

}  // namespace
}  // namespace brevix::sxcu
