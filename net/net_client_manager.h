// The process-wide registry of socket clients and the network I/O thread that drives them: one poll()
// loop (100 ms wait, at most 1024 sockets) that connects clients, reconnects them more than 5 s after
// their last attempt, recycles idle connections, writes queued bytes, reads and hands incoming bytes
// to the clients, and runs their ticks. Other threads register, re-point, pause, unregister and query
// clients and queue bytes with Send; only Send may wait (back pressure).
#pragma once

#include <atomic>
#include <cstdint>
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
  void ThreadBody();
  void RunPass(std::vector<unsigned char>& receiveBuffer);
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
