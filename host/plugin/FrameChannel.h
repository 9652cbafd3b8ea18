#pragma once

// Whole messages over a stream socket: each frame is its payload's length (8 bytes) followed
// by the payload. Used by the host and the runner on the two ends of one socket pair.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brevix {

enum class ChannelStatus {
    Ok,
    Closed,     // the other end is gone, or the socket failed
    TimedOut,   // the deadline passed first
    Oversized,  // the frame announced more than the receiver accepts
};

// Nothing: wait as long as it takes.
using ChannelDeadline = std::optional<std::chrono::steady_clock::time_point>;

// `peerGone`, when not -1, is a descriptor that becomes readable once the other end is gone
// (a pidfd): a wait then ends at once, as Closed, even if another process still holds the
// socket's other end. It is only watched while waiting, so only with a deadline.

// Sends one frame. Never raises SIGPIPE.
ChannelStatus SendFrame(int socket, std::string_view payload, ChannelDeadline deadline,
                        int peerGone = -1);

// Receives one frame into `payload` (replacing what it held). A frame longer than `maxBytes`
// is not read: the stream is then out of step and the caller must give it up.
ChannelStatus ReceiveFrame(int socket, std::string& payload, size_t maxBytes,
                           ChannelDeadline deadline, int peerGone = -1);

}  // namespace brevix
