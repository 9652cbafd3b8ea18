#include "SlotPlace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevix::webkit {
namespace {

// More files than this for one slot name are closed rather than kept: no process runs more
// requests at once than that.
constexpr size_t kMostKeptPerName = 64;

bool IsOwnRegularFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

// The slot file `name` of the folder, opened without following a link and without waiting
// (a named pipe does not hold the call up); nothing unless it is a regular file of this user.
UniqueFd OpenSlotFile(const SlotFolder& folder, const std::string& name) {
    UniqueFd file(openat(folder.folder.get(), name.c_str(),
                         O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    struct stat info {};
    if (!file.valid() || fstat(file.get(), &info) != 0 || !IsOwnRegularFile(info)) {
        return UniqueFd();
    }
    return file;
}

// Puts a fresh slot file in place of whatever else holds the name (a link, a pipe, a folder).
// Under the folder's own lock, and looked at again under it: two processes that met the same
// stray entry replace it once, never a slot file that another process has just made and holds.
UniqueFd ReplaceStraySlotFile(const SlotFolder& folder, const std::string& name) {
    if (flock(folder.folder.get(), LOCK_EX) != 0) {
        return UniqueFd();
    }
    struct stat info {};
    if (fstatat(folder.folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        !IsOwnRegularFile(info)) {
        unlinkat(folder.folder.get(), name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0);
    }
    UniqueFd file = OpenSlotFile(folder, name);
    flock(folder.folder.get(), LOCK_UN);
    return file;
}

}  // namespace

UniqueFd SlotPlace::Open(const std::string& name) {
    {
        std::lock_guard lock(guard_);
        if (const auto found = kept_.find(name); found != kept_.end() && !found->second.empty()) {
            UniqueFd file = std::move(found->second.back());
            found->second.pop_back();
            return file;
        }
    }
    UniqueFd file = OpenSlotFile(folder_, name);
    return file.valid() ? std::move(file) : ReplaceStraySlotFile(folder_, name);
}

void SlotPlace::GiveBack(const std::string& name, UniqueFd file) {
    std::lock_guard lock(guard_);
    std::vector<UniqueFd>& files = kept_[name];
    if (files.size() < kMostKeptPerName) {
        files.push_back(std::move(file));
    }
}

bool StillNamed(const UniqueFd& file) {
    struct stat info {};
    return fstat(file.get(), &info) == 0 && info.st_nlink > 0;
}

}  // namespace brevix::webkit
