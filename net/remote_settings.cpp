// Reading the remote peer settings from the configuration store.
#include "net/remote_settings.h"

#include "foundation/sqlite_base.h"

namespace Vantir {
// Gathers the host, port, password, channel and workspace values of the remote peers, reading the
// store afresh on every call. The composite readers go through ReadSettingText and
// ReadSettingPort, which put the caller's fallback in place of a missing or unusable value, so a
// caller gets a filled setting and no error.
std::string ReadSettingText(const char* key, const char* fallback) {
  bool found = false;
  std::string value = GetConfigDb().GetConfigText(key, &found);
  return found ? value : std::string(fallback);
}

uint16_t ReadSettingPort(const char* key, uint16_t fallback) {
  bool found = false;
  const int32_t value = GetConfigDb().GetConfigInt(key, &found);
  // The range is checked before the cast to 16 bits, which would turn a stored 70000 into port
  // 4464.
  return found && value > 0 && value <= 65535 ? static_cast<uint16_t>(value) : fallback;
}

RedisServerSetting ReadRedisServerSetting() {
  RedisServerSetting s;
  s.host = ReadSettingText(kRedisHostKey, "127.0.0.1");
  s.port = ReadSettingPort(kRedisPortKey, 6379);
  s.password = ReadSettingText(kRedisPasswordKey, "qmtrok7345");
  return s;
}

std::string ReadPilotPlanChannel() { return ReadSettingText(kPilotPlanChannelKey, ""); }

WebHostSetting ReadMakerWebHost() {
  WebHostSetting s;
  s.host = ReadSettingText(kMakerWebHostKey, "127.0.0.1");
  std::string scheme = ReadSettingText(kMakerWebSchemeKey, "http");
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  s.tls = scheme == "https";
  // Needs s.tls settled first, since the scheme picks the fallback port.
  s.port = ReadSettingPort(kMakerWebPortKey, s.tls ? 443 : 80);
  return s;
}

std::string ReadWorkspaceName() { return ReadSettingText(kWorkspaceNameKey, ""); }

WebHostSetting ReadTileServer() {
  WebHostSetting s;
  s.host = ReadSettingText(kTileServerHostKey, "127.0.0.1");
  s.port = ReadSettingPort(kTileServerPortKey, 8080);
  return s;
}

}  // namespace Vantir
