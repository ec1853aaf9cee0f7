// Listening sockets for the test servers: a loopback address and a port the kernel picks.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir::Test {

// Opens a close-on-exec TCP socket with SO_REUSEADDR, binds it to `address` ("127.0.0.1", "::1")
// on a free port and listens with `backlog`. Returns the descriptor and stores the port, or -1 with
// nothing left open when any step fails (an address that is not a numeric IP included).
int ListenOnLoopback(const std::string& address, int backlog, uint16_t* port);

}  // namespace Vantir::Test
