// The runner: a process of its own that loads plug-in libraries and answers the host's calls
// into them, one at a time, over the socket the host gave it. A plug-in that crashes or hangs
// takes only its runner down. The runner ends when its parent is gone: at once through the
// parent-death signal, and at the latest when the socket reaches its end. It leads a process
// group of its own (the host starts it so), and whatever its plug-ins started goes with it.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>

#include "FrameChannel.h"
#include "PluginLibrary.h"
#include "RunnerMessages.h"

namespace brevix {
namespace {

// Libraries stay loaded once found, so each path is loaded (and checked) once; a failed load
// is tried again on the next call, as the file may have been mended meanwhile.
class LoadedLibraries {
  public:
    LoadedPlugin Find(const std::string& fsPath) {
        if (const auto found = loaded_.find(fsPath); found != loaded_.end()) {
            return found->second;
        }
        LoadedPlugin plugin = LoadPluginLibrary(fsPath);
        if (plugin.error == PluginLoadError::None) {
            loaded_.emplace(fsPath, plugin);
        }
        return plugin;
    }

  private:
    std::unordered_map<std::string, LoadedPlugin> loaded_;
};

const char* PointerOrNull(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

RunnerAnswer Serve(const RunnerRequest& request, LoadedLibraries& libraries) {
    const LoadedPlugin plugin = libraries.Find(request.libraryPath);
    if (plugin.error != PluginLoadError::None) {
        return {plugin.error, plugin.detail};
    }
    RunnerAnswer answer;
    // The answer is only valid until the library's next call: it is copied before that.
    if (const char* text =
            plugin.urlApi(request.mode, request.deployFlag, PointerOrNull(request.configPath),
                          PointerOrNull(request.longUrl))) {
        answer.text = text;
    }
    return answer;
}

// The parent-death signal: the host can no longer end this runner's group, so the runner
// does, itself included; only its own, never a group it was merely started in. kill(),
// getpid() and getpgrp() are safe in a signal handler.
void EndOwnGroup(int) {
    kill(getpgrp() == getpid() ? 0 : getpid(), SIGKILL);
}

// True while the process that started this runner is its parent; after that parent died the
// runner has been handed to another process.
bool ParentIsStill(const char* hostPid) {
    char* end = nullptr;
    const long pid = std::strtol(hostPid, &end, 10);
    return end != hostPid && *end == '\0' && pid > 0 && getppid() == pid;
}

}  // namespace
}  // namespace brevix

int main(int argc, char* argv[]) {
    using namespace brevix;
    // Set first, then checked: a parent that died before the setting took hold is seen here.
    struct sigaction onParentDeath {};
    onParentDeath.sa_handler = EndOwnGroup;
    sigaction(SIGHUP, &onParentDeath, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (argc != 2 || !ParentIsStill(argv[1])) {
        return 1;
    }
    // An empty frame first: the host waits for it before it sends anything.
    if (SendFrame(kRunnerChannelFd, {}, std::nullopt) != ChannelStatus::Ok) {
        return 0;
    }
    LoadedLibraries libraries;
    std::string payload;
    for (;;) {
        const ChannelStatus received =
            ReceiveFrame(kRunnerChannelFd, payload, kMaxRequestBytes, std::nullopt);
        if (received != ChannelStatus::Ok) {
            return received == ChannelStatus::Closed ? 0 : 1;
        }
        const std::optional<RunnerRequest> request = DecodeRequest(payload);
        if (!request) {
            return 1;
        }
        const std::string answer = EncodeAnswer(Serve(*request, libraries));
        if (SendFrame(kRunnerChannelFd, answer, std::nullopt) != ChannelStatus::Ok) {
            return 0;
        }
    }
}
