// The AIS server client: one process-wide socket client, driven by the network I/O thread, that keeps
// the target model filled from the AIS server. The request scheduling and reply handling live in its
// AisSession; this class ties the session to its connection.
//
// Threads: SetView, SetSelectedShip and RequestSearch from the user-interface thread; the notification
// operations on the network I/O thread. Install `session.sink`, `session.statusCallback` and
// `session.onChanged` before registering the client with the manager.
#pragma once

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

  AisSession session;
};

}  // namespace Vantir
