#include <memory>
#include <string_view>
#include <utility>

#include "AsciiText.h"
#include "Charset.h"
#include "ClipboardWork.h"
#include "HistoryStore.h"
#include "HistoryWriter.h"
#include "LongAddress.h"
#include "SeenShortAddress.h"
#include "ServiceChoice.h"
#include "ServiceGist.h"
#include "ServiceListing.h"
#include "ServicePlaces.h"
#include "SettingsStore.h"
#include "ShorteningSession.h"

namespace brevix {

namespace {

constexpr std::string_view kNoAddress = "剪贴板中没有网址";
constexpr std::string_view kShortened = "短网址已复制到剪贴板";
constexpr std::string_view kFailed = "网址缩短失败";
constexpr std::string_view kAlreadyShort = "剪贴板中已是短网址";

ClipboardAnswer Failure(std::string message) {
    return {std::nullopt, std::string(kFailed), std::move(message), kClipboardFailed};
}

// The plug-in folder the window would use.
Text PluginFolderOf(const UserSettings& settings) {
    return settings.customFolder ? Utf8ToLocal(settings.folder) : DefaultPluginFolder();
}

// The history the window keeps, unless "保存历史记录" is off; problems cost nothing else here.
std::unique_ptr<history::HistoryWriter> HistoryFor(const UserSettings& settings) {
    const std::string path = history::DefaultHistoryPath();
    if (!settings.saveHistory || path.empty()) {
        return nullptr;
    }
    return std::make_unique<history::HistoryWriter>(path, [](const std::string&) {});
}

}  // namespace

ClipboardAnswer ShortenClipboardText(ServiceContext& services, const std::string& clipboardText) {
    // Also the one address of a line pasted from a chat; text without one is sent nowhere.
    const std::optional<std::string_view> address = OneWebAddressIn(clipboardText);
    if (!address) {
        return {std::nullopt, std::string(kNoAddress), {}, kClipboardNoAddress};
    }
    // Shortened again it would be kept in the history as a long address.
    if (IsSeenShortAddress(*address)) {
        return {std::nullopt, std::string(kAlreadyShort), std::string(*address),
                kClipboardNoAddress};
    }
    const UserSettings settings = SettingsStore().Values();
    const Text folder = PluginFolderOf(settings);
    const std::vector<std::string> names = {settings.clipboardService};
    const ServiceChoice choice =
        ChooseServices(ServicesToChooseFrom(services, folder, names, 1), names);
    if (choice.chosen.empty()) {
        return Failure("没有名为“" + settings.clipboardService + "”的服务");
    }
    const ServiceEntry& service = choice.chosen.front();
    std::optional<ShortenResult> answer;
    {
        // Keeps what the session made until it is ended, and so written, before the address is
        // handed out. Set once the history is open; the session is made first, so that the
        // service's runner comes up while the history opens.
        std::unique_ptr<history::HistoryWriter> history;
        ShorteningSession::Options options;
        options.verify = settings.verifyLinks;  // a wrong link is no answer here either
        options.startAhead = {service};
        options.keep = [&history](const history::HistoryEntry& entry) {
            if (history) {
                history->Post(entry);
            }
        };
        ShorteningSession session(services, std::move(options));
        history = HistoryFor(settings);
        std::optional<ShortenJob> job =
            ShortenJob{std::string(*address), service, ServiceName(service)};
        session.Run([&] { return std::exchange(job, std::nullopt); },
                    [&](const ShortenResult& result) {
                        answer = result;
                        return true;
                    });
    }
    if (!answer || !answer->shortened) {
        if (answer && answer->serviceSaid) {
            return Failure(GistWithWords({answer->text, *answer->serviceSaid}));
        }
        return Failure(answer ? answer->text : std::string());
    }
    const std::string shortAddress(TrimAsciiSpace(answer->text));
    return {shortAddress, std::string(kShortened), shortAddress, kClipboardDone};
}

}  // namespace brevix
