#pragma once

// "无法限制对 HOST 的并发连接" for the window: heard from any thread through the sessions' option
// (ShorteningSession::Options::onUnlimitedHost), once per host for the window, and added to the
// status text that ends the run under way, which would otherwise replace it at once.
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Text.h"

namespace brevix {

class UnlimitedHostNotes {
  public:
    // What a session is given to tell this object; valid while the object lives.
    std::function<void(const std::string& host)> Listener();

    // `status` (GBK) with every note heard since the last call after it, each after "，".
    Text AddedTo(Text status);

  private:
    void Hear(const std::string& host);

    std::mutex guard_;
    std::set<std::string> told_;
    std::vector<std::string> texts_;  // UTF-8, not yet added
};

}  // namespace brevix
