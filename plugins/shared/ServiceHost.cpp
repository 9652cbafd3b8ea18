#include "ServiceHost.h"

#include <cstdlib>

#include "Charset.h"

namespace brevix {

std::optional<Text> ServiceHost(const char* envName, std::string_view builtIn) {
    const char* fromEnv = std::getenv(envName);
    if (fromEnv != nullptr && *fromEnv != '\0') {
        return Text(fromEnv);
    }
    if (!builtIn.empty()) {
        return Text(builtIn);
    }
    return std::nullopt;
}

Text MissingServiceHostMessage(std::string_view envName) {
    return Utf8ToLocal("服务地址未设置（环境变量 ") + Text(envName) + Utf8ToLocal("）");
}

}  // namespace brevix
