// Base of the long-lived TCP socket clients (AIS feed, Redis connections, Wi-Fi NMEA feed). A client
// owns no thread: the network I/O thread of NetClientManager connects it, writes its queued bytes and
// hands it received bytes through the virtual notifications below, all on that thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/socket.h"

namespace Vantir {

// Client states, stored as int32 (NetCliState::Active ...).
struct NetCliState {
  enum : int32_t {
    Closed = 0,      // no socket
    Connecting = 1,  // a connect attempt started; nothing sent or received on it yet
    Active = 2,      // at least one send or one block received on the current socket
    Paused = 3,      // paused: no socket and no reconnect
  };
};

// Why a client's connection last ended, or its last connect attempt failed.
enum class NetCloseReason : uint8_t {
  None = 0,
  NoAddress,        // the host name has no address (yet): the lookup runs or failed
  ConnectFailed,    // the socket could not be opened, or the connect was refused or failed
  ConnectTimedOut,  // the connect did not complete within the connect time limit
  Idle,             // no traffic within the idle limit: recycled
  PeerClosed,       // the peer closed the connection
  SendFailed,
  ReceiveFailed,
  Requested,        // the client asked for the close (RequestClose)
};

// A short English description of the reason ("" for None), for logs and the feed status display.
const char* NetCloseReasonText(NetCloseReason reason);

class NetClientManager;

// Owned by whoever created it, never by the manager. A registered client must stay alive until
// Unregister has returned false (it has then left the registry and its OnRemoved has run).
// The fields are guarded by the manager's registry mutex; the socket belongs to the I/O thread.
class NetCli {
 public:
  NetCli() = default;
  NetCli(const NetCli&) = delete;
  NetCli& operator=(const NetCli&) = delete;
  // Frees the send buffer and closes the socket; does not unregister.
  virtual ~NetCli();

  // Start of each connect attempt (I/O thread). False abandons it. Subclasses reset their receive
  // state and queue their greeting with Send here.
  virtual bool OnConnecting(const std::string& host, uint16_t port);
  // A fresh socket exists, before the non-blocking connect is issued (I/O thread).
  virtual void OnSocketOpened(const Socket& socket);
  // One received block of 1..8192 bytes, valid only during the call (I/O thread).
  virtual void OnData(const unsigned char* data, int length);
  // The client has left the registry.
  virtual void OnRemoved();
  // A send emptied the send buffer (I/O thread).
  virtual void OnSendDrained();
  // Once per pass while the socket is open, before the pass waits (I/O thread).
  virtual void OnTick();

  // Asks the I/O thread to close the connection once the current notification has returned. The only
  // way for a client to drop its connection: the descriptor stays valid while the thread uses it.
  // The client reconnects by the usual rule (more than 5 s after its last attempt).
  void RequestClose() { closeRequested = true; }

  // Starts a connect attempt (I/O thread only): resolves without waiting, opens a non-blocking
  // socket and starts connect. False when the attempt was abandoned or failed at once.
  bool Connect(const std::string& host, uint16_t port);

  int SocketHandle() const { return socket.handle; }

  std::string host;
  uint16_t port = 0;
  int64_t lastActivity = 0;  // last successful send or readable event (seconds)
  int32_t state = NetCliState::Closed;
  bool removeRequested = false;
  bool endpointChanged = false;
  bool paused = false;
  std::unique_ptr<std::vector<unsigned char>> sendBuffer;
  std::atomic<bool> writePending{false};
  int64_t lastConnectAttempt = 0;  // 0: the next pass tries at once
  uint32_t idleTimeout = 180;      // seconds without traffic before the connection is recycled; 0 = never
  // A connect that has not completed after this many seconds is abandoned (and retried).
  uint32_t connectTimeout = 30;

 private:
  friend class NetClientManager;
  Socket socket;
  bool connectPending = false;  // non-blocking connect not yet completed (I/O thread)
  NetCloseReason closeReason = NetCloseReason::None;  // guarded by the manager's mutex
  std::atomic<bool> closeRequested{false};
};

}  // namespace Vantir
