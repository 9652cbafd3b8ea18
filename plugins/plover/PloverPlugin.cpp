// plover: one GET per address with the user's key; the reply body is the answer as it is,
// unless the reply has an error status.
// The key is read only when the host says the plug-in is deployed (flag exactly 1); the
// service's host may come from the configuration file whatever the flag.
#include <optional>

#include "IniReader.h"
#include "PluginSdk.h"
#include "QueryParams.h"
#include "ServiceHost.h"
#include "ServiceRequest.h"
#include "WebRequest.h"

namespace brevix::plugin {
namespace {
constexpr const char* kHostVariable = "BREVIX_PLOVER_HOST";
}  // namespace

const char* InfoText() {
    static const Text info = FormatInfoText({"Plover", "2.0.0325", "2020.03.25", "Quillan", true});
    return info.c_str();
}

Text ShortenUrl(int32_t deployFlag, const Text& configPath, const Text& longUrl) {
    const Text configFile = PluginConfigFile(configPath);
    std::optional<Text> host = ServiceHost(kHostVariable, configFile, PLOVER_SERVICE_HOST);
    if (!host) {
        return MissingServiceHostMessage(kHostVariable, configFile);
    }
    // The service takes no header lines of its own: the parameter object stays empty.
    QueryParams params;
    Text key = deployFlag == 1 ? ReadAccessKey(configPath) : Text();
    Text headers = params.ToHeaders();
    Text url = "http://" + *host + "/api.htm" + KeyAndUrlQuery(key, longUrl);
    Text replyHeaders;
    webkit::RequestFailure failure{};
    WebRequestOptions options;
    options.headers = &headers;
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
