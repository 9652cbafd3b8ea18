#include "Charset.h"

#include <iconv.h>

#include <cerrno>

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

enum class OnBadInput { Replace, Fail };

// How many source bytes one "?" stands for: a whole well-formed UTF-8 character
// that the target cannot hold, otherwise the one offending byte.
size_t BadCharacterWidth(std::string_view from, const char* in, size_t inLeft) {
    if (from != "UTF-8") {
        return 1;
    }
    auto lead = static_cast<unsigned char>(in[0]);
    size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (width > inLeft) {
        return 1;
    }
    for (size_t i = 1; i < width; ++i) {
        if ((static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return width;
}

std::optional<std::string> Convert(std::string_view data, const char* from, const char* to,
                                   OnBadInput onBad) {
    IconvHandle cd(to, from);
    if (!cd.valid()) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(data.size() * 3 / 2 + 16);
    char* in = const_cast<char*>(data.data());
    size_t inLeft = data.size();
    char buffer[4096];
    auto drain = [&](char* outPtr) { out.append(buffer, static_cast<size_t>(outPtr - buffer)); };
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        int error = errno;
        drain(outPtr);
        if (rc != static_cast<size_t>(-1) || error == E2BIG) {
            continue;
        }
        // EILSEQ (invalid or unrepresentable) or EINVAL (truncated at the end).
        if (onBad == OnBadInput::Fail) {
            return std::nullopt;
        }
        out.push_back('?');
        size_t skip = error == EINVAL ? inLeft : BadCharacterWidth(from, in, inLeft);
        in += skip;
        inLeft -= skip;
    }
    // Flush any shift state of the target charset.
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft);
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
