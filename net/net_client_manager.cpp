// Registry of socket clients and the network I/O thread.
#include "net/net_client_manager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/net_clock.h"

namespace Vantir {

namespace {
// Runs the registered socket clients from one thread that repeats a pass: sweep the registry,
// connect or recycle, tick, poll, then write and read the ready sockets. Other threads set flags
// or queue bytes under mutex_, and the pass applies them. Client notifications run with the mutex
// released, so they may call back into the manager. A client being removed sits in removing_ until
// its OnRemoved has returned, which keeps Unregister answering true while the object is still in
// use.
constexpr size_t kMaxSockets = 1024;
// Bounds the sleep of a pass, so time limits and flags set without a wake-up are noticed within
// about a tenth of a second.
constexpr int kPassWaitMs = 100;
constexpr size_t kIoChunk = 8192;
// Eight bursts of 8192 bytes cap each direction at 65536 bytes per socket and pass, so one busy
// connection cannot starve the others.
constexpr int kBurstsPerPass = 8;
constexpr size_t kSendLimit = 65536;
constexpr int64_t kReconnectSeconds = 5;
}  // namespace

NetClientManager& NetClientManager::Instance() {
  static NetClientManager* manager = new NetClientManager;  // never destroyed: see the header
  return *manager;
}

NetClientManager::NetClientManager() { wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

bool NetClientManager::IsIoThread() const { return ioThreadId_.load() == std::this_thread::get_id(); }

// The eventfd counter holds a wake-up until it is read, so one sent before the thread reaches poll
// is not lost, and several merge into one.
void NetClientManager::Wake() {
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
  }
}

// The caller holds mutex_ and sets the state itself. Queued bytes are discarded, and the zeroed
// attempt time lets the next pass connect without the reconnect delay.
void NetClientManager::ResetConnection(NetCli* c) {
  c->socket.Close();
  c->connectPending = false;
  c->closeRequested = false;
  c->lastConnectAttempt = 0;
  c->lastActivity = 0;
  c->sendBuffer.reset();
  c->writePending = false;
}

bool NetClientManager::Register(NetCli* client, const std::string& host) {
  if (!client) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (registered_.count(client)) return false;
    client->host = host;
    client->port = 6379;
    clients_.push_back(client);
    registered_.insert(client);
  }
  Wake();
  return true;
}

// May be repeated for a registered client: it withdraws a pending removal, and an unchanged
// endpoint leaves the connection up. A changed one is only flagged here, because the socket
// belongs to the I/O thread, which drops it in its next sweep.
bool NetClientManager::RegisterEndpoint(NetCli* client, const std::string& host, uint16_t port) {
  if (!client) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!registered_.count(client)) {
      client->host.clear();
      client->port = 0;
      client->state = NetCliState::Closed;
      client->removeRequested = false;
      client->endpointChanged = false;
      client->paused = false;
      client->closeReason = NetCloseReason::None;
      ResetConnection(client);
      client->host = host;
      client->port = port;
      clients_.push_back(client);
      registered_.insert(client);
    } else {
      client->removeRequested = false;
      if (client->host != host || client->port != port) {
        client->host = host;
        client->port = port;
        client->endpointChanged = true;
      }
    }
  }
  Wake();
  return true;
}

// True means the client is still in use, so the owner repeats the call until it returns false
// before freeing the object. The first call only sets a flag; the sweep does the removal.
bool NetClientManager::Unregister(NetCli* client) {
  if (!client) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (registered_.count(client)) {
    client->removeRequested = true;
    return true;
  }
  return removing_.count(client) != 0;
}

bool NetClientManager::SetPaused(NetCli* client, bool paused) {
  if (!client) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!registered_.count(client)) return false;
    client->paused = paused;
  }
  Wake();
  return true;
}

// The output may be null and is written only for a registered client. The two getters below follow
// the same rule.
bool NetClientManager::State(NetCli* client, int32_t* state) {
  if (!client) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!registered_.count(client)) return false;
  if (state) *state = client->state;
  return true;
}

bool NetClientManager::LastCloseReason(NetCli* client, NetCloseReason* reason) {
  if (!client) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!registered_.count(client)) return false;
  if (reason) *reason = client->closeReason;
  return true;
}

bool NetClientManager::LastActivity(NetCli* client, int64_t* seconds) {
  if (!client) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!registered_.count(client)) return false;
  if (seconds) *seconds = client->lastActivity;
  return true;
}

