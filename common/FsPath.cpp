#include "FsPath.h"

#include "Charset.h"

namespace brevix {

std::optional<std::string> ToFsPath(const Text& gbkPath) {
    if (gbkPath.find('\0') != Text::npos) {
        return std::nullopt;
    }
    return ExactLocalToUtf8(gbkPath);
}

std::optional<Text> FromFsPath(std::string_view fsName) {
    if (fsName.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return ExactUtf8ToLocal(fsName);
}

}  // namespace brevix
