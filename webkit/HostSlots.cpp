#include "HostSlots.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "SlotFolder.h"
#include "SlotPlace.h"
#include "WebRequest.h"

namespace brevix::webkit {
namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting request looks at every slot again when no helper thread could be
// started to wait for it.
constexpr std::chrono::milliseconds kRetryInterval{10};

// The process's slot folder, chosen at the first request; nothing when none is safe.
class FolderChoice {
  public:
    static FolderChoice& Instance() {
        // Never destroyed: a detached lane may still take a slot while the program exits.
        static FolderChoice& choice = *new FolderChoice;
        return choice;
    }

    std::shared_ptr<SlotPlace> Place() {
        std::lock_guard lock(guard_);
        if (!chosen_) {
            std::optional<SlotFolder> folder = ChooseSlotFolder();
            place_ = folder ? std::make_shared<SlotPlace>(std::move(*folder)) : nullptr;
            chosen_ = true;
        }
        return place_;
    }

    void Forget() {
        std::lock_guard lock(guard_);
        chosen_ = false;
        place_.reset();
        told_.clear();
    }

    // Says once per host that its requests run without the limit. The listener is called under
    // the lock, so that it is never called once replaced.
    void TellUnlimited(std::string_view host) {
        std::lock_guard lock(guard_);
        if (!told_.emplace(host).second) {
            return;
        }
        if (listener_) {
            listener_(std::string(host));
        } else {
            const std::string line = UnlimitedHostText(host) + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    }

    UnlimitedHostListener SetListener(UnlimitedHostListener listener) {
        std::lock_guard lock(guard_);
        return std::exchange(listener_, std::move(listener));
    }

  private:
    std::mutex guard_;
    bool chosen_ = false;
    std::shared_ptr<SlotPlace> place_;
    std::set<std::string, std::less<>> told_;
    UnlimitedHostListener listener_;
};

// The slots let go of in this process, counted, so that its waiting requests look again at
// once; a waiting request's helper thread reports here too.
class Releases {
  public:
    static Releases& Instance() {
        // Never destroyed: a helper thread may still report while the program exits.
        static Releases& releases = *new Releases;
        return releases;
    }

    std::mutex guard;
    std::condition_variable changed;
    uint64_t count = 0;  // guarded by `guard`