// Queues a copy of the bytes, so true does not mean they were sent. When the buffer is over its
// limit, the caller waits in 5 ms steps if the client is connecting or active, and gets false
// otherwise.
bool NetClientManager::Send(NetCli* client, const void* data, int length) {
  if (!client || !data || length < 1) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!registered_.count(client)) return false;
      if (!client->sendBuffer) client->sendBuffer = std::make_unique<std::vector<unsigned char>>();
      // With 65000 bytes queued, a message of 10000 is taken whole and leaves 75000; the next
      // caller then waits until 65536 or fewer remain.
      if (client->sendBuffer->size() <= kSendLimit) {
        // A buffer at or below the limit takes any length, so it may go beyond the limit.
        client->sendBuffer->insert(client->sendBuffer->end(), bytes, bytes + length);
        client->writePending = true;
        break;
      }
      if (client->state != NetCliState::Connecting && client->state != NetCliState::Active) return false;
    }
    if (stopping_ || IsIoThread()) return false;  // never wait for our own thread
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!IsIoThread()) Wake();
  return true;
}

void NetClientManager::StartIoThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { ThreadBody(); });
}

// Call it from a thread other than the I/O thread, which cannot join itself.
void NetClientManager::StopIoThread() {
  std::thread worker;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Moving the thread out lets the join run without the mutex, which a pass in progress still
    // needs, and leaves thread_ ready for a later start.
    worker = std::move(thread_);
  }
  Wake();
  if (worker.joinable()) worker.join();
  std::vector<NetCli*> clients;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    clients.swap(clients_);
    for (NetCli* c : clients) {
      c->socket.Close();
      c->connectPending = false;
      removing_.insert(c);
    }
    registered_.clear();
  }
  for (NetCli* c : clients) c->OnRemoved();
  std::lock_guard<std::mutex> lock(mutex_);
  for (NetCli* c : clients) removing_.erase(c);
}

void NetClientManager::ThreadBody() {
  ioThreadId_ = std::this_thread::get_id();
  std::vector<unsigned char> receiveBuffer(kIoChunk);
  while (!stopping_) RunPass(receiveBuffer);
  ioThreadId_ = std::thread::id();
}

// The poll set of one pass: the open sockets (ascending handles, at most 1024) and their clients,
// then the wake descriptor.
struct NetClientManager::PollSet {
  std::vector<pollfd> fds;
  // owners[i] belongs to fds[i]; the wake descriptor, when there is one, is an extra last entry in
  // fds without an owner.
  std::vector<NetCli*> owners;
};

void NetClientManager::RunPass(std::vector<unsigned char>& receiveBuffer) {
  passes_.fetch_add(1);
  std::vector<NetCli*> removed;
  // Clients leave the registry only in this sweep or after the thread has ended, so the pointers
  // in work hold for the whole pass.
  const std::vector<NetCli*> work = SweepRegistry(&removed);
  NotifyRemoved(removed);
  if (work.empty()) return IdleWait();
  const std::map<int, NetCli*> sockets = OpenConnections(work);
  if (sockets.empty()) return IdleWait();
  PollSet set = TickAndCollect(sockets);
  if (!WaitForEvents(set)) return;
  for (size_t i = 0; i < set.owners.size(); ++i) ServiceSocket(set.owners[i], set.fds[i].revents, receiveBuffer);
}

std::vector<NetCli*> NetClientManager::SweepRegistry(std::vector<NetCli*>* removed) {
  std::vector<NetCli*> work;
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < clients_.size();) {
    NetCli* c = clients_[i];
    if (c->removeRequested) {
      ResetConnection(c);
      clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
      registered_.erase(c);
      // Done under the same lock that takes the client out of registered_, so Unregister cannot
      // find it in neither set before OnRemoved has run.
      removing_.insert(c);
      removed->push_back(c);
      c->state = NetCliState::Closed;
      // The erase moved the next client into slot i, so the index must not advance.
      continue;
    }
    if (c->endpointChanged) {
      ResetConnection(c);
      c->endpointChanged = false;
      c->state = NetCliState::Closed;
    }
    if (c->paused) {
      ResetConnection(c);
      c->state = NetCliState::Paused;
    } else {
      work.push_back(c);
    }
    ++i;
  }
  return work;
}

