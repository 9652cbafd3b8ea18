#include "HostSlots.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "WebRequest.h"

namespace brevix::webkit {
namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting request looks for a free slot again.
constexpr std::chrono::milliseconds kRetryInterval{10};

// The user's own folder for slot files, or nothing when no safe one exists: a folder that
// another user could create or write would let that user hold every slot.
std::optional<std::string> SlotFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime != nullptr && runtime[0] == '/'
                             ? std::string(runtime) + "/brevix-hosts"
                             : "/tmp/brevix-hosts-" + std::to_string(geteuid());
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0) {
        return std::nullopt;
    }
    return folder;
}

// The host as a file name: letters (lower case), digits, "-" and "." kept, the rest "_".
std::string SlotName(std::string_view host, int slot) {
    std::string name;
    for (const char c : host.substr(0, 200)) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : kept ? c : '_';
    }
    return name + "#" + std::to_string(slot);
}

}  // namespace

std::optional<HostSlot> HostSlot::Take(std::string_view host, int limit,
                                       Clock::time_point deadline) {
    static const std::optional<std::string> folder = SlotFolder();
    if (!folder) {
        return HostSlot(UniqueFd());
    }
    limit = std::clamp(limit, 1, kHostConnectionLimit);
    // Start at a slot of this thread's own, so that waiting requests spread over the slots.
    const auto first = static_cast<int>(std::hash<std::thread::id>()(std::this_thread::get_id()) %
                                        static_cast<size_t>(limit));
    for (;;) {
        for (int step = 0; step < limit; ++step) {
            const std::string path = *folder + "/" + SlotName(host, (first + step) % limit);
            UniqueFd file(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (!file.valid()) {
                return HostSlot(UniqueFd());  // a folder we cannot write guards nothing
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

}  // namespace brevix::webkit
