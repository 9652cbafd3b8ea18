// tern: one form POST per address; the short address is the member "tinyurl" of the
// service's JSON reply (a reply with an error status answers the status). Needs no key, so the
// deploy flag and the path are not looked at.
#include <optional>

#include "JsonMemberText.h"
#include "PluginSdk.h"
#include "ServiceHost.h"
#include "ServiceRequest.h"
#include "WebRequest.h"

namespace brevix::plugin {
namespace {
constexpr const char* kHostVariable = "BREVIX_TERN_HOST";
}  // namespace

const char* InfoText() {
    static const Text info = FormatInfoText({"Tern", "2.0.0325", "2020.03.25", "Quillan", false});
    return info.c_str();
}

Text ShortenUrl(int32_t /*deployFlag*/, const Text& /*configPath*/, const Text& longUrl) {
    std::optional<Text> host = ServiceHost(kHostVariable, TERN_SERVICE_HOST);
    if (!host) {
        return MissingServiceHostMessage(kHostVariable);
    }
    Text url = "http://" + *host + "/index.php?m=index&a=create";
    Text replyHeaders;
    ByteString reply = WebRequest(url, kMethodPost, "url=" + EncodeForService(longUrl), nullptr,
                                  nullptr, nullptr, &replyHeaders);
    if (std::optional<Text> error = ServiceError(replyHeaders)) {
        return *error;
    }
    return JsonMemberText(ReplyText(reply), "tinyurl");
}

}  // namespace brevix::plugin
