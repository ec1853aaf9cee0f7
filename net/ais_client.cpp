// The AIS server client's connection side.
#include "net/ais_client.h"

#include "net/net_client_manager.h"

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

bool AISClient::OnConnecting(const std::string&, uint16_t) { return session.OnConnecting(); }

void AISClient::OnData(const unsigned char* data, int length) {
  if (length > 0) session.OnData(data, size_t(length));
}

void AISClient::OnTick() { session.OnTick(); }

}  // namespace Vantir