void NetClientManager::NotifyRemoved(const std::vector<NetCli*>& removed) {
  // The owner may free a client only once Unregister says it is gone, which is after this call.
  for (NetCli* c : removed) c->OnRemoved();
  if (removed.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (NetCli* c : removed) removing_.erase(c);
}

void NetClientManager::IdleWait() {
  if (wakeFd_ < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPassWaitMs));
    return;
  }
  pollfd pfd{wakeFd_, POLLIN, 0};
  ::poll(&pfd, 1, kPassWaitMs);
  // Reading resets the counter; otherwise poll would return at once in each later pass and the
  // thread would spin.
  uint64_t drained;
  [[maybe_unused]] ssize_t n = ::read(wakeFd_, &drained, sizeof drained);
}

std::map<int, NetCli*> NetClientManager::OpenConnections(const std::vector<NetCli*>& work) {
  std::map<int, NetCli*> sockets;
  for (NetCli* c : work) {
    if (c->socket.IsOpen())
      RecycleIfDue(c);
    else
      ConnectIfDue(c);
    if (c->socket.IsOpen()) {
      sockets[c->socket.handle] = c;
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      c->state = NetCliState::Closed;
    }
  }
  return sockets;
}

void NetClientManager::ConnectIfDue(NetCli* c) {
  const int64_t now = NetNowSeconds();
  std::string host;
  uint16_t port;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With an attempt at second 100, second 105 is still too early and 106 is the first that
    // passes.
    if (now - c->lastConnectAttempt <= kReconnectSeconds) return;
    c->lastConnectAttempt = now;
    host = c->host;
    port = c->port;
    // Cleared before Connect, so that a greeting queued by OnConnecting survives.
    c->sendBuffer.reset();  // bytes queued while disconnected are dropped here
    c->writePending = false;
    c->closeRequested = false;
    c->state = NetCliState::Connecting;
  }
  if (c->Connect(host, port)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Connect clears the attempt time when it found no address yet, to ask the cache again next pass.
  c->closeReason = c->lastConnectAttempt == 0 ? NetCloseReason::NoAddress : NetCloseReason::ConnectFailed;
}

void NetClientManager::RecycleIfDue(NetCli* c) {
  const int64_t now = NetNowSeconds();
  NetCloseReason why = NetCloseReason::None;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counting from the later of the two times gives a new connection its full limit: last traffic
    // at 100, connect at 400 and a limit of 180 make it idle from 581, not at once.
    const bool idle = c->idleTimeout != 0 &&
                      now - std::max(c->lastActivity, c->lastConnectAttempt) > int64_t(c->idleTimeout);
    const bool connectStuck =
        c->connectPending && c->connectTimeout != 0 && now - c->lastConnectAttempt > int64_t(c->connectTimeout);
    if (connectStuck)
      why = NetCloseReason::ConnectTimedOut;
    else if (idle)
      why = NetCloseReason::Idle;
    else if (c->closeRequested)
      why = NetCloseReason::Requested;
  }
  if (why != NetCloseReason::None) CloseConnection(c, why);
}

NetClientManager::PollSet NetClientManager::TickAndCollect(const std::map<int, NetCli*>& sockets) {
  PollSet set;
  set.fds.reserve(std::min(sockets.size(), kMaxSockets) + 1);
  for (const auto& [fd, c] : sockets) {
    if (set.fds.size() >= kMaxSockets) break;
    // Ticking before the events are chosen lets bytes queued by OnTick go out in this same pass.
    c->OnTick();
    short events = POLLIN;
    // POLLOUT is requested only when needed, since a connected socket is nearly always writable
    // and would end each wait immediately.
    if (c->writePending || c->connectPending) events |= POLLOUT;
    set.fds.push_back(pollfd{fd, events, 0});
    set.owners.push_back(c);
  }
  if (wakeFd_ >= 0) set.fds.push_back(pollfd{wakeFd_, POLLIN, 0});
  return set;
}

bool NetClientManager::WaitForEvents(PollSet& set) {
  const int ready = ::poll(set.fds.data(), set.fds.size(), kPassWaitMs);
  if (wakeFd_ >= 0 && ready > 0 && (set.fds.back().revents & POLLIN)) {
    uint64_t drained;
    [[maybe_unused]] ssize_t n = ::read(wakeFd_, &drained, sizeof drained);
  }
  return ready > 0;
}

