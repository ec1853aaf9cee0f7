// Owned TCP socket handle and shared socket helpers.
#include "net/socket.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Vantir {

void Socket::Close() {
  CloseSocketHandle(handle);
  // With -1 stored here, the destructor's later Close cannot close a descriptor number that has
  // since been reused elsewhere.
  handle = -1;
  ipv6 = false;
}

void CloseSocketHandle(int handle) {
  if (handle >= 0) ::close(handle);
}

bool SetSocketNonBlocking(int handle) {
  int flags = ::fcntl(handle, F_GETFL, 0);
  if (flags < 0) return false;
  // F_SETFL replaces the whole set of status flags, so the flags just read are kept.
  return ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool SocketWouldBlock(int err) {
  return err == EAGAIN || err == EWOULDBLOCK || err == EINPROGRESS || err == EINTR;
}

}  // namespace Vantir
