// Socket client base: default notifications and the connect attempt run by the I/O thread.
#include "net/net_cli.h"

#include <cerrno>
#include <mutex>
#include <sys/socket.h>

#include "net/net_client_manager.h"
#include "net/resolve_cache.h"

namespace Vantir {

// Supplies the neutral defaults of a socket client and the connect attempt that the I/O thread
// runs for it. Connect first asks the client through OnConnecting, then takes an address from the
// resolve cache, opens a fresh socket, shows it to OnSocketOpened and issues a connect that does
// not block. A true result therefore means started, not connected, and connectPending tells the
// two apart.
const char* NetCloseReasonText(NetCloseReason reason) {
  switch (reason) {
    case NetCloseReason::None: return "";
    case NetCloseReason::NoAddress: return "host name not resolved";
    case NetCloseReason::ConnectFailed: return "could not connect";
    case NetCloseReason::ConnectTimedOut: return "connect timed out";
    case NetCloseReason::Idle: return "idle connection recycled";
    case NetCloseReason::PeerClosed: return "closed by the server";
    case NetCloseReason::SendFailed: return "send failed";
    case NetCloseReason::ReceiveFailed: return "receive failed";
    case NetCloseReason::Requested: return "closed by the client";
  }
  return "";
}

NetCli::~NetCli() {
  sendBuffer.reset();
  socket.Close();
}

bool NetCli::OnConnecting(const std::string&, uint16_t) { return true; }
void NetCli::OnSocketOpened(const Socket&) {}
void NetCli::OnData(const unsigned char*, int) {}
void NetCli::OnRemoved() {}
void NetCli::OnSendDrained() {}
void NetCli::OnTick() {}

// Must be entered without the registry mutex: OnConnecting may queue a greeting with Send, which
// takes that same non-recursive mutex.
bool NetCli::Connect(const std::string& connectHost, uint16_t connectPort) {
  if (!OnConnecting(connectHost, connectPort)) return false;
  ResolvedAddress address;
  if (!ResolveCache::Instance().Lookup(connectHost, &address)) {
    // No address yet (lookup running) or recently failed: poll the cache again at the next pass.
    std::lock_guard<std::mutex> lock(NetClientManager::Instance().mutex_);
    // The zero also makes ConnectIfDue report NoAddress instead of ConnectFailed.
    lastConnectAttempt = 0;
    return false;
  }
  address.SetPort(connectPort);
  socket.Close();
  connectPending = false;
  const int fd = ::socket(address.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  socket.handle = fd;
  socket.ipv6 = address.ipv6;
  OnSocketOpened(socket);
  if (!SetSocketNonBlocking(fd)) {
    socket.Close();
    return false;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.Length()) != 0) {
    if (errno != EINPROGRESS && errno != EAGAIN) {
      socket.Close();
      return false;
    }
    // The descriptor turns writable when the attempt ends, and FinishConnect then fetches its
    // result.
    connectPending = true;
  }
  return true;
}

}  // namespace Vantir
