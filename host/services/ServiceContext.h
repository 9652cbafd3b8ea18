#pragma once

// What the service calls of one front end's runs share, owned by that front end: the runner
// processes the calls are made in, the rate-limit waits, the hosts learned from rate-limited
// replies and the hosts said to run without their connection limit. Nothing of it is the
// process's: two contexts in one program never meet, and stopping one leaves the other's
// calls alone. The window owns one for each run and one for its other calls, brevix-cli one,
// the clipboard mode one.
//
// A context outlives every call made on it; its destructor stops it.
#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "HostWaits.h"
#include "Text.h"

namespace brevix {

class RunnerPool;

class ServiceContext {
  public:
    ServiceContext();
    ~ServiceContext();
    ServiceContext(const ServiceContext&) = delete;
    ServiceContext& operator=(const ServiceContext&) = delete;

    // Any thread but one inside a call of the context: ends the context's runners (a call in
    // one fails at once, even inside a plug-in that hangs) and its rate-limit waits, and
    // returns once every call made on the context has returned. From then on calls fail at
    // once. Another context's calls go on untouched.
    void Stop();
    bool Stopped();

    // The hosts waited for now by the context's calls, the soonest to end first.
    std::vector<HostWait> CurrentWaits();

    // The process ids of the context's runners now kept.
    std::vector<pid_t> RunnerProcessIds();
    // How many shorten calls had to start their runner themselves: none was up or started ahead.
    size_t ColdStarts();

    // For the services' own calls (ServiceCall, ServiceEntry, LinkCheck), not for front ends.
    RunnerPool& Runners() { return *runners_; }
    WaitBoard& Waits() { return waits_; }

    // The host behind a service file, as its rate-limited replies named it: from then on its
    // calls wait for that host before they are sent.
    std::optional<std::string> LearnedHostOf(const Text& path);
    void LearnHost(const Text& path, const std::string& host);

    // Whether `host` was not yet said to run without its connection limit in this context:
    // true once per host.
    bool FirstUnlimitedNote(std::string_view host);

    // Counts a call as under way for its lifetime, so that Stop waits for it.
    class CallUnderWay {
      public:
        explicit CallUnderWay(ServiceContext& context);
        ~CallUnderWay();
        CallUnderWay(const CallUnderWay&) = delete;
        CallUnderWay& operator=(const CallUnderWay&) = delete;

      private:
        ServiceContext& context_;
    };

  private:
    const std::unique_ptr<RunnerPool> runners_;
    WaitBoard waits_;
    std::mutex guard_;
    std::condition_variable callsEnded_;
    size_t callsUnderWay_ = 0;
    bool stopped_ = false;
    std::map<Text, std::string> learnedHosts_;
    std::set<std::string, std::less<>> toldUnlimited_;
};

// What the user is told of a host whose requests ran without the limit:
// "无法限制对 HOST 的并发连接".
std::string UnlimitedHostNote(std::string_view host);

}  // namespace brevix
