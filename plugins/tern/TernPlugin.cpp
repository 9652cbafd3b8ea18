// tern: one form POST per address; the short address is the member "tinyurl" of the
// service's JSON reply (a reply with an error status answers the status). Needs no key, so the
// deploy flag is not looked at; the configuration file may name the service's host.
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

Text ShortenUrl(int32_t /*deployFlag*/, const Text& configPath, const Text& longUrl) {
    const Text configFile = PluginConfigFile(configPath);
    std::optional<Text> host = ServiceHost(kHostVariable, configFile, TERN_SERVICE_HOST);
    if (!host) {
        return MissingServiceHostMessage(kHostVariable, configFile);
    }
    Text url = "http://" + *host + "/index.php?m=index&a=create";
    Text replyHeaders;
    webkit::RequestFailure failure{};
    WebRequestOptions options;
    options.method = kMethodPost;
    options.body = "url=" + EncodeForService(longUrl);
    options.replyHeaders = &replyHeaders;
    options.failure = &failure;
    ByteString reply = WebRequest(url, options);
    if (std::optional<Text> noReply = NoReplyMessage(url, failure)) {
        return *noReply;
    }
    if (std::optional<Text> error = ServiceError(replyHeaders)) {
        return *error;
    }
    return JsonMemberText(ReplyText(reply), "tinyurl");
}

}  // namespace brevix::plugin
