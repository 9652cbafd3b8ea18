// The exported UrlAPI of a plug-in: copies the host's texts, dispatches on the mode and
// keeps the answer alive until the next call.
#include <exception>
#include <utility>

#include "PluginSdk.h"

namespace {

// The answer of the last shorten call. The host reads it after UrlAPI returns, so it lives
// until the next call; its destructor frees it when the library is unloaded.
brevix::Text heldResult;

const char* HoldResult(brevix::Text answer) {
    heldResult = std::move(answer);
    return heldResult.empty() ? nullptr : heldResult.c_str();
}

// Fixed texts are returned as stored; the previous answer is freed all the same.
const char* ReturnFixed(const char* text) {
    brevix::Text().swap(heldResult);
    return text != nullptr && *text != '\0' ? text : nullptr;
}

brevix::Text CopyOrEmpty(const char* text) {
    return text != nullptr ? text : brevix::Text();
}

}  // namespace

extern "C" BREVIX_URLAPI_EXPORT const char* BREVIX_URLAPI_CALL UrlAPI(int32_t mode,
                                                                      int32_t deployFlag,
                                                                      const char* configPath,
                                                                      const char* longUrl) {
    // Nothing may escape into the host, which may not even be C++.
    try {
        switch (mode) {
            case brevix::kModeInfo:
                return ReturnFixed(brevix::plugin::InfoText());
            case brevix::kModeShorten: {
                const brevix::Text config = CopyOrEmpty(configPath);
                const brevix::Text url = CopyOrEmpty(longUrl);
                return HoldResult(brevix::plugin::ShortenUrl(deployFlag, config, url));
            }
            default:
                return ReturnFixed(brevix::kBadCommandText);
        }
    } catch (...) {
        return ReturnFixed(nullptr);
    }
}