void NetClientManager::ServiceSocket(NetCli* c, short revents, std::vector<unsigned char>& receiveBuffer) {
  // A close requested in OnTick is honoured here even without events on the socket. If poll
  // reported nothing at all, RecycleIfDue handles it in the next pass.
  if (revents == 0 && !c->closeRequested) return;
  NetCloseReason why = FinishConnect(c, revents);
  if (why == NetCloseReason::None) why = WriteQueued(c, revents);
  if (why == NetCloseReason::None) why = ReadAvailable(c, revents, receiveBuffer);
  // A close asked for by a notification is carried out now that the notification has returned.
  if (why == NetCloseReason::None && c->closeRequested.exchange(false)) why = NetCloseReason::Requested;
  if (why != NetCloseReason::None) CloseConnection(c, why);
}

NetCloseReason NetClientManager::FinishConnect(NetCli* c, short revents) {
  if (!c->connectPending || !(revents & (POLLOUT | POLLERR | POLLHUP))) return NetCloseReason::None;
  // A failed non-blocking connect is reported through SO_ERROR.
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(c->socket.handle, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
    return NetCloseReason::ConnectFailed;
  // With the flag cleared, WriteQueued can use the same POLLOUT event to send the greeting.
  c->connectPending = false;
  return NetCloseReason::None;
}

NetCloseReason NetClientManager::WriteQueued(NetCli* c, short revents) {
  if (c->connectPending || !(revents & POLLOUT) || !c->writePending) return NetCloseReason::None;
  bool drained = false;
  {
    // Held across the send because Send on another thread may append and reallocate the buffer.
    std::lock_guard<std::mutex> lock(mutex_);
    for (int burst = 0; c->sendBuffer && burst < kBurstsPerPass; ++burst) {
      auto& buffer = *c->sendBuffer;
      if (buffer.empty()) {
        c->writePending = false;
        drained = true;
        break;
      }
      // A buffer of 20000 bytes goes out as 8192, 8192 and 3616 when the kernel accepts each chunk
      // in full.
      const size_t chunk = std::min(buffer.size(), kIoChunk);
      const ssize_t n = ::send(c->socket.handle, buffer.data(), chunk, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && SocketWouldBlock(errno)) break;
      if (n <= 0) return NetCloseReason::SendFailed;
      c->lastActivity = NetNowSeconds();
      c->state = NetCliState::Active;
      buffer.erase(buffer.begin(), buffer.begin() + n);
      if (buffer.empty()) {
        c->writePending = false;
        drained = true;
        break;
      }
      if (static_cast<size_t>(n) < chunk) break;  // partial send: the kernel buffer is full
    }
  }
  // Called after the lock is released, so the client can queue more with Send.
  if (drained) c->OnSendDrained();
  return NetCloseReason::None;
}

NetCloseReason NetClientManager::ReadAvailable(NetCli* c, short revents, std::vector<unsigned char>& receiveBuffer) {
  if (!(revents & (POLLIN | POLLHUP | POLLERR))) return NetCloseReason::None;
  bool received = false;
  // The loop condition stops reading as soon as OnData has asked for a close.
  for (int burst = 0; burst < kBurstsPerPass && !c->closeRequested; ++burst) {
    const ssize_t n = ::recv(c->socket.handle, receiveBuffer.data(), kIoChunk, MSG_DONTWAIT);
    if (n == 0) return NetCloseReason::PeerClosed;
    if (n < 0) {
      if (!SocketWouldBlock(errno)) return NetCloseReason::ReceiveFailed;
      break;
    }
    received = true;
    c->OnData(receiveBuffer.data(), static_cast<int>(n));
    // A short block suggests the socket is empty; if more has arrived, poll reports it again in
    // the next pass.
    if (static_cast<size_t>(n) < kIoChunk) break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  c->lastActivity = NetNowSeconds();
  // A removal, endpoint change or pause requested meanwhile must not be covered by Active, as the
  // next sweep will drop this connection.
  if (received && !c->removeRequested && !c->endpointChanged && !c->paused) c->state = NetCliState::Active;
  return NetCloseReason::None;
}

// The attempt time stays, so a connection that lasted more than 5 s may be reopened in the next
// pass, while one lost sooner waits out the delay.
void NetClientManager::CloseConnection(NetCli* c, NetCloseReason why) {
  std::lock_guard<std::mutex> lock(mutex_);
  c->socket.Close();
  c->connectPending = false;
  c->closeRequested = false;
  c->closeReason = why;
}

}  // namespace Vantir
