// The AIS server client's connection side.
#include "net/ais_client.h"

#include "net/net_client_manager.h"
#include "net/net_clock.h"

namespace Vantir {

AISClient& AISClient::Instance() {
  static AISClient* client = new AISClient();  // lives until process exit; the I/O thread may outlive statics
  return *client;
}

AISClient::AISClient() {
  session.transport.send = [this](const uint8_t* data, size_t size) {
    return NetClientManager::Instance().Send(this, data, int(size));
  };
  session.transport.close = [this] { RequestClose(); };
  session.transport.active = [this] {
    int32_t s = NetCliState::Closed;
    return NetClientManager::Instance().State(this, &s) && s == NetCliState::Active;
  };
}

bool AISClient::OnConnecting(const std::string&, uint16_t) {
  const bool go = session.OnConnecting();
  heard_ = false;
  owedSince_ = NetNowSeconds();  // the hello's reply
  return go;
}

void AISClient::OnData(const unsigned char* data, int length) {
  if (length <= 0) return;
  const uint64_t framesBefore = session.framesHandled;
  const uint64_t errorsBefore = session.protocolErrors;
  session.OnData(data, size_t(length));
  // Only whole frames that read right are the server's answer. Bytes that do not parse, or a frame
  // that never ends, leave the connection unheard and the reply owed, so that such a peer reads as
  // quiet once the quiet time has passed, not as a live feed.
  if (session.framesHandled == framesBefore || session.protocolErrors != errorsBefore) return;
  heard_ = true;
  owedSince_ = session.inFlight != 0 ? NetNowSeconds() : 0;
}

void AISClient::OnTick() {
  session.OnTick();
  if (session.inFlight == 0)
    owedSince_ = 0;
  else if (owedSince_.load() == 0)
    owedSince_ = NetNowSeconds();
  // Bytes that never make a reply keep the manager's idle limit from closing the connection: the
  // same limit counted from the reply owed does, so that the client connects afresh.
  const int64_t since = owedSince_.load();
  if (since != 0 && idleTimeout != 0 && NetNowSeconds() - since > int64_t(idleTimeout)) RequestClose();
}

bool AISClient::Quiet() const {
  const int64_t since = owedSince_.load();
  return since != 0 && NetNowSeconds() - since > kQuietSeconds;
}

}  // namespace Vantir
