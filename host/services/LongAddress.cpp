#include "LongAddress.h"

#include <algorithm>

#include "AsciiText.h"
#include "SameAddress.h"
#include "ServicePlaces.h"

namespace brevix {
namespace {

// An ASCII blank or control byte, or the UTF-8 of a no-break or ideographic space: never part
// of an address as people type one.
size_t BlankLengthAt(std::string_view text, size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte <= 0x20 || byte == 0x7F) {
        return 1;
    }
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\xC2\xA0")) {
        return 2;
    }
    if (rest.starts_with("\xE3\x80\x80")) {
        return 3;
    }
    return 0;
}

// CJK and full-width punctuation (U+3000 to U+303F, U+FF00 to U+FFEF): it ends an address in
// a chat line ("看这个https://a.example/x，很好") and no host holds it.
bool IsWidePunctuationAt(std::string_view text, size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.size() < 3) {
        return false;
    }
    const auto first = static_cast<unsigned char>(rest[0]);
    const auto second = static_cast<unsigned char>(rest[1]);
    return (first == 0xE3 && second == 0x80) || (first == 0xEF && second >= 0xBC && second <= 0xBF);
}

bool StartsWebAddress(std::string_view text, size_t at) {
    return webkit::IsWebAddress(text.substr(at));
}

// Whether a web address may begin at `at` of a line: at its start, after a blank, after a
// word of another script (Chinese runs into it without a blank) or after an opening mark.
// After any other ASCII character it is part of something else ("?u=https://…").
bool IsWordStart(std::string_view text, size_t at) {
    if (at == 0) {
        return true;
    }
    const auto before = static_cast<unsigned char>(text[at - 1]);
    return before <= 0x20 || before >= 0x80 || before == '(' || before == '[' || before == '<' ||
           before == '"' || before == '\'';
}

// Where the address that begins at `at` ends: at a blank, at a mark no address holds, at wide
// punctuation, or where a word of another script runs into the next address.
size_t AddressEnd(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size()) {
        const char c = text[end];
        if (BlankLengthAt(text, end) > 0 || c == '"' || c == '<' || c == '>' ||
            IsWidePunctuationAt(text, end) ||
            (end > at && static_cast<unsigned char>(text[end - 1]) >= 0x80 &&
             StartsWebAddress(text, end))) {
            break;
        }
        ++end;
    }
    return end;
}

// Without what a sentence puts after an address: a full stop, a comma, a closing bracket that
// opened before the address.
std::string_view WithoutTrailingMarks(std::string_view address) {
    for (;;) {
        if (address.empty()) {
            return address;
        }
        const char last = address.back();
        const bool unopened =
            (last == ')' && std::count(address.begin(), address.end(), '(') <
                                std::count(address.begin(), address.end(), ')')) ||
            (last == ']' && std::count(address.begin(), address.end(), '[') <
                                std::count(address.begin(), address.end(), ']'));
        if (std::string_view(".,;:!?'").find(last) == std::string_view::npos && !unopened) {
            return address;
        }
        address.remove_suffix(1);
    }
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeName(std::string_view name) {
    if (name.empty() || !IsAsciiLetter(name.front())) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

// The host part of a text that has no blank: after a scheme's "//", before the path, the
// user and the port.
std::string_view HostPartOf(std::string_view text) {
    if (const size_t slashes = text.find("://");
        slashes != std::string_view::npos && IsSchemeName(text.substr(0, slashes))) {
        text.remove_prefix(slashes + 3);
    } else if (text.starts_with("//")) {
        text.remove_prefix(2);
    }
    text = text.substr(0, text.find_first_of("/?#\\"));
    if (const size_t at = text.rfind('@'); at != std::string_view::npos) {
        text.remove_prefix(at + 1);
    }
    if (text.starts_with('[')) {
        return text.substr(1, text.find(']') - 1);
    }
    return text.substr(0, text.find(':'));
}

}  // namespace

std::optional<std::string_view> OneWebAddressIn(std::string_view text) {
    text = TrimAsciiSpace(text);
    if (const std::optional<std::string_view> whole = ShortAddressIn(text)) {
        return whole;
    }
    std::optional<std::string_view> found;
    size_t at = 0;
    while (at < text.size()) {
        if (!StartsWebAddress(text, at) || !IsWordStart(text, at)) {
            ++at;
            continue;
        }
        const size_t end = AddressEnd(text, at);
        const std::string_view candidate = WithoutTrailingMarks(text.substr(at, end - at));
        if (ShortAddressIn(candidate)) {
            if (found) {
                return std::nullopt;  // which one was meant cannot be told
            }
            found = candidate;
        }
        at = end;
    }
    return found;
}

bool MayBeAddress(std::string_view text) {
    text = TrimAsciiSpace(text);
    if (text.empty()) {
        return false;
    }
    for (size_t at = 0; at < text.size(); ++at) {
        if (BlankLengthAt(text, at) > 0 || IsWidePunctuationAt(text, at)) {
            return false;
        }
    }
    const std::string_view host = HostPartOf(text);
    if (host.empty()) {
        return false;
    }
    // A name of one label in another script ("你好") is a word, not a host: a host of such
    // letters is a domain name, with a dot. One ASCII label stays, a host of the network.
    const bool ascii = std::all_of(host.begin(), host.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii || host.find('.') != std::string_view::npos;
}

LineAddress AddressOfLine(std::string_view line) {
    const std::string_view trimmed = TrimAsciiSpace(line);
    if (trimmed.empty() || ShortAddressIn(trimmed)) {
        return {LineUse::kAsGiven, Utf8Text(line)};
    }
    // A control byte (a NUL above all) is no blank between words: what follows it would be
    // lost on the way to a service, so no part of the line is taken.
    if (std::any_of(trimmed.begin(), trimmed.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return (byte < 0x20 && c != '\t') || byte == 0x7F;
        })) {
        return {LineUse::kRefused, Utf8Text(line)};
    }
    if (const std::optional<std::string_view> address = OneWebAddressIn(trimmed)) {
        return {LineUse::kExtracted, Utf8Text(*address)};
    }
    if (MayBeAddress(trimmed)) {
        return {LineUse::kAsGiven, Utf8Text(line)};
    }
    return {LineUse::kRefused, Utf8Text(line)};
}

}  // namespace brevix
