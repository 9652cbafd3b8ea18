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
    std::optional<Text> host = ServiceHost(kHostVariable, GANNET_SERVICE_HOST);
    if (!host) {
        return MissingServiceHostMessage(kHostVariable);
    }
    Text key = ReadAccessKey(configPath);
    Text replyHeaders;
    ByteString reply = WebRequest("https://" + *host + "/api" + KeyAndUrlQuery(key, longUrl),
                                  kMethodGet, {}, nullptr, nullptr, nullptr, &replyHeaders);
    if (std::optional<Text> error = ServiceError(replyHeaders)) {
        return *error;
    }
    return ReplyText(reply);
}

}  // namespace brevix::plugin
