/*
 * Opens a connection of its own to the session bus, sends the start of the D-Bus handshake and
 * waits for one byte in reply. The address comes from the environment, or from the socket in the
 * runtime directory when the variable is unset or empty. Connecting, sending and waiting share one
 * deadline, so the call cannot add up several full limits. An address it cannot ask counts as
 * true, while a failed or silent connection counts as false.
 */
#include "SessionBusProbe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "UniqueFd.h"

namespace brevix {
namespace {

using Clock = std::chrono::steady_clock;

// "%2f" and the like as the bytes they stand for (D-Bus addresses escape their values so).
std::string Unescaped(std::string_view value) {
    std::string bytes;
    for (size_t at = 0; at < value.size(); ++at) {
        // The bound asks for two characters after the sign; a "%" nearer the end is copied as it
        // is. In "a%2fb" the sign is at 1, "2f" becomes "/", and the loop goes on at "b".
        if (value[at] == '%' && at + 2 < value.size()) {
            bytes += static_cast<char>(
                std::strtol(std::string(value.substr(at + 1, 2)).c_str(), nullptr, 16));
            at += 2;
        } else {
            bytes += value[at];
        }
    }
    return bytes;
}

// A socket name with its escapes resolved. For an abstract name the leading NUL is not part of
// path; it is added when the socket address is built.
struct UnixAddress {
    std::string path;
    bool abstract = false;
};

// The first Unix socket address of a D-Bus address list ("unix:path=...;tcp:..."); nothing
// when it names none.
std::optional<UnixAddress> FirstUnixAddress(std::string_view addresses) {
    while (!addresses.empty()) {
        // find gives npos for the last entry, and min turns that into the rest of the text. The
        // same step below keeps remove_prefix from going past the end.
        const size_t end = std::min(addresses.find(';'), addresses.size());
        std::string_view entry = addresses.substr(0, end);
        addresses.remove_prefix(std::min(end + 1, addresses.size()));
        if (!entry.starts_with("unix:")) {
            continue;
        }
        entry.remove_prefix(5);
        while (!entry.empty()) {
            const size_t comma = std::min(entry.find(','), entry.size());
            const std::string_view pair = entry.substr(0, comma);
            entry.remove_prefix(std::min(comma + 1, entry.size()));
            if (pair.starts_with("path=")) {
                return UnixAddress{Unescaped(pair.substr(5)), false};
            }
            if (pair.starts_with("abstract=")) {
                return UnixAddress{Unescaped(pair.substr(9)), true};
            }
        }
    }
    return std::nullopt;
}

// Waits for `events` on `fd` until `deadline`.
bool Ready(int fd, short events, Clock::time_point deadline) {
    // An interrupted poll is repeated with the time that is left, not with the full limit. Once
    // the deadline has passed the wait is 0, so poll still checks the state once. An error or
    // hang-up on the socket also counts as ready, and the send or recv that follows then fails.
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{fd, events, 0};
        const int found = poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (found >= 0 || errno != EINTR) {
            return found == 1;
        }
    }
}

}  // namespace

bool SessionBusAnswers(std::chrono::milliseconds limit) {
    const char* variable = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::optional<UnixAddress> address;
    if (variable != nullptr && *variable != '\0') {
        address = FirstUnixAddress(variable);
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
        // libdbus's default; without it Qt may still find a bus its own ways.
        const std::string path = std::string(runtime) + "/bus";
        if (access(path.c_str(), F_OK) == 0) {
            address = UnixAddress{path, false};
        }
    }
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    // The extra byte is the closing NUL of a path or the leading NUL of an abstract name; both
    // must fit in sun_path.
    if (!address || address->path.size() + 1 > sizeof target.sun_path) {
        return true;  // nothing to ask: left to Qt
    }
    const size_t offset = address->abstract ? 1 : 0;  // an abstract name begins with NUL
    std::memcpy(target.sun_path + offset, address->path.data(), address->path.size());
    // In an abstract name each counted byte belongs to the name, so no closing NUL may be
    // included. A name of 8 bytes adds 9 either way: 8 and a closing NUL, or a leading NUL and 8.
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             address->path.size() + (address->abstract ? 0 : 1));

    const auto deadline = Clock::now() + limit;
    const UniqueFd bus(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!bus.valid()) {
        return false;
    }
    if (connect(bus.get(), reinterpret_cast<const sockaddr*>(&target), size) != 0 &&
        (errno != EINPROGRESS && errno != EAGAIN)) {
        return false;
    }
    // The handshake's first line: a NUL, then the wish to be known by this user's id.
    std::string hexUid;
    // The handshake wants the decimal digits of the user id as hex of their characters: 1000
    // becomes "31303030".
    for (const char digit : std::to_string(getuid())) {
        constexpr char kHex[] = "0123456789abcdef";
        hexUid += kHex[static_cast<unsigned char>(digit) >> 4U];
        hexUid += kHex[static_cast<unsigned char>(digit) & 0xFU];
    }
    const std::string hello = std::string(1, '\0') + "AUTH EXTERNAL " + hexUid + "\r\n";
    // MSG_NOSIGNAL turns a bus that has hung up into an error return instead of a SIGPIPE that
    // would end the program. A partly sent line counts as a failure.
    if (!Ready(bus.get(), POLLOUT, deadline) ||
        send(bus.get(), hello.data(), hello.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(hello.size())) {
        return false;
    }
    char answer = 0;
    // What the byte says does not matter, so a refusal is an answer too. A closed connection makes
    // recv return 0 and gives false.
    return Ready(bus.get(), POLLIN, deadline) && recv(bus.get(), &answer, 1, 0) == 1;
}

}  // namespace brevix
