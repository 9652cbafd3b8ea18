#include "Charset.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <string_view>

#include "Utf8Sequence.h"

namespace brevix {
namespace {

// Owns one iconv conversion descriptor.
class IconvHandle {
  public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

// The descriptor for a conversion between local text and UTF-8, one per thread
// and direction, kept open and reset before each use: opening one loads the
// converter, which costs more than most conversions do. Both charsets are
// stateless, so a reset leaves nothing behind. Null for any other pair: those
// get a descriptor of their own for each call, as a converter such as UTF-16
// keeps what it has seen (a byte-order mark) beyond the reach of a reset.
iconv_t KeptDescriptor(const char* to, const char* from) {
    const std::string_view toName = to;
    const std::string_view fromName = from;
    const bool toLocal = toName == kDefaultToCharset && fromName == kDefaultFromCharset;
    const bool toUtf8 = toName == kDefaultFromCharset && fromName == kDefaultToCharset;
    if (!toLocal && !toUtf8) {
        return nullptr;
    }
    thread_local IconvHandle utf8ToLocal(kDefaultToCharset, kDefaultFromCharset);
    thread_local IconvHandle localToUtf8(kDefaultFromCharset, kDefaultToCharset);
    IconvHandle& kept = toLocal ? utf8ToLocal : localToUtf8;
    if (!kept.valid()) {
        return nullptr;
    }
    iconv(kept.get(), nullptr, nullptr, nullptr, nullptr);
    return kept.get();
}

enum class OnBadInput { Replace, Fail };

// The source charsets whose characters span more than one byte, as far as a
// bad character must be skipped whole to keep the rest of the input aligned.
enum class SourceKind { SingleByte, Utf8, Utf16Le, Utf16, Utf32, Gbk };

// iconv ignores letter case, "-" and "_" in names and reads options after "//".
SourceKind KindOf(std::string_view name) {
    std::string key;
    for (char c : name.substr(0, name.find("//"))) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    if (key == "UTF8") {
        return SourceKind::Utf8;
    }
    if (key == "UTF16LE") {
        return SourceKind::Utf16Le;
    }
    if (key.starts_with("UTF16") || key.starts_with("UCS2")) {
        return SourceKind::Utf16;
    }
    if (key.starts_with("UTF32") || key.starts_with("UCS4")) {
        return SourceKind::Utf32;
    }
    if (key == "GBK" || key == "CP936" || key == "GB2312" || key == "GB18030" || key == "EUCCN") {
        return SourceKind::Gbk;
    }
    return SourceKind::SingleByte;
}

// How many source bytes one "?" stands for: a whole well-formed character that
// the target cannot hold (a UTF-16 surrogate pair counts as one), one code unit
// of a UTF-16 or UTF-32 source, otherwise the one offending byte. Never more
// than `inLeft`, and at least 1.
size_t BadCharacterWidth(SourceKind kind, const char* bytes, size_t inLeft) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    switch (kind) {
        case SourceKind::Utf8:
            return std::max<size_t>(
                1, Utf8SequenceLength(std::string_view(bytes, inLeft), 0, Utf8Check::Shape));
        case SourceKind::Utf16Le: {
            bool surrogatePair = inLeft >= 4 && (in[1] & 0xFC) == 0xD8 && (in[3] & 0xFC) == 0xDC;
            return surrogatePair ? 4 : std::min<size_t>(2, inLeft);
        }
        case SourceKind::Utf16:
            return std::min<size_t>(2, inLeft);
        case SourceKind::Utf32:
            return std::min<size_t>(4, inLeft);
        case SourceKind::Gbk: {
            bool pair = inLeft >= 2 && in[0] >= 0x81 && in[0] <= 0xFE && in[1] >= 0x40 &&
                        in[1] <= 0xFE && in[1] != 0x7F;
            return pair ? 2 : 1;
        }
        case SourceKind::SingleByte:
            break;
    }
    return 1;
}

// "?" written in the target charset, so that a UTF-16 or UTF-32 result stays
// aligned; a target that has no "?" gets one byte "?". Only for bad input, so
// its descriptor is not kept.
std::string ReplacementIn(const char* to) {
    IconvHandle cd(to, "ASCII");
    char question = '?';
    char* in = &question;
    size_t inLeft = 1;
    char buffer[16];
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (!cd.valid() ||
        iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        return "?";
    }
    return std::string(buffer, static_cast<size_t>(outPtr - buffer));
}

std::optional<std::string> Convert(std::string_view data, const char* from, const char* to,
                                   OnBadInput onBad) {
    std::optional<IconvHandle> ownDescriptor;
    iconv_t cd = KeptDescriptor(to, from);
    if (cd == nullptr) {
        ownDescriptor.emplace(to, from);
        if (!ownDescriptor->valid()) {
            return std::nullopt;
        }
        cd = ownDescriptor->get();
    }
    std::string out;
    out.reserve(data.size() * 3 / 2 + 16);
    char* in = const_cast<char*>(data.data());
    size_t inLeft = data.size();
    const SourceKind kind = KindOf(from);
    std::string replacement;
    char buffer[4096];
    auto drain = [&](char* outPtr) { out.append(buffer, static_cast<size_t>(outPtr - buffer)); };
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        int error = errno;
        drain(outPtr);
        if (rc != static_cast<size_t>(-1) || error == E2BIG) {
            continue;
        }
        // EILSEQ (invalid or unrepresentable) or EINVAL (truncated at the end).
        if (onBad == OnBadInput::Fail) {
            return std::nullopt;
        }
        if (inLeft == 0) {
            break;  // an "//IGNORE" target reports what it dropped only at the end
        }
        if (replacement.empty()) {
            replacement = ReplacementIn(to);
        }
        out += replacement;
        size_t skip = error == EINVAL ? inLeft : BadCharacterWidth(kind, in, inLeft);
        in += skip;
        inLeft -= skip;
    }
    // Flush any shift state of the target charset.
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    drain(outPtr);
    return out;
}

}  // namespace

ByteString ConvertCharset(std::string_view data, std::string& fromCharset, std::string& toCharset,
                          std::optional<int32_t> startOffset) {
    if (fromCharset.empty()) {
        fromCharset = kDefaultFromCharset;
    }
    if (toCharset.empty()) {
        toCharset = kDefaultToCharset;
    }
    if (data.empty()) {
        return {};
    }
    std::string out =
        Convert(data, fromCharset.c_str(), toCharset.c_str(), OnBadInput::Replace).value_or("");
    if (startOffset) {
        if (*startOffset <= 0) {
            return out;
        }
        auto offset = static_cast<size_t>(*startOffset);
        return offset >= out.size() ? std::string() : out.substr(offset);
    }
    return out;
}

ByteString ConvertCharset(std::string_view data) {
    std::string from;
    std::string to;
    return ConvertCharset(data, from, to);
}

std::string LocalToUtf8(std::string_view gbk) {
    return Convert(gbk, "GBK", "UTF-8", OnBadInput::Replace).value_or("");
}

Text Utf8ToLocal(std::string_view utf8) {
    return Convert(utf8, "UTF-8", "GBK", OnBadInput::Replace).value_or("");
}

std::optional<std::string> ExactLocalToUtf8(std::string_view gbk) {
    return Convert(gbk, "GBK", "UTF-8", OnBadInput::Fail);
}

std::optional<Text> ExactUtf8ToLocal(std::string_view utf8) {
    return Convert(utf8, "UTF-8", "GBK", OnBadInput::Fail);
}

}  // namespace brevix
