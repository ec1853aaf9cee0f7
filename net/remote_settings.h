// Configuration-store keys of the remote peers the network clients talk to, with their defaults,
// so that operators and tests can point the program at other servers.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir {

// The pilot-plan Redis server.
inline constexpr const char* kRedisHostKey = "RedisHost";          // default "127.0.0.1"
inline constexpr const char* kRedisPortKey = "RedisPort";          // default 6379
inline constexpr const char* kRedisPasswordKey = "RedisPassword";  // default the server's fixed password
inline constexpr const char* kPilotPlanChannelKey = "PilotPlanChannel";  // default "": no feed
// The maker's web host that serves the endpoint document.
inline constexpr const char* kMakerWebHostKey = "MakerWebHost";      // default "127.0.0.1"
inline constexpr const char* kMakerWebSchemeKey = "MakerWebScheme";  // "http" (default) or "https"
inline constexpr const char* kMakerWebPortKey = "MakerWebPort";      // default 0: the scheme's port
// The tile server with the ship static-data endpoints.
inline constexpr const char* kTileServerHostKey = "TileServerHost";  // default "127.0.0.1"
inline constexpr const char* kTileServerPortKey = "TileServerPort";  // default 8080
// The workspace whose entry of the endpoint document applies.
inline constexpr const char* kWorkspaceNameKey = "WorkspaceName";   // default ""

struct RedisServerSetting {
  std::string host;
  uint16_t port = 6379;
  std::string password;
};

struct WebHostSetting {
  std::string host;
  uint16_t port = 80;
  bool tls = false;
};

// Read from the configuration store; a missing key (or a closed store) gives the default, and a
// port outside 1..65535 gives the default port.
RedisServerSetting ReadRedisServerSetting();
std::string ReadPilotPlanChannel();
WebHostSetting ReadMakerWebHost();
std::string ReadWorkspaceName();
// Plain HTTP, never TLS.
WebHostSetting ReadTileServer();

// One setting of a remote peer: the stored text or the fallback when the key is missing, and a stored
// port in 1..65535 or the fallback.
std::string ReadSettingText(const char* key, const char* fallback);
uint16_t ReadSettingPort(const char* key, uint16_t fallback);

}  // namespace Vantir
