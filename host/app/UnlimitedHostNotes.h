#pragma once

// "无法限制对 HOST 的并发连接" for the window: heard from any thread (a runner's report, or a
// request of the window's own process) while the object lives, and added to the status text
// that ends the run under way, which would otherwise replace it at once.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HostSlots.h"
#include "Text.h"

namespace brevix {

class UnlimitedHostNotes {
  public:
    UnlimitedHostNotes();
    ~UnlimitedHostNotes();
    UnlimitedHostNotes(const UnlimitedHostNotes&) = delete;
    UnlimitedHostNotes& operator=(const UnlimitedHostNotes&) = delete;

    // `status` (GBK) with every note heard since the last call after it, each after "，".
    Text AddedTo(Text status);

  private:
    struct Heard {
        std::mutex guard;
        std::vector<std::string> texts;  // UTF-8
    };
    std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
    webkit::UnlimitedHostListener previous_;
};

}  // namespace brevix
