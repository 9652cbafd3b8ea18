#pragma once

// The slot folder in use (SlotFolder.h) together with the slot files this process keeps open in
// it. A flock() lock belongs to an open file, so each kept file serves one request at a time:
// a request takes one, locks and unlocks it, and gives it back for the next request, which then
// neither opens nor closes anything.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SlotFolder.h"
#include "UniqueFd.h"

namespace brevix::webkit {

class SlotPlace {
  public:
    explicit SlotPlace(SlotFolder folder) : folder_(std::move(folder)) {}
    SlotPlace(const SlotPlace&) = delete;
    SlotPlace& operator=(const SlotPlace&) = delete;

    // The slot file `name` of the folder, kept from an earlier request or opened now (a stray
    // entry that holds the name is replaced by a fresh file); invalid when it cannot be had
    // safely. The caller has it alone until it gives it back.
    UniqueFd Open(const std::string& name);

    // Takes back a file from Open(), unlocked, for the next request.
    void GiveBack(const std::string& name, UniqueFd file);

  private:
    SlotFolder folder_;
    std::mutex guard_;  // guards kept_
    std::map<std::string, std::vector<UniqueFd>, std::less<>> kept_;
};

// True while `file` still is the file its slot name stands for (nobody removed or replaced it):
// only then does its lock count for the other processes.
bool StillNamed(const UniqueFd& file);

}  // namespace brevix::webkit
