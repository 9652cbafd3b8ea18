#pragma once

// One JSON value and the operations the program works on it with.
//
// A JsonObject is a handle: copying one gives a second handle on the same value, and
// each sees the other's changes. GetObject and GetElementObject hand out independent
// copies instead. Parse and Initialize start a fresh value that earlier copies no
// longer share.
//
// Texts in and out are local GBK text. Keys and paths name a part of the value:
// member names joined by "." and array indexes in "[n]" (data.list[2].url); a path
// beginning with "[" starts at the value itself and the empty path is the value
// itself. A path outside that form names nothing: reads give the empty value of
// their result type and writes change nothing. A write that would nest the value
// deeper than kMaxJsonNesting (JsonValue.h) changes nothing either.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string_view>

#include "Text.h"

namespace brevix {

class JsonObject {
  public:
    // Type codes returned by TypeOf and taken by Reset.
    static constexpr int32_t kNone = 0;  // missing or null
    static constexpr int32_t kBoolean = 1;
    static constexpr int32_t kNumber = 2;
    static constexpr int32_t kObject = 4;
    static constexpr int32_t kArray = 5;
    static constexpr int32_t kString = 6;
    static constexpr int32_t kInvalid = -1;  // a path outside the path form

    // A new object holds the empty object {}.
    JsonObject();

    // The member functions below keep the order of the object's table of operations.
    ~JsonObject();
    // Copies share the value. There are no moves, so no handle is ever left empty.
    JsonObject(const JsonObject& other);
    JsonObject& operator=(const JsonObject& other);
    // A fresh value {}, no longer shared with earlier copies.
    void Initialize();
    // Loads a JSON text as a fresh value. False for text that is not JSON, for an
    // empty text and for the text null; the value is then null.
    bool Parse(std::string_view text);
    // The whole value as compact JSON text.
    Text ToJson() const;
    // Sets member `key` to `value` as a string; with `asJson`, to the value parsed
    // from `value` (an empty text standing for {}). Text that is not JSON changes
    // nothing.
    void SetText(std::string_view key, std::string_view value, bool asJson = false);
    void SetJson(std::string_view key, std::string_view json);
    // Stores the number rounded to 13 significant digits; NaN and infinities are
    // not stored.
    void SetNumber(std::string_view key, double number);
    // The member's number; a string that holds a number as the script language writes
    // one ("5", " 2.5 ", "1e3") gives that number, anything else 0.
    double GetNumber(std::string_view key) const;
    // The member as JSON text; empty when it is missing.
    Text GetJson(std::string_view key) const;
    // With `asJson`, as GetJson. Without: a string's characters, a number in "%.13g"
    // form, true or false, compact JSON for an object or an array, and an empty text
    // for null or a missing part.
    Text GetText(std::string_view path, bool asJson = false) const;
    // An independent copy of that part of the value; it holds null when the part is
    // missing.
    JsonObject GetObject(std::string_view path) const;
    // Members of an object or elements of an array; 0 for anything else.
    int32_t Count(std::string_view path = {}) const;
    // Appends `value` (as a string, or with `raw` parsed as JSON) to the array at the
    // path, first replacing whatever else is there by an empty array.
    void Push(std::string_view value, std::string_view path = {}, bool raw = false);
    JsonObject GetElementObject(int32_t index, std::string_view path = {}) const;
    Text GetElementText(int32_t index, std::string_view path = {}, bool asJson = false) const;
    // Sets element `index` of the whole value, which must be an array.
    void SetElement(int32_t index, std::string_view value, bool raw = false);
    // Removes element `index` of the whole value, which must be an array; a negative
    // index counts from the end.
    void RemoveElement(int32_t index);
    // Removes one element named by a path such as list[2]: the part before the first
    // "[" names the array, the text up to the next "]" the index. Only the first
    // bracket counts; a path without "[" changes nothing.
    void RemoveByPath(std::string_view path);
    // kNone or kObject: the value becomes {}; kArray: []; other codes change nothing.
    void Reset(int32_t typeCode);
    // Replaces the whole value by `value` as a string, or with `raw` parsed as JSON.
    void SetValue(std::string_view value, bool raw = false);
    // True when the member exists and is not null.
    bool Has(std::string_view key) const;
    // Fills `names` with the member names of an object (the indexes of an array) in
    // order and returns how many there are.
    int32_t Keys(TextList& names, std::string_view path = {}) const;
    int32_t TypeOf(std::string_view path = {}) const;
    // The value becomes {}.
    void Clear();

  private:
    explicit JsonObject(std::shared_ptr<nlohmann::ordered_json> value);

    std::shared_ptr<nlohmann::ordered_json> value_;
};

}  // namespace brevix
