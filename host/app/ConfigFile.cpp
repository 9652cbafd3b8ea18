#include "ConfigFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "FsPath.h"

namespace brevix {
namespace {

constexpr std::string_view kEmptyConfig = "[配置]\nkey=\n";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool EnsureConfigFile(const Text& configPath) {
    const std::optional<std::string> fsPath = ToFsPath(configPath);
    if (!fsPath || fsPath->empty()) {
        return false;
    }
    // "x": an existing file (or one that appears meanwhile) is left as it is.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fsPath->c_str(), "wxe"));
    if (!file) {
        return errno == EEXIST;
    }
    const bool written = std::fwrite(kEmptyConfig.data(), 1, kEmptyConfig.size(), file.get()) ==
                             kEmptyConfig.size() &&
                         std::fflush(file.get()) == 0;
    file.reset();
    if (!written) {
        ::unlink(fsPath->c_str());
    }
    return written;
}

}  // namespace brevix
