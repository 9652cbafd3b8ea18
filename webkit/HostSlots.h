#pragma once

// At most a few requests to one host at once, counted across every process of this user:
// lanes, services, runners and programs alike. A request holds one of its host's slots, a
// file locked with flock() in a private folder (SlotFolder.h), while it runs; a process that
// dies lets go of its slot with its descriptors.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "UniqueFd.h"

namespace brevix::webkit {

class SlotPlace;

class HostSlot {
  public:
    // Waits until one of the `limit` slots of `host` is free (limit clamped to
    // 1..kHostConnectionLimit of WebRequest.h) and takes it. Nothing when `deadline` passed first.
    // A request that finds every slot taken waits without looking again and again: it sleeps
    // until the slot it chose comes free, or until a request of this process lets go of one.
    // When no slot folder can be used safely, the slot guards nothing rather than failing the
    // request, and the process says so once per host (TellUnlimitedHost).
    static std::optional<HostSlot> Take(std::string_view host, int limit,
                                        std::chrono::steady_clock::time_point deadline);

    // Lets go of the slot.
    ~HostSlot();
    HostSlot(HostSlot&&) noexcept = default;
    HostSlot& operator=(HostSlot&& other) noexcept;  // lets go of its own slot first
    HostSlot(const HostSlot&) = delete;
    HostSlot& operator=(const HostSlot&) = delete;

    // Whether a slot file is held (false for the unguarded slot).
    bool Guards() const { return file_.valid(); }

  private:
    HostSlot() = default;
    HostSlot(std::shared_ptr<SlotPlace> place, std::string name, UniqueFd file);
    void LetGo();

    std::shared_ptr<SlotPlace> place_;  // where the file goes back to
    std::string name_;
    UniqueFd file_;  // locked while held
};

// Hears, from any thread, that requests to a host run without the limit: once per host and
// process. Standard error hears it while no listener is set. Setting one returns the one set
// before; once the call returns, the one replaced is no longer called.
using UnlimitedHostListener = std::function<void(const std::string& host)>;
UnlimitedHostListener SetUnlimitedHostListener(UnlimitedHostListener listener);

// Tells the listener that requests to `host` run without the limit, unless this process told
// it about `host` before: how a runner's report reaches the program's front end.
void TellUnlimitedHost(std::string_view host);

// What the user is told: "无法限制对 HOST 的并发连接".
std::string UnlimitedHostText(std::string_view host);

// Forgets the slot folder chosen, so that the next request chooses again from the
// environment as it is then (tests).
void ChooseSlotFolderAgain();

}  // namespace brevix::webkit
