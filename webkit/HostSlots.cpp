#include "HostSlots.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "SlotFolder.h"
#include "WebRequest.h"

namespace brevix::webkit {
namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting request looks for a free slot again.
constexpr std::chrono::milliseconds kRetryInterval{10};

// The process's slot folder, chosen at the first request; nothing when none is safe.
class FolderChoice {
  public:
    static FolderChoice& Instance() {
        // Never destroyed: a detached lane may still take a slot while the program exits.
        static FolderChoice& choice = *new FolderChoice;
        return choice;
    }

    std::shared_ptr<const SlotFolder> Folder() {
        std::lock_guard lock(guard_);
        if (!chosen_) {
            std::optional<SlotFolder> folder = ChooseSlotFolder();
            folder_ = folder ? std::make_shared<const SlotFolder>(std::move(*folder)) : nullptr;
            chosen_ = true;
        }
        return folder_;
    }

    void Forget() {
        std::lock_guard lock(guard_);
        chosen_ = false;
        folder_.reset();
        told_.clear();
    }

    // Says once per host on standard error that its requests run without the limit.
    void TellUnlimited(std::string_view host) {
        std::lock_guard lock(guard_);
        if (told_.emplace(host).second) {
            std::fprintf(stderr, "无法限制对 %.*s 的并发连接\n", static_cast<int>(host.size()),
                         host.data());
        }
    }

  private:
    std::mutex guard_;
    bool chosen_ = false;
    std::shared_ptr<const SlotFolder> folder_;
    std::set<std::string, std::less<>> told_;
};

// The host as a file name: letters (lower case), digits, "-" and "." kept, the rest "_".
std::string SlotName(std::string_view host, int slot) {
    std::string name;
    for (const char c : host.substr(0, 200)) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : kept ? c : '_';
    }
    return name + "#" + std::to_string(slot);
}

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

std::optional<HostSlot> HostSlot::Take(std::string_view host, int limit,
                                       Clock::time_point deadline) {
    FolderChoice& choice = FolderChoice::Instance();
    const std::shared_ptr<const SlotFolder> folder = choice.Folder();
    if (!folder) {
        choice.TellUnlimited(host);
        return HostSlot(UniqueFd());
    }
    limit = std::clamp(limit, 1, kHostConnectionLimit);
    // Start at a slot of this thread's own, so that waiting requests spread over the slots.
    const auto first = static_cast<int>(std::hash<std::thread::id>()(std::this_thread::get_id()) %
                                        static_cast<size_t>(limit));
    for (;;) {
        for (int step = 0; step < limit; ++step) {
            const std::string name = SlotName(host, (first + step) % limit);
            UniqueFd file = OpenSlotFile(*folder, name);
            if (!file.valid()) {
                file = ReplaceStraySlotFile(*folder, name);
            }
            if (!file.valid()) {
                choice.TellUnlimited(host);
                return HostSlot(UniqueFd());
            }
            if (flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
                return HostSlot(std::move(file));
            }
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
}

void ChooseSlotFolderAgain() {
    FolderChoice::Instance().Forget();
}

}  // namespace brevix::webkit
