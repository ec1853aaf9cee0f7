// Owned TCP socket handle and the few POSIX socket helpers the network clients share.
#pragma once

namespace Vantir {

// Base of socket holders; only the destructor is virtual.
struct SockBase {
  virtual ~SockBase() = default;
};

// One socket descriptor (-1 when none) and whether it is an IPv6 socket. The destructor and Close
// both close the descriptor, set it to -1 and clear the IPv6 flag.
struct Socket : SockBase {
  int handle = -1;
  bool ipv6 = false;

  Socket() = default;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() override { Close(); }

  bool IsOpen() const { return handle >= 0; }
  void Close();
};

// Closes a descriptor when it is valid.
void CloseSocketHandle(int handle);

// Switches a descriptor to non-blocking mode; false on failure.
bool SetSocketNonBlocking(int handle);

// True when errno says a non-blocking call would have blocked (or a connect is under way).
bool SocketWouldBlock(int err);

}  // namespace Vantir
