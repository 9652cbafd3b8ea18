#include "ServiceGist.h"

#include <array>

#include "AsciiText.h"

namespace brevix {
namespace {

struct Phrase {
    std::string_view words;  // lower case
    std::string_view gist;
};

constexpr std::string_view kInvalidAddress = "服务认为网址无效";
constexpr std::string_view kRateLimited = "服务限制了请求频率";
constexpr std::string_view kMaintenance = "服务正在维护";

// Few and specific: a phrase that could stand in another message would mislabel it.
constexpr std::array kPhrases = {
    Phrase{"valid url", kInvalidAddress},        Phrase{"valid uri", kInvalidAddress},
    Phrase{"valid link", kInvalidAddress},       Phrase{"malformed url", kInvalidAddress},
    Phrase{"rate limit", kRateLimited},          Phrase{"rate-limit", kRateLimited},
    Phrase{"ratelimit", kRateLimited},           Phrase{"too many requests", kRateLimited},
    Phrase{"maintenance", kMaintenance},         Phrase{"temporarily unavailable", kMaintenance},
    Phrase{"service unavailable", kMaintenance},
};

// The program's own heads that come before a service's words ("服务出错（HTTP 400）：WORDS").
constexpr std::array<std::string_view, 2> kOwnHeads = {"服务出错", "服务未返回短网址"};
constexpr std::string_view kHeadEnd = "：";
// The program's own words about a request that got no reply: a host name there is no
// service's phrase ("maintenance.example").
constexpr std::string_view kNoReplyHead = "连接服务失败";

bool HoldsIgnoringCase(std::string_view text, std::string_view lowerWords) {
    if (lowerWords.size() > text.size()) {
        return false;
    }
    for (size_t start = 0; start + lowerWords.size() <= text.size(); ++start) {
        if (EqualIgnoringAsciiCase(text.substr(start, lowerWords.size()), lowerWords)) {
            return true;
        }
    }
    return false;
}

// The service's part of a failure: what follows one of the program's own heads, else all.
std::string_view WordsOf(std::string_view failure) {
    for (std::string_view head : kOwnHeads) {
        const size_t end = failure.find(kHeadEnd);
        if (failure.starts_with(head) && end != std::string_view::npos) {
            return TrimAsciiSpace(failure.substr(end + kHeadEnd.size()));
        }
    }
    return TrimAsciiSpace(failure);
}

}  // namespace

std::optional<ServiceGist> GistOfFailure(std::string_view failure) {
    if (failure.starts_with(kNoReplyHead)) {
        return std::nullopt;
    }
    const std::string_view said = WordsOf(failure);
    for (const Phrase& phrase : kPhrases) {
        if (HoldsIgnoringCase(said, phrase.words)) {
            return ServiceGist{Utf8Text(phrase.gist), Utf8Text(said)};
        }
    }
    return std::nullopt;
}

Utf8Text GistWithWords(const ServiceGist& gist) {
    return gist.gist + "（" + gist.said + "）";
}

}  // namespace brevix
