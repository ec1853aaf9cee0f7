// Reading the remote peer settings from the configuration store.
#include "net/remote_settings.h"

#include "foundation/sqlite_base.h"

namespace Vantir {
namespace {

std::string TextOr(const char* key, const char* fallback) {
  bool found = false;
  std::string value = GetConfigDb().GetConfigText(key, &found);
  return found ? value : std::string(fallback);
}

uint16_t PortOr(const char* key, uint16_t fallback) {
  bool found = false;
  const int32_t value = GetConfigDb().GetConfigInt(key, &found);
  return found && value > 0 && value <= 65535 ? static_cast<uint16_t>(value) : fallback;
}

}  // namespace

RedisServerSetting ReadRedisServerSetting() {
  RedisServerSetting s;
  s.host = TextOr(kRedisHostKey, "127.0.0.1");
  s.port = PortOr(kRedisPortKey, 6379);
  s.password = TextOr(kRedisPasswordKey, "qmtrok7345");
  return s;
}

std::string ReadPilotPlanChannel() { return TextOr(kPilotPlanChannelKey, ""); }

WebHostSetting ReadMakerWebHost() {
  WebHostSetting s;
  s.host = TextOr(kMakerWebHostKey, "127.0.0.1");
  std::string scheme = TextOr(kMakerWebSchemeKey, "http");
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  s.tls = scheme == "https";
  s.port = PortOr(kMakerWebPortKey, s.tls ? 443 : 80);
  return s;
}

std::string ReadWorkspaceName() { return TextOr(kWorkspaceNameKey, ""); }

WebHostSetting ReadTileServer() {
  WebHostSetting s;
  s.host = TextOr(kTileServerHostKey, "127.0.0.1");
  s.port = PortOr(kTileServerPortKey, 8080);
  return s;
}

}  // namespace Vantir
