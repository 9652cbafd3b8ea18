#pragma once

// A value out of an XML reply by a simple path: "/a/b/c", "a/b", "//c", steps with a
// 1-based index ("item[2]"), "*" for any element, and "@name" or "text()" as the last
// step. An element gives all the text inside it. Prefixed names match by their local
// part too. No entities beyond the five predefined ones and character references.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brevix::sxcu {

// A parsed XML text, so that many paths can be read from one parse.
struct XmlDocument;

// The document; null when the text is not well-formed XML.
[[nodiscard]] std::shared_ptr<const XmlDocument> ParseXml(std::string_view xml);

// The first value the path names; nothing when the path names nothing.
[[nodiscard]] std::optional<std::string> XmlPathValue(const XmlDocument& document,
                                                      std::string_view path);

// The same on a text parsed for this one path; nothing when it is not well-formed XML.
[[nodiscard]] std::optional<std::string> XmlPathValue(std::string_view xml, std::string_view path);

}  // namespace brevix::sxcu
