// The AIS server client: one process-wide socket client, driven by the network I/O thread, that keeps
// the target model filled from the AIS server. The request scheduling and reply handling live in its
// AisSession; this class ties the session to its connection.
//
// A server that keeps the connection open but stops answering is told apart from a live one: Quiet
// says when it has owed a reply for longer than kQuietSeconds without sending a whole frame. A reply
// owed for longer than the manager's idle limit (much longer) closes the connection, which is then
// made afresh, also while bytes that never make a frame keep coming. Heard says whether the server
// has sent a whole frame that reads right on the connection: the connection counts as up from the
// first request sent, before the server has said a word, and bytes that do not parse are no word.
//
// Threads: SetView, SetSelectedShip and RequestSearch from the user-interface thread; the notification
// operations on the network I/O thread; Quiet and Heard from any thread. Install `session.sink`,
// `session.statusCallback` and `session.onChanged` before registering the client with the manager.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "net/ais_session.h"
#include "net/net_cli.h"

namespace Vantir {

class AISClient : public NetCli {
 public:
  static AISClient& Instance();

  AISClient();

  bool OnConnecting(const std::string& host, uint16_t port) override;
  void OnData(const unsigned char* data, int length) override;
  void OnTick() override;

  void SetView(double scale, const RectD& viewRect) { session.SetView(scale, viewRect); }
  void SetSelectedShip(int32_t mmsi) { session.SetSelectedShip(mmsi); }
  void RequestSearch(uint8_t kind, const std::string& text, int32_t maximum) {
    session.RequestSearch(kind, text, maximum);
  }

  // Seconds a reply may be owed (the hello's or a request's) with nothing received before the
  // server counts as quiet. Every reply is asked for at once and the server answers within a
  // second or two, so this is well clear of a slow answer and well below the idle limit.
  static constexpr int64_t kQuietSeconds = 30;
  // True while a reply has been owed for more than kQuietSeconds by the network clock
  // (NetNowSeconds) and no whole frame has come since it was asked for. Says nothing of whether the
  // connection is up: read it beside the manager's state.
  bool Quiet() const;
  // True once a whole frame that reads right has come from the server on the connection made last;
  // false from the start of each connection attempt until then.
  bool Heard() const { return heard_.load(); }

  AisSession session;

 private:
  // Network-clock seconds of the last request sent, or of the last whole frame received while a
  // reply is owed; 0 while none is owed. Written on the I/O thread.
  std::atomic<int64_t> owedSince_{0};
  std::atomic<bool> heard_{false};  // written on the I/O thread
};

}  // namespace Vantir
