// gannet: one HTTPS GET per address with the user's key, read from whatever path the host
// passes, whatever the deploy flag; the reply body is the answer as it is, unless the reply
// has an error status.
#include <optional>

#include "IniReader.h"
#include "PluginSdk.h"
#include "ServiceHost.h"
#include "ServiceRequest.h"
#include "WebRequest.h"

namespace brevix::plugin {
namespace {
constexpr const char* kHostVariable = "BREVIX_GANNET_HOST";
}  // namespace

const char* InfoText() {
    static const Text info = FormatInfoText({"Gannet", "2.0.0325", "2020.03.25", "Quillan", true});
    return info.c_str();
}

Text ShortenUrl(int32_t /*deployFlag*/, const Text& configPath, const Text& longUrl) {
    const Text configFile = PluginConfigFile(configPath);
    std::optional<Text> host = ServiceHost(kHostVariable, configFile, GANNET_SERVICE_HOST);
    if (!host) {
        return MissingServiceHostMessage(kHostVariable, configFile);
    }
    Text key = ReadAccessKey(configPath);
    Text replyHeaders;
    webkit::RequestFailure failure{};
    const Text url = "https://" + *host + "/api" + KeyAndUrlQuery(key, longUrl);
    WebRequestOptions options;
    options.replyHeaders = &replyHeaders;
    options.failure = &failure;
    ByteString reply = WebRequest(url, options);
    if (std::optional<Text> noReply = NoReplyMessage(url, failure)) {
        return *noReply;
    }
    if (std::optional<Text> error = ServiceError(replyHeaders)) {
        return *error;
    }
    return ReplyText(reply);
}

}  // namespace brevix::plugin
