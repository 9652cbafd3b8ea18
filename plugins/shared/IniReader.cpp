#include "IniReader.h"

#include <optional>
#include <string>
#include <string_view>

#include "AsciiText.h"
#include "Charset.h"
#include "FsPath.h"
#include "GbkBytes.h"
#include "SmallFile.h"
#include "Utf8Sequence.h"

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

std::string_view StripOnePairOfQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The file's bytes, up to kMaxIniFileBytes; a longer file loses its incomplete last
// line. Nothing for a missing file and for anything but a regular file.
std::optional<std::string> ReadWholeFile(const Text& gbkPath) {
    std::optional<std::string> fsPath = ToFsPath(gbkPath);
    if (!fsPath) {
        return std::nullopt;
    }
    SmallFile file = ReadSmallFile(*fsPath, kMaxIniFileBytes, OverLargest::KeepFirstBytes);
    if (file.problem == SmallFileProblem::TooLarge) {
        const size_t lastLineEnd = file.bytes.rfind('\n');
        file.bytes.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    } else if (file.problem) {
        return std::nullopt;
    }
    return std::move(file.bytes);
}

// The file's text as UTF-8, whichever of the two encodings it was saved in. UTF-8 has no
// ASCII bytes inside its multi-byte characters, so "[", "]", "=" and ";" can be found
// byte by byte afterwards; GBK puts "[" and "]" into second bytes.
std::string FileTextAsUtf8(std::string contents) {
    if (std::string_view(contents).starts_with(kUtf8Bom)) {
        return contents.substr(kUtf8Bom.size());
    }
    // Characters that GBK cannot hold still count: one emoji in a comment does not make the
    // file "GBK".
    if (IsWellFormedUtf8(contents)) {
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
        std::string_view line = TrimAsciiSpace(fileText.substr(0, lineEnd));
        fileText.remove_prefix(lineEnd == std::string_view::npos ? fileText.size() : lineEnd + 1);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            size_t close = line.find(']');
            std::string_view name =
                line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1);
            inSection = EqualIgnoringAsciiCase(TrimAsciiSpace(name), section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        if (EqualIgnoringAsciiCase(TrimAsciiSpace(line.substr(0, equals)), key)) {
            return StripOnePairOfQuotes(TrimAsciiSpace(line.substr(equals + 1)));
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

namespace {
const Text& ConfigSection() {
    static const Text section = Utf8ToLocal("配置");
    return section;
}
}  // namespace

Text ReadAccessKey(const Text& configPath) {
    return ReadIniValue(configPath, ConfigSection(), "key");
}

Text ReadServiceHost(const Text& configPath) {
    return ReadIniValue(configPath, ConfigSection(), "host");
}

}  // namespace brevix