    void Note() {
        {
            std::lock_guard lock(guard);
            ++count;
        }
        changed.notify_all();
    }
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

struct Attempt {
    bool usable = true;  // false: the slot file cannot be had safely
    UniqueFd locked;     // the slot file, locked, when the slot was free
};

// One look at the slot `name`, without waiting.
Attempt TryLock(SlotPlace& place, const std::string& name) {
    // A second time only when the kept file no longer is the slot's file.
    for (int opened = 0; opened < 2; ++opened) {
        UniqueFd file = place.Open(name);
        if (!file.valid()) {
            return {false, UniqueFd()};
        }
        if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            place.GiveBack(name, std::move(file));
            return {};
        }
        if (StillNamed(file)) {
            return {true, std::move(file)};
        }
        // Closing the orphaned file lets go of its lock; the name's present file is opened.
    }
    return {};
}

// A helper thread that waits in a blocking flock() on one slot file for a request, which meanwhile
// waits with its deadline on Releases. Whoever comes second of "locked" and "given up" settles
// it: a request that gave up leaves the lock to be let go of by the helper once it comes.
struct BlockedWait {
    std::shared_ptr<SlotPlace> place;
    std::string name;
    UniqueFd file;         // the helper's until `locked`, then the request's
    bool locked = false;   // guarded by Releases::guard
    bool givenUp = false;  // guarded by Releases::guard
};

void LetGo(const std::shared_ptr<BlockedWait>& wait) {
    flock(wait->file.get(), LOCK_UN);
    wait->place->GiveBack(wait->name, std::move(wait->file));
    Releases::Instance().Note();
}

void WaitForLock(const std::shared_ptr<BlockedWait>& wait) {
    Releases& releases = Releases::Instance();
    // A lock the kernel cannot give now (it has run out of locks) is asked for again later.
    while (flock(wait->file.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            std::this_thread::sleep_for(kRetryInterval);
        }
    }
    bool givenUp = false;
    {
        std::lock_guard lock(releases.guard);
        wait->locked = true;
        givenUp = wait->givenUp;
    }
    if (givenUp) {
        LetGo(wait);
    } else {
        releases.changed.notify_all();
    }
}

// Starts a helper thread waiting for the slot `name`; nothing when none can be started.
std::shared_ptr<BlockedWait> StartWaiting(const std::shared_ptr<SlotPlace>& place,
                                          const std::string& name) {
    auto wait = std::make_shared<BlockedWait>();
    wait->place = place;
    wait->name = name;
    wait->file = place->Open(name);
    if (!wait->file.valid()) {
        return nullptr;
    }
    try {
        std::thread([wait] { WaitForLock(wait); }).detach();
    } catch (const std::system_error&) {
        place->GiveBack(name, std::move(wait->file));
        return nullptr;
    }
    return wait;
}

// The request no longer waits for `wait`: a lock its helper already took is let go of at once,
// one still to come by the helper.
void GiveUp(const std::shared_ptr<BlockedWait>& wait) {
    bool locked = false;
    {
        std::lock_guard lock(Releases::Instance().guard);
        wait->givenUp = true;
        locked = wait->locked;
    }
    if (locked) {
        LetGo(wait);
    }
}

// Which slot a waiting request waits for: the waiting requests of one process take turns over
// the slots, and processes start at different ones.
int SlotToWaitFor(int limit) {
    static std::atomic<unsigned> turn{static_cast<unsigned>(getpid())};
    return static_cast<int>(turn.fetch_add(1, std::memory_order_relaxed) %
                            static_cast<unsigned>(limit));
}

}  // namespace

HostSlot::HostSlot(std::shared_ptr<SlotPlace> place, std::string name, UniqueFd file)
    : place_(std::move(place)), name_(std::move(name)), file_(std::move(file)) {}

HostSlot::~HostSlot() {
    LetGo();
}

HostSlot& HostSlot::operator=(HostSlot&& other) noexcept {
    if (this != &other) {
        LetGo();
        place_ = std::move(other.place_);
        name_ = std::move(other.name_);
        file_ = std::move(other.file_);
    }
    return *this;
}

void HostSlot::LetGo() {
    if (file_.valid()) {
        flock(file_.get(), LOCK_UN);
        place_->GiveBack(name_, std::move(file_));
        Releases::Instance().Note();
    }
}

std::optional<HostSlot> HostSlot::Take(std::string_view host, int limit,
                                       Clock::time_point deadline) {
    FolderChoice& choice = FolderChoice::Instance();
    const std::shared_ptr<SlotPlace> place = choice.Place();
    if (!place) {
        choice.TellUnlimited(host);
        return HostSlot();
    }
    limit = std::clamp(limit, 1, kHostConnectionLimit);
    // Start at a slot of this thread's own, so that requests spread over the slots.
    const auto first = static_cast<int>(std::hash<std::thread::id>()(std::this_thread::get_id()) %
                                        static_cast<size_t>(limit));
    Releases& releases = Releases::Instance();
    std::shared_ptr<BlockedWait> waiting;
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard lock(releases.guard);
            seen = releases.count;
        }
        for (int step = 0; step < limit; ++step) {
            const std::string name = SlotName(host, (first + step) % limit);
            Attempt attempt = TryLock(*place, name);
            if (!attempt.usable) {
                if (waiting) {
                    GiveUp(waiting);
                }
                choice.TellUnlimited(host);
                return HostSlot();
            }
            if (attempt.locked.valid()) {
                if (waiting) {
                    GiveUp(waiting);
                }
                return HostSlot(place, name, std::move(attempt.locked));
            }
        }
        if (Clock::now() >= deadline) {
            break;
        }
        if (!waiting) {
            waiting = StartWaiting(place, SlotName(host, SlotToWaitFor(limit)));
        }
        std::unique_lock lock(releases.guard);
        const auto settled = [&] { return (waiting && waiting->locked) || releases.count != seen; };
        if (waiting) {
            releases.changed.wait_until(lock, deadline, settled);
        } else {
            releases.changed.wait_until(lock, std::min(deadline, Clock::now() + kRetryInterval),
                                        settled);
        }
        if (waiting && waiting->locked) {
            lock.unlock();
            if (StillNamed(waiting->file)) {
                return HostSlot(place, waiting->name, std::move(waiting->file));
            }
            waiting->file.Reset();  // an orphaned file's lock guards nothing
            waiting.reset();
        }
    }
    if (waiting) {
        GiveUp(waiting);
    }
    return std::nullopt;
}

UnlimitedHostListener SetUnlimitedHostListener(UnlimitedHostListener listener) {
    return FolderChoice::Instance().SetListener(std::move(listener));
}

void TellUnlimitedHost(std::string_view host) {
    FolderChoice::Instance().TellUnlimited(host);
}

std::string UnlimitedHostText(std::string_view host) {
    return "无法限制对 " + std::string(host) + " 的并发连接";
}

void ChooseSlotFolderAgain() {
    FolderChoice::Instance().Forget();
}

}  // namespace brevix::webkit
