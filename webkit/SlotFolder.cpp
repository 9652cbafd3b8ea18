#include "SlotFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace brevix::webkit {
namespace {

// An environment variable that names an absolute path; nothing otherwise.
std::optional<std::string> AbsolutePathFrom(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::string> CacheFolder() {
    if (std::optional<std::string> cache = AbsolutePathFrom("XDG_CACHE_HOME")) {
        return cache;
    }
    if (std::optional<std::string> home = AbsolutePathFrom("HOME")) {
        return *home + "/.cache";
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> SlotFolderCandidates() {
    std::vector<std::string> candidates;
    if (const std::optional<std::string> runtime = AbsolutePathFrom("XDG_RUNTIME_DIR")) {
        candidates.push_back(*runtime + "/brevix-hosts");
    } else {
        candidates.push_back("/tmp/brevix-hosts-" + std::to_string(geteuid()));
    }
    if (const std::optional<std::string> cache = CacheFolder()) {
        candidates.push_back(*cache + "/brevix-hosts");
    }
    return candidates;
}

std::optional<SlotFolder> OpenSlotFolder(const std::string& path) {
    // Made when missing; whatever is there already, made by whoever, is checked once open.
    // The parent is made too (a fresh home has no ~/.cache yet), only the user's own.
    const size_t parentEnd = path.rfind('/');
    if (parentEnd != std::string::npos && parentEnd > 0) {
        mkdir(path.substr(0, parentEnd).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
    UniqueFd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder.valid() || fstat(folder.get(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        return std::nullopt;
    }
    return SlotFolder{path, std::move(folder)};
}

std::optional<SlotFolder> ChooseSlotFolder() {
    for (const std::string& candidate : SlotFolderCandidates()) {
        if (std::optional<SlotFolder> folder = OpenSlotFolder(candidate)) {
            return folder;
        }
    }
    return std::nullopt;
}

}  // namespace brevix::webkit
