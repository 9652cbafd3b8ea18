#pragma once

// A value out of an XML reply by a simple path: "/a/b/c", "a/b", "//c", steps with a
// 1-based index ("item[2]"), "*" for any element, and "@name" or "text()" as the last
// step. An element gives all the text inside it. Prefixed names match by their local
// part too. No entities beyond the five predefined ones and character references.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "SxcuOutcome.h"

namespace brevix::sxcu {

// A parsed XML text, so that many paths can be read from one parse.
struct XmlDocument;

// The document; null when the text is not well-formed XML.
[[nodiscard]] std::shared_ptr<const XmlDocument> ParseXml(std::string_view xml);

// The elements that the paths of one description call may look at together: a few walks
// through the largest reply there can be. Each step's elements are kept once, however
// many ways lead to them, so a path's work grows with the reply, never beyond.
inline constexpr size_t kMaxXmlVisits = 16'000'000;

// The first value the path names, or nothing; or "描述文件过于复杂" once more elements would
// be looked at than `visitsLeft`, which is lowered by those looked at.
using XmlPathOutcome = Outcome<std::optional<std::string>>;
[[nodiscard]] XmlPathOutcome XmlPathValue(const XmlDocument& document, std::string_view path,
                                          size_t& visitsLeft);

// The same on a text parsed for this one path, with visits of its own; nothing when it is not
// well-formed XML.
[[nodiscard]] XmlPathOutcome XmlPathValue(std::string_view xml, std::string_view path);

}  // namespace brevix::sxcu
