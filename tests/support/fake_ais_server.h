// A fake AIS server on 127.0.0.1 at a free port for client tests. It reads request frames, answers
// each with the bytes its responder returns (by default: an empty hello reply, an empty search result,
// and the configured compact positions, full records or selected-ship record), can cut its replies
// into small pieces, and can push arbitrary (damaged) bytes. One connection is served at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/fixtures/ais_server_writer.h"

namespace Vantir::TestSupport {

struct AisRequest {
  int16_t type = 0;
  std::vector<uint8_t> payload;
};

class FakeAisServer {
 public:
  using Responder = std::function<std::vector<uint8_t>(const AisRequest& request)>;

  FakeAisServer();
  ~FakeAisServer();

  bool Start();
  void Stop();
  uint16_t port() const { return port_; }

  // Replaces the default answers. Called on the server's thread.
  void SetResponder(Responder responder);
  // Content of the default answers.
  void SetShips(std::vector<WireShip> ships, std::vector<WireAtoN> atons = {}, int64_t frameTime = 1);
  void SetPositions(std::vector<WireCompact> items, int64_t frameTime = 1);
  // Replies are written in pieces of this many bytes with a short pause between them (0: whole).
  void SetChunkSize(size_t bytes) { chunk_ = bytes; }

  // Sends bytes on the current connection; false when none is open.
  bool Push(const std::vector<uint8_t>& bytes);
  void CloseConnection();

  std::vector<AisRequest> Requests();
  int Connections() const { return connections_.load(); }
  std::vector<uint8_t> DefaultAnswer(const AisRequest& request);

 private:
  void AcceptLoop();
  void Serve(int fd);
  bool SendAll(int fd, const std::vector<uint8_t>& bytes);

  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
  std::mutex mutex_;
  int current_ = -1;
  Responder responder_;
  std::vector<AisRequest> requests_;
  std::vector<WireShip> ships_;
  std::vector<WireAtoN> atons_;
  int64_t recordsTime_ = 1;
  std::vector<WireCompact> positions_;
  int64_t positionsTime_ = 1;
  std::atomic<size_t> chunk_{0};
  std::mutex sendMutex_;
};

}  // namespace Vantir::TestSupport
