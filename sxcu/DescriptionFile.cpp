/*
 * Turns the JSON text of a description into a Description. ReadDescription loads the bytes through
 * a size-capped read and passes them to ParseDescription, which needs no file and does the rest.
 * Reading fails when the bytes cannot be had, when they are not a JSON object, or when RequestURL
 * is empty; the other members are optional. No state is kept between calls.
 */
#include "DescriptionFile.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "AsciiText.h"
#include "FsPath.h"
#include "JsonValue.h"
#include "SmallFile.h"
#include "SxcuMessages.h"
#include "TextSearch.h"

namespace brevix::sxcu {
namespace {

// A description is a few hundred bytes; anything this large is not one.
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr int kFirstBraceVersion = 14;

// The description's bytes; nothing for anything but a regular file of at most kMaxFileBytes.
std::optional<std::string> ReadDescriptionBytes(const Text& path) {
    const std::optional<std::string> fsPath = ToFsPath(path);
    if (!fsPath) {
        return std::nullopt;
    }
    SmallFile file = ReadSmallFile(*fsPath, kMaxFileBytes);
    return file.Read() ? std::optional(std::move(file.bytes)) : std::nullopt;
}

// "4" as 4; 0 for anything but a positive whole number of a few digits.
int PositiveWholeNumber(std::string_view text) {
    // from_chars skips no leading blanks, so they go first.
    text = TrimAsciiSpace(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "4x" stops at the x and gives 0. A number too large for
    // int sets an error and gives 0 as well, and "-3" parses but fails the last test.
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

// A missing member and an empty one look the same to the caller.
std::string Member(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? std::string() : ScalarText(*found);
}

// A missing member, or one that is not an object, gives an empty list rather than a failure.
std::vector<NamedValue> Pairs(const Json& object, const char* key) {
    std::vector<NamedValue> pairs;
    const auto found = object.find(key);
    if (found != object.end() && found->is_object()) {
        for (const auto& [name, value] : found->items()) {
            pairs.push_back({name, ScalarText(value)});
        }
    }
    return pairs;
}

// Changes ASCII letters alone, whatever the locale, so the bytes of other UTF-8 characters stay
// intact.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The major number of a version text such as "14.0.1"; 0 when it has none.
int MajorVersion(const std::string& version) {
    return std::atoi(version.c_str());
}

}  // namespace

bool Description::IsUrlShortener() const {
    for (const std::string& type : destinationTypes) {
        if (EqualIgnoringAsciiCase(type, "URLShortener")) {
            return true;
        }
    }
    return false;
}

Outcome<Description> ParseDescription(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    const std::optional<Json> parsed = ParseJson(bytes);
    if (!parsed || !parsed->is_object()) {
        return Outcome<Description>::Fail(std::string(msg::kNotJson));
    }
    const Json& json = *parsed;
    Description d;
    // Trimmed before the test below, so an address of blanks alone counts as missing.
    d.requestUrl = TrimAsciiSpace(Member(json, "RequestURL"));
    if (d.requestUrl.empty()) {
        return Outcome<Description>::Fail(std::string(msg::kNoRequestUrl));
    }
    d.name = Member(json, "Name");
    d.version = Member(json, "Version");
    // A missing version counts as 0 and so selects the dollar syntax.
    d.braceSyntax = MajorVersion(d.version) >= kFirstBraceVersion;
    const std::string types = Member(json, "DestinationType");
    // For "A, B" the rounds take 0 to 1 ("A") and 2 to 4 (" B", trimmed to "B"); start is then 5,
    // past the size of 4, and the loop ends. A missing member still adds one empty entry, which
    // matches no type.
    for (size_t start = 0; start <= types.size();) {
        const size_t comma = std::min(types.find(',', start), types.size());
        d.destinationTypes.emplace_back(
            TrimAsciiSpace(std::string_view(types).substr(start, comma - start)));
        start = comma + 1;
    }
    std::string method = Member(json, "RequestMethod");
    if (method.empty()) {
        method = Member(json, "RequestType");
    }
    // Without either member the default POST of the struct stays.
    if (!method.empty()) {
        d.method = Upper(std::string(TrimAsciiSpace(method)));
    }
    d.parameters = Pairs(json, "Parameters");
    d.headers = Pairs(json, "Headers");
    d.body = TrimAsciiSpace(Member(json, "Body"));
    d.arguments = Pairs(json, "Arguments");
    d.data = Member(json, "Data");
    d.url = Member(json, "URL");
    d.errorMessage = Member(json, "ErrorMessage");
    d.responseType = Member(json, "ResponseType");
    d.maxConnections = PositiveWholeNumber(Member(json, "MaxConnections"));
    const auto regexList = json.find("RegexList");
    if (regexList != json.end() && regexList->is_array()) {
        for (const Json& pattern : *regexList) {
            d.regexList.push_back(ScalarText(pattern));
        }
    }
    return d;
}

Outcome<Description> ReadDescription(const Text& path) {
    const std::optional<std::string> bytes = ReadDescriptionBytes(path);
    if (!bytes) {
        return Outcome<Description>::Fail(std::string(msg::kUnreadable));
    }
    return ParseDescription(*bytes);
}

}  // namespace brevix::sxcu
