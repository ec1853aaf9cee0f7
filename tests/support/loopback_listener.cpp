// Listening sockets for the test servers on loopback, on free or chosen ports.
#include "tests/support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Vantir::Test {

// Turns a numeric address and a port into a listening TCP socket and reports the port it got. A
// colon in the address selects IPv6. The address is parsed before the socket is opened, so a bad
// one leaves nothing to close.
int ListenOnLoopback(const std::string& address, int backlog, uint16_t* port, uint16_t wanted) {
  const bool v6 = address.find(':') != std::string::npos;
  // Large enough and suitably aligned for either address family, so both branches fill the same
  // object.
  sockaddr_storage ss{};
  socklen_t len;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(wanted);
    if (::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr) != 1) return -1;
    len = sizeof(sockaddr_in6);
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&ss);
    a->sin_family = AF_INET;
    a->sin_port = htons(wanted);
    if (::inet_pton(AF_INET, address.c_str(), &a->sin_addr) != 1) return -1;
    len = sizeof(sockaddr_in);
  }
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // getsockname comes after bind because it overwrites ss with the bound address; that is how a
  // wanted port of 0 becomes the real one.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) {
    ::close(fd);
    return -1;
  }
  const uint16_t p = v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port : reinterpret_cast<sockaddr_in*>(&ss)->sin_port;
  if (port) *port = ntohs(p);
  return fd;
}

}  // namespace Vantir::Test
