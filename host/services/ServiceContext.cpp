/*
 * Holds the state that calls on one context share and shuts it down in order. Each call counts
 * itself through CallUnderWay; Stop ends the waits and the runners, then blocks until that count
 * is zero. One mutex guards the count, the stop flag and both host tables.
 */
#include "ServiceContext.h"

#include "HostSlots.h"
#include "RunnerPool.h"

namespace brevix {

ServiceContext::ServiceContext() : runners_(std::make_unique<RunnerPool>()) {}

ServiceContext::~ServiceContext() {
    Stop();
}

void ServiceContext::Stop() {
    {
        // Released before the calls are ended, because they need this mutex on their way out, in
        // LearnHost and ~CallUnderWay.
        const std::lock_guard lock(guard_);
        stopped_ = true;
    }
    // Waits end first, so that no call starts a request after its runner was ended.
    waits_.Stop();
    runners_->Close();
    std::unique_lock lock(guard_);
    // A thread still holding a CallUnderWay would wait here forever for its own count to drop.
    callsEnded_.wait(lock, [this] { return callsUnderWay_ == 0; });
}

bool ServiceContext::Stopped() {
    const std::lock_guard lock(guard_);
    return stopped_;
}

std::vector<HostWait> ServiceContext::CurrentWaits() {
    return waits_.Current();
}

std::vector<pid_t> ServiceContext::RunnerProcessIds() {
    return runners_->ProcessIds();
}

size_t ServiceContext::ColdStarts() {
    return runners_->ColdStarts();
}

std::optional<std::string> ServiceContext::LearnedHostOf(const Text& path) {
    const std::lock_guard lock(guard_);
    const auto found = learnedHosts_.find(path);
    return found != learnedHosts_.end() ? std::optional(found->second) : std::nullopt;
}

void ServiceContext::LearnHost(const Text& path, const std::string& host) {
    const std::lock_guard lock(guard_);
    learnedHosts_[path] = host;
}

bool ServiceContext::FirstUnlimitedNote(std::string_view host) {
    const std::lock_guard lock(guard_);
    return toldUnlimited_.emplace(host).second;
}

ServiceContext::CallUnderWay::CallUnderWay(ServiceContext& context) : context_(context) {
    const std::lock_guard lock(context_.guard_);
    ++context_.callsUnderWay_;
}

ServiceContext::CallUnderWay::~CallUnderWay() {
    const std::lock_guard lock(context_.guard_);
    // Notifying under the lock keeps Stop from returning, and the context from being destroyed,
    // while callsEnded_ is still in use.
    if (--context_.callsUnderWay_ == 0) {
        context_.callsEnded_.notify_all();
    }
}

std::string UnlimitedHostNote(std::string_view host) {
    return webkit::UnlimitedHostText(host);
}

}  // namespace brevix
