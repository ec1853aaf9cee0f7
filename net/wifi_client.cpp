// The Wi-Fi NMEA feed client.
#include "net/wifi_client.h"

#include "foundation/sqlite_base.h"
#include "net/net_client_manager.h"

namespace Vantir {

WIFIClient& WIFIClient::Instance() {
  static WIFIClient* client = new WIFIClient();  // lives until process exit
  return *client;
}

bool WIFIClient::OnConnecting(const std::string&, uint16_t) {
  lineBuffer.Clear();
  return true;
}

void WIFIClient::OnData(const unsigned char* data, int length) {
  if (length <= 0) return;
  const bool ok = lineBuffer.Append(data, size_t(length), [this](const char* line, int n) {
    if (sentenceHandler) sentenceHandler(line, n);
  });
  // More than 1 KiB without a line end: not an NMEA stream. Drop the connection; the next attempt
  // starts with an empty buffer.
  if (!ok) RequestClose();
}

bool RegisterWifiClientFromConfig(SqliteBase& config, WIFIClient& client, std::string* problem) {
  if (!config.IsOpen()) return false;
  bool hostFound = false, portFound = false;
  const std::string host = config.GetConfigText(kWifiFeedHostKey, &hostFound);
  const int32_t port = config.GetConfigInt(kWifiFeedPortKey, &portFound);
  if (!hostFound || !portFound || host.empty() || port <= 0 || port > 65535) {
    if (problem && (hostFound || portFound)) {
      *problem = std::string("the Wi-Fi AIS feed needs both \"") + kWifiFeedHostKey + "\" (a host) and \"" +
                 kWifiFeedPortKey + "\" (1..65535); it stays off";
    }
    return false;
  }
  return NetClientManager::Instance().RegisterEndpoint(&client, host, uint16_t(port));
}

}  // namespace Vantir
