// The module that shortens through description files inside a runner (DescriptionModule.h):
// the description engine with the web toolkit, behind one entry that takes an encoded request
// and gives back an encoded answer.
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Charset.h"
#include "CurlHandles.h"
#include "DescriptionModule.h"
#include "HostSlots.h"
#include "RateLimitReply.h"
#include "RunnerMessages.h"
#include "SxcuService.h"
#include "UrlApi.h"

namespace brevix {
namespace {

// A host whose requests ran without the limit during the call under way: the runner's standard
// error leads nowhere, so the host hears of it with the call's answer.
std::optional<std::string> unlimitedHost;

RunnerAnswer Shorten(const RunnerRequest& request) {
    static std::once_flag listening;
    std::call_once(listening, [] {
        webkit::SetUnlimitedHostListener([](const std::string& host) { unlimitedHost = host; });
    });
    // The address as typed, the outcome as the service answered: both UTF-8 (RunnerMessages.h).
    const sxcu::ShortenOutcome outcome = sxcu::ShortenWithDescription(
        request.libraryPath, request.longUrl.value_or(""), request.promptAnswer);
    const DescriptionReport report{
        static_cast<uint8_t>(outcome.shortened ? 1 : 0), outcome.text, {}};
    return {PluginLoadError::None, EncodeDescriptionReport(report), webkit::TakeRateLimitNotice(),
            std::exchange(unlimitedHost, std::nullopt)};
}

}  // namespace
}  // namespace brevix

extern "C" __attribute__((visibility("default"))) void BrevixServeDescriptionCall(
    const char* request, size_t size, brevix::DescriptionAnswerSink sink, void* context) noexcept {
    using namespace brevix;
    const std::optional<RunnerRequest> decoded = DecodeRequest(std::string_view(request, size));
    // The runner sends only shorten calls of descriptions here; anything else is its mistake.
    if (!decoded || decoded->work != RunnerWork::Description || decoded->mode == kModeInfo) {
        return;
    }
    const std::string answer = EncodeAnswer(Shorten(*decoded));
    sink(context, answer.data(), answer.size());
}

// libcurl's global set-up with its TLS library (which reads its configuration), a first handle,
// the GBK converter.
extern "C" __attribute__((visibility("default"))) void BrevixWarmUpDescriptionCalls() noexcept {
    brevix::webkit::NewCurlEasy();
    brevix::LocalToUtf8("warm");
}
