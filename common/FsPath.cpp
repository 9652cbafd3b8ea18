#include "FsPath.h"

#include <sys/stat.h>

#include <algorithm>

#include "Charset.h"
#include "Utf8Sequence.h"

namespace brevix {
namespace {

bool Exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;  // stat(), never open(): a pipe does not block it
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// `gbkPath` one part at a time: each part converted, unless it is no UTF-8, is there as it is
// and its conversion is not. Nothing when no part was taken as it is: the path is no such file.
std::optional<std::string> WithNamesAsTheyAre(std::string_view gbkPath) {
    std::string found;
    bool asItIs = false;
    for (size_t start = 0;;) {
        const size_t slash = std::min(gbkPath.find('/', start), gbkPath.size());
        const std::string_view part = gbkPath.substr(start, slash - start);
        const std::optional<std::string> converted = ExactLocalToUtf8(part);
        if (!IsWellFormedUtf8(part) && (!converted || !Exists(found + *converted)) &&
            Exists(found + std::string(part))) {
            found += part;
            asItIs = true;
        } else if (converted) {
            found += *converted;
        } else {
            return std::nullopt;
        }
        if (slash == gbkPath.size()) {
            break;
        }
        found += '/';
        start = slash + 1;
    }
    return asItIs ? std::optional(std::move(found)) : std::nullopt;
}

}  // namespace

std::optional<std::string> ToFsPath(const Text& gbkPath) {
    if (gbkPath.find('\0') != Text::npos) {
        return std::nullopt;
    }
    std::optional<std::string> converted = ExactLocalToUtf8(gbkPath);
    // Only a path with bytes beyond ASCII can hold a name kept as it was on disk.
    if ((converted && (IsAscii(gbkPath) || Exists(*converted)))) {
        return converted;
    }
    std::optional<std::string> asTheyAre = WithNamesAsTheyAre(gbkPath);
    return asTheyAre ? asTheyAre : converted;
}

std::optional<Text> FromFsPath(std::string_view fsName) {
    if (fsName.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    if (!IsWellFormedUtf8(fsName)) {
        return Text(fsName);  // ToFsPath finds it again by these bytes
    }
    return ExactUtf8ToLocal(fsName);
}

Utf8Text ShownFsName(std::string_view fsName) {
    if (IsWellFormedUtf8(fsName)) {
        return Utf8Text(fsName);
    }
    std::optional<std::string> gbk = ExactLocalToUtf8(fsName);
    return gbk ? std::move(*gbk) : WithReplacementCharacters(fsName);
}

Utf8Text ShownFileName(const Text& gbkPath) {
    const std::optional<std::string> fsPath = ToFsPath(gbkPath);
    if (!fsPath) {
        return WithReplacementCharacters(LocalToUtf8(gbkPath.substr(gbkPath.rfind('/') + 1)));
    }
    return ShownFsName(std::string_view(*fsPath).substr(fsPath->rfind('/') + 1));
}

}  // namespace brevix
