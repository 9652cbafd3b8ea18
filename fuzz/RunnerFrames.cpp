// What a runner can send the host: a stream of frames, each an answer whose text may be a
// description report. A runner runs a plug-in's code, so every byte of it is a stranger's.
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "FrameChannel.h"
#include "FuzzSupport.h"
#include "RunnerMessages.h"
#include "UniqueFd.h"

namespace {

using namespace brevix;

// Small enough that short inputs reach it, so that an oversized frame is fuzzed too.
constexpr size_t kLargestFrame = 512;

bool SameAnswer(const RunnerAnswer& a, const RunnerAnswer& b) {
    const bool sameLimit =
        a.rateLimit.has_value() == b.rateLimit.has_value() &&
        (!a.rateLimit || (a.rateLimit->host == b.rateLimit->host &&
                          a.rateLimit->retryAfterSeconds == b.rateLimit->retryAfterSeconds));
    return a.error == b.error && a.text == b.text && sameLimit &&
           a.unlimitedHost == b.unlimitedHost;
}

void CheckPayload(std::string payload) {
    const std::string sent = payload;
    std::optional<RunnerAnswer> answer = DecodeAnswer(std::move(payload));
    if (!answer) {
        return;
    }
    // What decodes is what its encoding says, byte for byte.
    BREVIX_FUZZ_CHECK(EncodeAnswer(*answer) == sent);
    const std::optional<RunnerAnswer> again = DecodeAnswer(EncodeAnswer(*answer));
    BREVIX_FUZZ_CHECK(again && SameAnswer(*again, *answer));
    BREVIX_FUZZ_CHECK(answer->text.size() <= sent.size());

    if (const std::optional<DescriptionReport> report = DecodeDescriptionReport(answer->text)) {
        BREVIX_FUZZ_CHECK(EncodeDescriptionReport(*report) == answer->text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view stream = fuzz::AsText(data, size);
    // All of it must fit in the socket's buffer, as nobody reads while it is written.
    if (stream.size() > 64 * 1024) {
        return 0;
    }
    int ends[2];
    BREVIX_FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
    const UniqueFd hostEnd(ends[0]);
    UniqueFd runnerEnd(ends[1]);
    for (size_t written = 0; written < stream.size();) {
        const ssize_t n = write(runnerEnd.get(), stream.data() + written, stream.size() - written);
        BREVIX_FUZZ_CHECK(n > 0);
        written += static_cast<size_t>(n);
    }
    runnerEnd.Reset();

    // The frames as the stream lays them out, told apart here by hand.
    size_t at = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::string payload = "left over";
        const ChannelStatus status = ReceiveFrame(hostEnd.get(), payload, kLargestFrame, deadline);
        const size_t left = stream.size() - at;
        if (left < sizeof(uint64_t)) {
            BREVIX_FUZZ_CHECK(status == ChannelStatus::Closed);
            break;
        }
        uint64_t length = 0;
        std::memcpy(&length, stream.data() + at, sizeof length);
        if (length > kLargestFrame) {
            BREVIX_FUZZ_CHECK(status == ChannelStatus::Oversized);
            break;
        }
        if (length > left - sizeof length) {
            BREVIX_FUZZ_CHECK(status == ChannelStatus::Closed);
            break;
        }
        BREVIX_FUZZ_CHECK(status == ChannelStatus::Ok);
        BREVIX_FUZZ_CHECK(payload == stream.substr(at + sizeof length, length));
        at += sizeof length + length;
        CheckPayload(std::move(payload));
    }
    return 0;
}
