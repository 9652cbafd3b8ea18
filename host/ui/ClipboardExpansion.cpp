#include <string_view>
#include <utility>

#include "ClipboardWork.h"
#include "LongAddress.h"
#include "ServicePlaces.h"
#include "ShorteningSession.h"

namespace brevix {

namespace {

constexpr std::string_view kNoAddress = "剪贴板中没有网址";
constexpr std::string_view kExpanded = "展开后的网址已复制到剪贴板";
constexpr std::string_view kFailed = "短网址展开失败";

}  // namespace

ClipboardAnswer ExpandClipboardText(ServiceContext& services, const std::string& clipboardText) {
    // Also the one address of a line pasted from a chat; text without one is sent nowhere.
    const std::optional<std::string_view> address = OneWebAddressIn(clipboardText);
    if (!address) {
        return {std::nullopt, std::string(kNoAddress), {}, kClipboardNoAddress};
    }
    // The one engine of both front ends, with one job and no history: nothing was made.
    std::optional<ShortenResult> answer;
    ShorteningSession session(services, ShorteningSession::Options{});
    std::optional<ShortenJob> job = ShortenJob{std::string(*address), {}, {}};
    job->kind = JobKind::kExpand;
    session.Run([&] { return std::exchange(job, std::nullopt); },
                [&](const ShortenResult& result) {
                    answer = result;
                    return true;
                });
    if (!answer || !answer->shortened) {
        return {std::nullopt, std::string(kFailed), answer ? answer->text : std::string(),
                kClipboardFailed};
    }
    return {answer->text, std::string(kExpanded), answer->text, kClipboardDone};
}

}  // namespace brevix
