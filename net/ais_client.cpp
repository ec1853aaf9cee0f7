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
  heard_ = true;
  session.OnData(data, size_t(length));
  // Bytes of a reply still coming in count as an answer in progress.
  owedSince_ = session.inFlight != 0 ? NetNowSeconds() : 0;
}

void AISClient::OnTick() {
  session.OnTick();
  if (session.inFlight == 0)
    owedSince_ = 0;
  else if (owedSince_.load() == 0)
    owedSince_ = NetNowSeconds();
}

bool AISClient::Quiet() const {
  const int64_t since = owedSince_.load();
  return since != 0 && NetNowSeconds() - since > kQuietSeconds;
}

}  // namespace Vantir
