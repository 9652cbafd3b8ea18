// tern: one form POST per address; the short address is the member "tinyurl" of the
// service's JSON reply. Needs no key, so the deploy flag and the path are not looked at.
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
    ByteString reply = WebRequest(url, kMethodPost, "url=" + EncodeForService(longUrl));
    return JsonMemberText(ReplyText(reply), "tinyurl");
}

}  // namespace brevix::plugin
