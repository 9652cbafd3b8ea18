#include "IniReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "Charset.h"
#include "FsPath.h"
#include "GbkBytes.h"

namespace brevix {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view SkipLeadingControls(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && text[start] >= 1 && text[start] <= 32) {
        ++start;
    }
    return text.substr(start);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimBlanksAround(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (gbk::AsciiLower(a[i]) != gbk::AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view StripOnePairOfQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Owns one open file descriptor.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// The file's bytes, up to kMaxIniFileBytes; a longer file loses its incomplete last
// line. Nothing for a missing file and for anything but a regular file: a FIFO
// would wait for a writer forever and a device may never end.
std::optional<std::string> ReadWholeFile(const Text& gbkPath) {
    std::optional<std::string> fsPath = ToFsPath(gbkPath);
    if (!fsPath) {
        return std::nullopt;
    }
    // Without O_NONBLOCK, opening a FIFO alone would wait for a writer.
    FileDescriptor file(open(fsPath->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    if (file.get() < 0 || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    std::string contents;
    char buffer[4096];
    while (contents.size() <= kMaxIniFileBytes) {
        const ssize_t got = read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return contents;
        }
        contents.append(buffer, static_cast<size_t>(got));
    }
    contents.resize(kMaxIniFileBytes);
    const size_t lastLineEnd = contents.rfind('\n');
    contents.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    return contents;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Characters that
// GBK cannot hold still count, so one emoji in a comment does not make a file "GBK".
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        size_t width = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
        if (width == 0 || width > text.size() - i) {
            return false;
        }
        for (size_t k = 1; k < width; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        auto second = static_cast<unsigned char>(width > 1 ? text[i + 1] : 0);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
            return false;
        }
        i += width;
    }
    return true;
}

// The file's text as UTF-8, whichever of the two encodings it was saved in. UTF-8 has no
// ASCII bytes inside its multi-byte characters, so "[", "]", "=" and ";" can be found
// byte by byte afterwards; GBK puts "[" and "]" into second bytes.
std::string FileTextAsUtf8(std::string contents) {
    if (std::string_view(contents).starts_with(kUtf8Bom)) {
        return contents.substr(kUtf8Bom.size());
    }
    if (IsValidUtf8(contents)) {
        return contents;
    }
    return LocalToUtf8(contents);
}

// Cuts a GBK text to at most `limit` bytes without leaving half a character at the end.
Text CutAtCharacter(Text text, size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    size_t end = 0;
    while (end < limit) {
        size_t width = gbk::CharWidth(text, end);
        if (end + width > limit) {
            break;
        }
        end += width;
    }
    text.resize(end);
    return text;
}

std::optional<std::string_view> FindValue(std::string_view fileText, std::string_view section,
                                          std::string_view key) {
    bool inSection = false;
    while (!fileText.empty()) {
        size_t lineEnd = fileText.find('\n');
        std::string_view line = TrimBlanksAround(fileText.substr(0, lineEnd));
        fileText.remove_prefix(lineEnd == std::string_view::npos ? fileText.size() : lineEnd + 1);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            size_t close = line.find(']');
            std::string_view name =
                line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1);
            inSection = EqualIgnoringAsciiCase(TrimBlanksAround(name), section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        if (EqualIgnoringAsciiCase(TrimBlanksAround(line.substr(0, equals)), key)) {
            return StripOnePairOfQuotes(TrimBlanksAround(line.substr(equals + 1)));
        }
    }
    return std::nullopt;
}

}  // namespace

Text ReadIniValue(const Text& path, const Text& section, const Text& key) {
    std::string_view filePath = SkipLeadingControls(path);
    std::string_view sectionName = SkipLeadingControls(section);
    std::string_view keyName = SkipLeadingControls(key);
    if (filePath.empty() || sectionName.empty() || keyName.empty()) {
        return {};
    }
    std::optional<std::string> contents = ReadWholeFile(Text(filePath));
    if (!contents) {
        return {};
    }
    std::string fileText = FileTextAsUtf8(std::move(*contents));
    std::optional<std::string_view> value =
        FindValue(fileText, LocalToUtf8(sectionName), LocalToUtf8(keyName));
    if (!value) {
        return {};
    }
    return CutAtCharacter(Utf8ToLocal(*value), kMaxIniValueBytes);
}

Text ReadAccessKey(const Text& configPath) {
    static const Text kSection = Utf8ToLocal("配置");
    return ReadIniValue(configPath, kSection, "key");
}

}  // namespace brevix
