#pragma once

// Whether the session bus answers at all, asked before Qt connects to it: Qt's connection
// waits for the bus's first answer without a time limit, so a bus that accepts and never
// answers would hold the program before it serves the clipboard.
#include <chrono>

namespace brevix {

// True when the bus of DBUS_SESSION_BUS_ADDRESS (a Unix socket) answers the first line of the
// handshake within `limit`, and when the address is of a kind this cannot ask (Qt then tries
// it as it would). False when the bus cannot be reached or stays silent.
bool SessionBusAnswers(std::chrono::milliseconds limit);

}  // namespace brevix
