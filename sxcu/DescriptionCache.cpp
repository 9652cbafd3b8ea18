#include "DescriptionCache.h"

#include <sys/stat.h>

#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "FsPath.h"

namespace brevix::sxcu {
namespace {

// A change within this long of a read may leave the file's times as they were (file systems
// keep times at a coarse grain, some at two seconds): such a file is not kept.
constexpr time_t kSettledSeconds = 2;

// Few files are described; a process meeting more starts over rather than grow.
constexpr size_t kMostKept = 64;

struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileState& other) const {
        return std::tie(device, inode, size, modified.tv_sec, modified.tv_nsec, changed.tv_sec,
                        changed.tv_nsec) == std::tie(other.device, other.inode, other.size,
                                                     other.modified.tv_sec, other.modified.tv_nsec,
                                                     other.changed.tv_sec, other.changed.tv_nsec);
    }
};

std::optional<FileState> StateOf(const std::string& fsPath) {
    struct stat info {};
    if (stat(fsPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileState{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// A file whose time says it was last written a while ago: a later write sets a later time.
bool HasSettled(const FileState& state) {
    return std::time(nullptr) - state.modified.tv_sec >= kSettledSeconds;
}

struct Kept {
    FileState state;
    std::shared_ptr<const Outcome<Description>> description;
};

class KeptDescriptions {
  public:
    static KeptDescriptions& Instance() {
        // Never destroyed: a detached call may still read while the program exits.
        static KeptDescriptions& kept = *new KeptDescriptions;
        return kept;
    }

    std::shared_ptr<const Outcome<Description>> Find(const std::string& fsPath,
                                                     const FileState& state) {
        std::lock_guard lock(guard_);
        const auto found = kept_.find(fsPath);
        return found != kept_.end() && found->second.state == state ? found->second.description
                                                                    : nullptr;
    }

    void Keep(const std::string& fsPath, const FileState& state,
              std::shared_ptr<const Outcome<Description>> description) {
        std::lock_guard lock(guard_);
        if (kept_.size() >= kMostKept && !kept_.contains(fsPath)) {
            kept_.clear();
        }
        kept_[fsPath] = Kept{state, std::move(description)};
    }

    void Drop(const std::string& fsPath) {
        std::lock_guard lock(guard_);
        kept_.erase(fsPath);
    }

  private:
    std::mutex guard_;
    std::map<std::string, Kept, std::less<>> kept_;
};

}  // namespace

std::shared_ptr<const Outcome<Description>> ReadDescriptionKept(const Text& path) {
    const std::optional<std::string> fsPath = ToFsPath(path);
    // Looked at before the read: a change meanwhile leaves a state that no later look matches.
    const std::optional<FileState> state = fsPath ? StateOf(*fsPath) : std::nullopt;
    KeptDescriptions& kept = KeptDescriptions::Instance();
    if (state) {
        if (auto found = kept.Find(*fsPath, *state)) {
            return found;
        }
    }
    auto description = std::make_shared<const Outcome<Description>>(ReadDescription(path));
    if (state && HasSettled(*state)) {
        kept.Keep(*fsPath, *state, description);
    } else if (fsPath) {
        kept.Drop(*fsPath);
    }
    return description;
}

}  // namespace brevix::sxcu
