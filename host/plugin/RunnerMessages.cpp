#include "RunnerMessages.h"

#include <cstring>
#include <utility>

namespace brevix {
namespace {

enum : uint8_t { kHasConfigPath = 1, kHasLongUrl = 2, kHasPromptAnswer = 4 };

template <typename Number>
void AppendNumber(std::string& out, Number value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

void AppendText(std::string& out, std::string_view text) {
    AppendNumber(out, text.size());
    out.append(text);
}

// Reads fields from the front of a payload; every read fails once the payload runs short.
class PayloadReader {
  public:
    explicit PayloadReader(std::string_view payload) : rest_(payload) {}

    template <typename Number>
    bool Read(Number& value) {
        if (rest_.size() < sizeof value) {
            return false;
        }
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return true;
    }
    bool ReadText(std::string& text) {
        uint64_t size = 0;
        if (!Read(size) || size > rest_.size()) {
            return false;
        }
        text.assign(rest_.substr(0, size));
        rest_.remove_prefix(size);
        return true;
    }
    bool AtEnd() const { return rest_.empty(); }
    std::string_view Rest() const { return rest_; }

  private:
    std::string_view rest_;
};

bool IsAnswerError(uint8_t value) {
    switch (static_cast<PluginLoadError>(value)) {
        case PluginLoadError::None:
        case PluginLoadError::NotFound:
        case PluginLoadError::NotLoadable:
        case PluginLoadError::NoExport:
            return true;
        default:
            return false;
    }
}

// Which notices follow the error byte of an answer, before the text.
constexpr uint8_t kHasRateLimit = 1;
constexpr uint8_t kHasUnlimitedHost = 2;

}  // namespace

std::string EncodeRequest(const RunnerRequest& request) {
    std::string out;
    out.reserve(40 + request.libraryPath.size() + request.configPath.value_or("").size() +
                request.longUrl.value_or("").size() + request.promptAnswer.value_or("").size());
    AppendNumber(out, static_cast<uint8_t>(request.work));
    AppendNumber(out, request.mode);
    AppendNumber(out, request.deployFlag);
    AppendNumber(out, static_cast<uint8_t>((request.configPath ? kHasConfigPath : 0) |
                                           (request.longUrl ? kHasLongUrl : 0) |
                                           (request.promptAnswer ? kHasPromptAnswer : 0)));
    AppendText(out, request.libraryPath);
    AppendText(out, request.configPath.value_or(""));
    AppendText(out, request.longUrl.value_or(""));
    AppendText(out, request.promptAnswer.value_or(""));
    return out;
}

std::optional<RunnerRequest> DecodeRequest(std::string_view payload) {
    PayloadReader reader(payload);
    RunnerRequest request;
    uint8_t work = 0;
    uint8_t present = 0;
    std::string config;
    std::string url;
    std::string prompt;
    if (!reader.Read(work) || work > static_cast<uint8_t>(RunnerWork::DescriptionPrompt) ||
        !reader.Read(request.mode) || !reader.Read(request.deployFlag) || !reader.Read(present) ||
        !reader.ReadText(request.libraryPath) || !reader.ReadText(config) ||
        !reader.ReadText(url) || !reader.ReadText(prompt) || !reader.AtEnd()) {
        return std::nullopt;
    }
    request.work = static_cast<RunnerWork>(work);
    if ((present & kHasConfigPath) != 0) {
        request.configPath = std::move(config);
    }
    if ((present & kHasLongUrl) != 0) {
        request.longUrl = std::move(url);
    }
    if ((present & kHasPromptAnswer) != 0) {
        request.promptAnswer = std::move(prompt);
    }
    return request;
}

// The error byte, a byte saying which notices follow (a rate limit's host and seconds, an
// unlimited host), the notices, then the text: the rest of the payload.
std::string EncodeAnswer(const RunnerAnswer& answer) {
    std::string out;
    out.reserve(2 + answer.text.size());
    out.push_back(static_cast<char>(answer.error));
    out.push_back(static_cast<char>((answer.rateLimit ? kHasRateLimit : 0) |
                                    (answer.unlimitedHost ? kHasUnlimitedHost : 0)));
    if (answer.rateLimit) {
        AppendText(out, answer.rateLimit->host);
        AppendNumber(out, static_cast<int32_t>(answer.rateLimit->retryAfterSeconds));
    }
    if (answer.unlimitedHost) {
        AppendText(out, *answer.unlimitedHost);
    }
    out.append(answer.text);
    return out;
}

std::optional<RunnerAnswer> DecodeAnswer(std::string&& payload) {
    if (payload.size() < 2 || !IsAnswerError(static_cast<uint8_t>(payload.front()))) {
        return std::nullopt;
    }
    const auto present = static_cast<uint8_t>(payload[1]);
    if ((present & ~(kHasRateLimit | kHasUnlimitedHost)) != 0) {
        return std::nullopt;
    }
    RunnerAnswer answer;
    answer.error = static_cast<PluginLoadError>(static_cast<uint8_t>(payload.front()));
    PayloadReader reader(std::string_view(payload).substr(2));
    if ((present & kHasRateLimit) != 0) {
        RateLimitNotice notice;
        int32_t seconds = 0;
        if (!reader.ReadText(notice.host) || !reader.Read(seconds)) {
            return std::nullopt;
        }
        notice.retryAfterSeconds = seconds;
        answer.rateLimit = std::move(notice);
    }
    if ((present & kHasUnlimitedHost) != 0) {
        std::string host;
        if (!reader.ReadText(host)) {
            return std::nullopt;
        }
        answer.unlimitedHost = std::move(host);
    }
    payload.erase(0, payload.size() - reader.Rest().size());
    answer.text = std::move(payload);
    return answer;
}

std::string EncodeDescriptionReport(const DescriptionReport& report) {
    std::string out;
    AppendNumber(out, report.flag);
    AppendText(out, report.first);
    AppendText(out, report.second);
    return out;
}

std::optional<DescriptionReport> DecodeDescriptionReport(std::string_view text) {
    PayloadReader reader(text);
    DescriptionReport report;
    if (!reader.Read(report.flag) || !reader.ReadText(report.first) ||
        !reader.ReadText(report.second) || !reader.AtEnd()) {
        return std::nullopt;
    }
    return report;
}

}  // namespace brevix
