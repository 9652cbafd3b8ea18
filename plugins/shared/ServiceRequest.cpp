#include "ServiceRequest.h"

#include "Charset.h"
#include "PercentEncode.h"

namespace brevix {

Text EncodeForService(std::string_view text) {
    return PercentEncode(text, /*keepSafe=*/true, /*utf8First=*/true);
}

Text KeyAndUrlQuery(std::string_view key, std::string_view longUrl) {
    return "?key=" + EncodeForService(key) + "&url=" + EncodeForService(longUrl);
}

Text ReplyText(std::string_view replyBytes) {
    Text text = ConvertCharset(replyBytes);
    size_t zero = text.find('\0');
    if (zero != Text::npos) {
        text.resize(zero);
    }
    return text;
}

}  // namespace brevix
