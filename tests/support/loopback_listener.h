// Listening sockets for the test servers: a loopback address and a port the kernel picks (or one
// the caller asks for again).
#pragma once

#include <cstdint>
#include <string>

namespace Vantir::Test {

// Opens a close-on-exec TCP socket with SO_REUSEADDR, binds it to `address` ("127.0.0.1", "::1")
// on the port `wanted` (0: a free port) and listens with `backlog`. Returns the descriptor and
// stores the port, or -1 with nothing left open when any step fails (an address that is not a
// numeric IP, or a wanted port that another socket holds, included).
int ListenOnLoopback(const std::string& address, int backlog, uint16_t* port, uint16_t wanted = 0);

}  // namespace Vantir::Test
