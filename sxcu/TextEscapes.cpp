#include "TextEscapes.h"

#include <utility>

#include "JsonValue.h"
#include "PercentEncode.h"

namespace brevix::sxcu {
namespace {

std::string JsonEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    AppendJsonEscaped(out, text);
    return out;
}

std::string XmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string PercentEncoded(std::string_view text) {
    return PercentEncode(text, /*keepSafe=*/true, /*utf8First=*/false);
}

std::string EscapeFor(std::string_view text, Escape escape) {
    switch (escape) {
        case Escape::Url:
            return PercentEncoded(text);
        case Escape::Json:
            return JsonEscaped(text);
        case Escape::Xml:
            return XmlEscaped(text);
        case Escape::Plain:
            break;
    }
    return std::string(text);
}

std::string Base64Encoded(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += kAlphabet[n & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += rest == 2 ? kAlphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string EncodeUnsafeAddressBytes(std::string_view address) {
    std::string out;
    out.reserve(address.size());
    for (char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            AppendPercentEncodedByte(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

std::string NormalizedAddress(std::string_view address) {
    std::string out = EncodeUnsafeAddressBytes(address);
    const size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        const size_t end = out.find_first_of("/?#", scheme + 3);
        if (end == std::string::npos) {
            out += '/';
        } else if (out[end] != '/') {
            std::string withPath;
            withPath.reserve(out.size() + 1);
            withPath.append(out, 0, end);
            withPath.push_back('/');
            withPath.append(out, end, std::string::npos);
            out = std::move(withPath);
        }
    }
    return out;
}

}  // namespace brevix::sxcu
