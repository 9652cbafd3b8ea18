#include "ServiceReply.h"

#include "TextSearch.h"

namespace brevix::sxcu {

std::string ServiceReply::Header(std::string_view name) const {
    std::string_view block = headerBlock;
    bool statusLine = true;
    while (!block.empty()) {
        const size_t end = block.find("\r\n");
        const std::string_view line = block.substr(0, end);
        block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
        if (statusLine) {
            statusLine = false;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == name.size() && FindText(line.substr(0, colon), name, 1, true) == 1) {
            std::string_view value = line.substr(colon + 1);
            const size_t first = value.find_first_not_of(" \t");
            if (first == std::string_view::npos) {
                return {};
            }
            value = value.substr(first);
            return std::string(value.substr(0, value.find_last_not_of(" \t") + 1));
        }
    }
    return {};
}

const Json* ServiceReply::BodyJson() const {
    if (!json_) {
        json_ = ParseJson(body);
    }
    return *json_ ? &**json_ : nullptr;
}

const XmlDocument* ServiceReply::BodyXml() const {
    if (!xml_) {
        xml_ = ParseXml(body);
    }
    return xml_->get();
}

}  // namespace brevix::sxcu
