// The process-wide registry of socket clients and the network I/O thread that drives them: one poll()
// loop (100 ms wait, at most 1024 sockets) that connects clients, reconnects them more than 5 s after
// their last attempt, recycles idle connections, writes queued bytes, reads and hands incoming bytes
// to the clients, and runs their ticks. Other threads register, re-point, pause, unregister and query
// clients and queue bytes with Send; only Send may wait (back pressure).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "net/net_cli.h"

namespace Vantir {

class NetClientManager {
 public:
  static NetClientManager& Instance();

  // Registry operations: a null or unknown client gives false. Each holds the registry mutex.
  bool Register(NetCli* client, const std::string& host);  // port 6379; false when registered
  bool RegisterEndpoint(NetCli* client, const std::string& host, uint16_t port);
  // Asks for removal at the next pass. True while the client is still registered or its removal has
  // not finished (OnRemoved not yet run); false once it is gone.
  bool Unregister(NetCli* client);
  bool SetPaused(NetCli* client, bool paused);
  bool State(NetCli* client, int32_t* state);
  bool LastActivity(NetCli* client, int64_t* seconds);
  // Why the client's last connection ended or its last attempt failed (None since registration).
  bool LastCloseReason(NetCli* client, NetCloseReason* reason);

  // Queues bytes. While more than 65536 bytes are queued on a Connecting or Active client it waits in
  // 5 ms steps; it gives up (false) when the manager stops or when called on the I/O thread.
  bool Send(NetCli* client, const void* data, int length);

  void StartIoThread();
  // Stops and joins the thread, then closes every client's socket, calls OnRemoved on the calling
  // thread and empties the registry.
  void StopIoThread();

  bool IsIoThread() const;
  // Number of passes the I/O thread has begun (tests observe progress with it).
  uint64_t PassCount() const { return passes_.load(); }

 private:
  NetClientManager();
  ~NetClientManager() = delete;  // lives until process exit
  struct PollSet;

  void ThreadBody();
  // One pass of the I/O thread: sweep the registry, connect or recycle, poll, then service each
  // ready socket. The steps below run on the I/O thread; none is called with the mutex held.
  void RunPass(std::vector<unsigned char>& receiveBuffer);
  std::vector<NetCli*> SweepRegistry(std::vector<NetCli*>* removed);  // clients to work on
  void NotifyRemoved(const std::vector<NetCli*>& removed);
  void IdleWait();  // nothing to poll: wait for a wake or the pass time
  std::map<int, NetCli*> OpenConnections(const std::vector<NetCli*>& work);  // by socket handle
  void ConnectIfDue(NetCli* c);
  void RecycleIfDue(NetCli* c);
  PollSet TickAndCollect(const std::map<int, NetCli*>& sockets);
  bool WaitForEvents(PollSet& set);  // false when no descriptor is ready
  void ServiceSocket(NetCli* c, short revents, std::vector<unsigned char>& receiveBuffer);
  NetCloseReason FinishConnect(NetCli* c, short revents);
  NetCloseReason WriteQueued(NetCli* c, short revents);
  NetCloseReason ReadAvailable(NetCli* c, short revents, std::vector<unsigned char>& receiveBuffer);
  // The one place a connection ends on the I/O thread: closes it and keeps the reason.
  void CloseConnection(NetCli* c, NetCloseReason why);
  void ResetConnection(NetCli* c);  // mutex held
  void Wake();
  friend class NetCli;

  std::mutex mutex_;
  std::vector<NetCli*> clients_;
  std::unordered_set<NetCli*> registered_;
  std::unordered_set<NetCli*> removing_;  // left the list, OnRemoved not yet called
  std::thread thread_;
  std::atomic<bool> stopping_{true};
  std::atomic<std::thread::id> ioThreadId_{};
  std::atomic<uint64_t> passes_{0};
  int wakeFd_ = -1;  // eventfd that interrupts the poll when bytes are queued
};

}  // namespace Vantir
