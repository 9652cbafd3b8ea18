#include "JsonPath.h"

#include <limits>

namespace brevix {
namespace {

// An index past this many digits addresses no element that could exist.
constexpr size_t kMaxIndexDigits = 15;
constexpr size_t kNoSuchIndex = std::numeric_limits<size_t>::max();
// How far past its end a write may extend an array (the gap becomes null). Keeps a
// path like list[99999999999] from allocating without bound.
constexpr size_t kMaxArrayGrowth = 65536;

bool IsNameStart(char c) {
    auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || byte >= 0x80;
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// A whole text that is one member name, as a path's first step would read it.
bool IsPlainName(std::string_view utf8) {
    if (utf8.empty() || !IsNameStart(utf8.front())) {
        return false;
    }
    for (char c : utf8) {
        if (!IsNameChar(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<const Json*> JsonPath::Lookup(const Json& root, std::string_view utf8) {
    if (!IsPlainName(utf8)) {
        std::optional<JsonPath> path = Parse(utf8);
        if (!path) {
            return std::nullopt;
        }
        return path->Find(root);
    }
    if (!root.is_object()) {
        return nullptr;
    }
    for (const auto& [name, value] : root.get_ref<const Json::object_t&>()) {
        if (name == utf8) {
            return &value;
        }
    }
    return nullptr;
}

std::optional<JsonPath> JsonPath::Parse(std::string_view utf8) {
    JsonPath path;
    size_t i = 0;
    while (i < utf8.size()) {
        Step step;
        if (utf8[i] == '[') {
            size_t start = ++i;
            while (i < utf8.size() && utf8[i] >= '0' && utf8[i] <= '9') {
                ++i;
            }
            if (i == start || i == utf8.size() || utf8[i] != ']') {
                return std::nullopt;
            }
            step.isIndex = true;
            std::string_view digits = utf8.substr(start, i - start);
            if (digits.size() > kMaxIndexDigits) {
                step.index = kNoSuchIndex;
            } else {
                for (char digit : digits) {
                    step.index = step.index * 10 + static_cast<size_t>(digit - '0');
                }
            }
            ++i;
        } else {
            // A name starts the path or follows a ".".
            if (!path.steps_.empty()) {
                if (utf8[i] != '.') {
                    return std::nullopt;
                }
                ++i;
            }
            size_t start = i;
            if (i == utf8.size() || !IsNameStart(utf8[i])) {
                return std::nullopt;
            }
            while (i < utf8.size() && IsNameChar(utf8[i])) {
                ++i;
            }
            step.name = std::string(utf8.substr(start, i - start));
        }
        path.steps_.push_back(std::move(step));
    }
    return path;
}

const Json* JsonPath::Child(const Json& container, const Step& step) {
    if (step.isIndex) {
        if (container.is_array() && step.index < container.size()) {
            return &container[step.index];
        }
        return nullptr;
    }
    if (container.is_object()) {
        auto found = container.find(step.name);
        return found == container.end() ? nullptr : &*found;
    }
    return nullptr;
}

const Json* JsonPath::Find(const Json& root) const {
    const Json* current = &root;
    for (const Step& step : steps_) {
        current = Child(*current, step);
        if (current == nullptr) {
            return nullptr;
        }
    }
    return current;
}

Json* JsonPath::Find(Json& root) const {
    return const_cast<Json*>(Find(static_cast<const Json&>(root)));
}

bool JsonPath::Assign(Json& root, Json value) const {
    // The serializer and copies recurse once per level: keep every value within
    // the depth that a parse allows.
    if (steps_.size() + static_cast<size_t>(NestingOf(value)) >
        static_cast<size_t>(kMaxJsonNesting)) {
        return false;
    }
    if (steps_.empty()) {
        root = std::move(value);
        return true;
    }
    Json* container = &root;
    for (size_t i = 0; i + 1 < steps_.size(); ++i) {
        container = const_cast<Json*>(Child(*container, steps_[i]));
        if (container == nullptr) {
            return false;
        }
    }
    const Step& last = steps_.back();
    if (last.isIndex && container->is_array()) {
        if (last.index >= container->size()) {
            if (last.index - container->size() > kMaxArrayGrowth) {
                return false;
            }
            container->get_ref<Json::array_t&>().resize(last.index + 1);
        }
        (*container)[last.index] = std::move(value);
        return true;
    }
    if (!last.isIndex && container->is_object()) {
        (*container)[last.name] = std::move(value);
        return true;
    }
    return false;
}

}  // namespace brevix
