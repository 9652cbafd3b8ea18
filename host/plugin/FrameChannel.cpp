#include "FrameChannel.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace brevix {
namespace {

// Below this size the header and the payload go out in one send.
constexpr size_t kJoinedSendLimit = 64 * 1024;

enum class Readiness { Ready, TimedOut, PeerGone };

// Waits until `socket` is ready for `events`, the deadline passes, or `peerGone` (when not -1)
// becomes readable while the socket is not ready.
Readiness WaitFor(int socket, short events, const ChannelDeadline& deadline, int peerGone) {
    for (;;) {
        int timeoutMs = -1;
        if (deadline) {
            const auto left = *deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                return Readiness::TimedOut;
            }
            // Rounded up, so that a wake-up never comes before the deadline.
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            timeoutMs = ms > 60'000 ? 60'000 : static_cast<int>(ms);
        }
        pollfd entries[2] = {{socket, events, 0}, {peerGone, POLLIN, 0}};
        const int ready = poll(entries, peerGone < 0 ? 1 : 2, timeoutMs);
        if (ready > 0) {
            // Ready, or hung up: the next send or receive tells which. What the peer wrote
            // before it went is still read first.
            return entries[0].revents != 0 ? Readiness::Ready : Readiness::PeerGone;
        }
        if (ready < 0 && errno != EINTR) {
            return Readiness::Ready;  // let the send or receive report the failure
        }
    }
}

ChannelStatus FromReadiness(Readiness readiness) {
    return readiness == Readiness::TimedOut ? ChannelStatus::TimedOut : ChannelStatus::Closed;
}

ChannelStatus SendAll(int socket, const char* data, size_t size, const ChannelDeadline& deadline,
                      int peerGone) {
    while (size > 0) {
        const ssize_t sent = send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            data += sent;
            size -= static_cast<size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const Readiness readiness = WaitFor(socket, POLLOUT, deadline, peerGone);
                readiness != Readiness::Ready) {
                return FromReadiness(readiness);
            }
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            return ChannelStatus::Closed;
        }
    }
    return ChannelStatus::Ok;
}

// Without a deadline the receive blocks; with one, `waitFirst` polls before the first
// receive, which saves a futile call when the data is surely not there yet.
ChannelStatus ReceiveAll(int socket, char* data, size_t size, const ChannelDeadline& deadline,
                         bool waitFirst, int peerGone) {
    bool wait = waitFirst && deadline.has_value();
    while (size > 0) {
        if (wait) {
            if (const Readiness readiness = WaitFor(socket, POLLIN, deadline, peerGone);
                readiness != Readiness::Ready) {
                return FromReadiness(readiness);
            }
        }
        const ssize_t received = recv(socket, data, size, deadline ? MSG_DONTWAIT : MSG_WAITALL);
        wait = false;
        if (received > 0) {
            data += received;
            size -= static_cast<size_t>(received);
        } else if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait = true;
        } else if (received < 0 && errno == EINTR) {
            continue;
        } else {
            return ChannelStatus::Closed;  // end of stream, or a failed socket
        }
    }
    return ChannelStatus::Ok;
}

}  // namespace

ChannelStatus SendFrame(int socket, std::string_view payload, ChannelDeadline deadline,
                        int peerGone) {
    const uint64_t size = payload.size();
    char header[sizeof size];
    std::memcpy(header, &size, sizeof size);
    if (payload.size() <= kJoinedSendLimit) {
        std::string frame(header, sizeof header);
        frame.append(payload);
        return SendAll(socket, frame.data(), frame.size(), deadline, peerGone);
    }
    const ChannelStatus status = SendAll(socket, header, sizeof header, deadline, peerGone);
    return status != ChannelStatus::Ok
               ? status
               : SendAll(socket, payload.data(), payload.size(), deadline, peerGone);
}

ChannelStatus ReceiveFrame(int socket, std::string& payload, size_t maxBytes,
                           ChannelDeadline deadline, int peerGone) {
    uint64_t size = 0;
    char header[sizeof size];
    // The other end answers a frame with a frame: the header is awaited, its payload follows.
    const ChannelStatus status =
        ReceiveAll(socket, header, sizeof header, deadline, true, peerGone);
    if (status != ChannelStatus::Ok) {
        return status;
    }
    std::memcpy(&size, header, sizeof size);
    if (size > maxBytes) {
        return ChannelStatus::Oversized;
    }
    payload.resize(size);
    return ReceiveAll(socket, payload.data(), payload.size(), deadline, false, peerGone);
}

}  // namespace brevix
