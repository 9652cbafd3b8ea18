// The runner: a process of its own that loads plug-in libraries and evaluates description
// files, answering the host's calls one at a time over the socket the host gave it. A plug-in
// or a description that crashes, hangs or runs away with memory takes only its runner down. The
// runner ends when its parent is gone: at once through the parent-death signal, and at the latest
// when the socket reaches its end. It leads a process group of its own (the host starts it so),
// and whatever its plug-ins started goes with it.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "DescriptionModuleLoader.h"
#include "FrameChannel.h"
#include "PluginLibrary.h"
#include "RunnerMessages.h"
#include "SxcuService.h"
#include "UrlApi.h"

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

// The runner's address space, far above what any plug-in or description needs: a runaway
// fails its own allocations and ends its runner (one row) instead of the machine swapping.
constexpr rlim_t kAddressSpaceBytes = rlim_t{4} << 30;

void LimitAddressSpace() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // AddressSanitizer and ThreadSanitizer reserve terabytes of virtual shadow memory at start:
    // under them, a limit would fail every allocation, so the sanitizer builds run without one.
#else
    const rlimit limit{kAddressSpaceBytes, kAddressSpaceBytes};
    setrlimit(RLIMIT_AS, &limit);
#endif
}

// What a description file asks the user for.
RunnerAnswer ServeDescriptionPrompt(const RunnerRequest& request) {
    DescriptionReport report;
    if (std::optional<sxcu::PromptQuestion> question =
            sxcu::DescriptionPromptQuestion(request.libraryPath)) {
        report = {static_cast<uint8_t>(question->defaultAnswer ? 2 : 1), std::move(question->title),
                  question->defaultAnswer.value_or("")};
    }
    return {PluginLoadError::None, EncodeDescriptionReport(report), std::nullopt, std::nullopt};
}

// A description file's listing. Paths and texts are GBK.
RunnerAnswer ServeDescriptionListing(const RunnerRequest& request) {
    sxcu::DescriptionScan scan = sxcu::ScanDescription(request.libraryPath);
    const DescriptionReport report{static_cast<uint8_t>(scan.kind), std::move(scan.name),
                                   std::move(scan.version)};
    return {PluginLoadError::None, EncodeDescriptionReport(report), std::nullopt, std::nullopt};
}

RunnerAnswer Serve(const RunnerRequest& request, LoadedLibraries& libraries) {
    if (request.work == RunnerWork::Description) {
        return ServeDescriptionListing(request);
    }
    if (request.work == RunnerWork::DescriptionPrompt) {
        return ServeDescriptionPrompt(request);
    }
    const LoadedPlugin plugin = libraries.Find(request.libraryPath);
    if (plugin.error != PluginLoadError::None) {
        return {plugin.error, plugin.detail, std::nullopt, std::nullopt};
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
    const bool warmUp = argc == 3 && argv[2] == kRunnerWarmUpArgument;
    if ((argc != 2 && !warmUp) || !ParentIsStill(argv[1])) {
        return 1;
    }
    LimitAddressSpace();
    // An empty frame first: the host waits for it before it sends anything.
    if (SendFrame(kRunnerChannelFd, {}, std::nullopt) != ChannelStatus::Ok) {
        return 0;
    }
    if (warmUp) {
        WarmUpDescriptionModule();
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
        // A shorten call through a description goes to the module that holds the web toolkit,
        // loaded on the first one.
        const bool shortensThroughDescription =
            request->work == RunnerWork::Description && request->mode != kModeInfo;
        const std::string answer = shortensThroughDescription
                                       ? ServeInDescriptionModule(payload)
                                       : EncodeAnswer(Serve(*request, libraries));
        if (SendFrame(kRunnerChannelFd, answer, std::nullopt) != ChannelStatus::Ok) {
            return 0;
        }
    }
}
