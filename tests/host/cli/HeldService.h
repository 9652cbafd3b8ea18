#pragma once

// A loopback stand-in service whose replies the test may hold, and description files that
// point brevix-cli at it.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "LoopbackServer.h"
#include "TempDir.h"

namespace brevix::test {

// A stand-in service that answers every request at once but those the test holds: they wait
// until Release(), which the end of the test calls at the latest.
class HeldService {
  public:
    explicit HeldService(std::function<bool(const RecordedRequest&)> held)
        : held_(std::move(held)) {
        server_.SetHandler([this](const RecordedRequest& request) {
            if (held_(request)) {
                std::unique_lock lock(mutex_);
                released_.wait(lock, [this] { return open_; });
            }
            return CannedReply(200, "https://s.example" + request.target);
        });
    }
    ~HeldService() { Release(); }
    HeldService(const HeldService&) = delete;
    HeldService& operator=(const HeldService&) = delete;

    void Release() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        released_.notify_all();
    }
    // Every request that reached the service.
    std::vector<RecordedRequest> Requests() const { return server_.Requests(); }
    // Writes a description file of the service named `name`, asked at /NAME?url=..., into the
    // folder DLL of `dir`; that folder.
    std::string Describe(const TempDir& dir, const std::string& name) const {
        const std::filesystem::path folder = dir.MakeFolder("DLL");
        dir.Write("DLL/" + name + ".sxcu",
                  R"({"Version": "14.0.0", "Name": ")" + name +
                      R"(", "DestinationType": "URLShortener", "RequestMethod": "GET",
                      "RequestURL": ")" +
                      server_.BaseUrl() + "/" + name + R"(", "Parameters": {"url": "{input}"}})");
        return folder.string();
    }

  private:
    std::function<bool(const RecordedRequest&)> held_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    LoopbackServer server_;  // last: its handlers end before the members they use
};

}  // namespace brevix::test
