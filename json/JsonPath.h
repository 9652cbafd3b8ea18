#pragma once

// Paths into a JSON value: member names joined by "." and array indexes in "[n]", as in
// data.list[2].url. A path beginning with "[" starts at the value itself; the empty path
// is the value itself. Anything else is not a path: it is never evaluated as code.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JsonValue.h"

namespace brevix {

class JsonPath {
  public:
    // Nothing when `utf8` is outside the grammar (a..b, a[, a[-1], a;b, 1a).
    static std::optional<JsonPath> Parse(std::string_view utf8);

    // The value the path names, or null when a step is missing or of the wrong kind.
    const Json* Find(const Json& root) const;
    Json* Find(Json& root) const;

    // Stores `value` at the path. The container that holds the last step must exist:
    // an object takes a member (a present member keeps its position), an array an
    // element (a gap up to the index is filled with null). False when nothing changed,
    // also when the value would end up nested deeper than kMaxJsonNesting.
    bool Assign(Json& root, Json value) const;

    // How many containers lie above the value the path names.
    size_t Depth() const { return steps_.size(); }

    // Parse(utf8)->Find(root), but a plain member name (the most common key) is
    // looked up as it stands, without building a path. Nothing when `utf8` is no path.
    static std::optional<const Json*> Lookup(const Json& root, std::string_view utf8);

  private:
    struct Step {
        bool isIndex = false;
        std::string name;
        size_t index = 0;
    };
    static const Json* Child(const Json& container, const Step& step);
    std::vector<Step> steps_;
};

}  // namespace brevix
