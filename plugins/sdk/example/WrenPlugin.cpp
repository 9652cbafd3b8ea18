// wren: sends the long address as a JSON object and answers the member "short" of the JSON
// reply, or the reply's status line when the service refuses.
#include "Charset.h"
#include "JsonObject.h"
#include "PluginSdk.h"
#include "WebRequest.h"

namespace brevix::plugin {

const char* InfoText() {
    static const Text text = FormatInfoText({"Wren", "1.0.0001", "2024.01.02", "Example", false});
    return text.c_str();
}

Text ShortenUrl(int32_t /*deployFlag*/, const Text& /*configPath*/, const Text& longUrl) {
    JsonObject request;
    request.SetText("url", longUrl);  // texts in and out of JsonObject are GBK

    WebRequestOptions options;
    options.method = kMethodPost;
    options.body = LocalToUtf8(request.ToJson());  // the service reads UTF-8
    Text headers = "Content-Type: application/json";
    Text replyHeaders;
    options.headers = &headers;
    options.replyHeaders = &replyHeaders;
    const ByteString reply = WebRequest("http://127.0.0.1:8080/shorten", options);

    JsonObject answer;
    if (!answer.Parse(Utf8ToLocal(reply))) {
        // No JSON came back: the status line says why ("HTTP/1.1 503 ...").
        return replyHeaders.substr(0, replyHeaders.find("\r\n"));
    }
    return answer.GetText("short");
}

}  // namespace brevix::plugin
