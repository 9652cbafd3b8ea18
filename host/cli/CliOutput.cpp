#include "CliOutput.h"

#include <nlohmann/json.hpp>

#include "AsciiText.h"

namespace brevix::cli {

std::string OneField(std::string_view text) {
    std::string field;
    field.reserve(text.size());
    bool pendingBlank = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            pendingBlank = !field.empty();
            continue;
        }
        if (pendingBlank) {
            field += ' ';
            pendingBlank = false;
        }
        field += c;
    }
    return field;
}

std::string_view FailureText(std::string_view message) {
    return TrimAsciiSpace(message).empty() ? std::string_view("插件未返回结果") : message;
}

std::string ResultLine(std::string_view service, std::string_view longUrl, std::string_view result,
                       bool shortened) {
    return OneField(service) + '\t' + OneField(longUrl) + '\t' +
           OneField(shortened ? TrimAsciiSpace(result) : FailureText(result)) + '\n';
}

std::string JsonResultLine(std::string_view service, std::string_view longUrl,
                           std::string_view result, bool shortened) {
    nlohmann::ordered_json line;
    line["service"] = service;
    line["url"] = longUrl;
    if (shortened) {
        line["short"] = TrimAsciiSpace(result);
    } else {
        line["error"] = FailureText(result);
    }
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

}  // namespace brevix::cli
