// The Wi-Fi NMEA feed client: a socket client that cuts the receiver's byte stream into CR LF lines
// and hands each to the sentence handler that the target model installs. It never sends. The
// receiver's address comes from the configuration keys "WifiFeedHost" and "WifiFeedPort"; without
// them the client is not registered and never connects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "net/net_cli.h"
#include "net/nmea_line_buffer.h"

namespace Vantir {

class SqliteBase;

class WIFIClient : public NetCli {
 public:
  static WIFIClient& Instance();

  bool OnConnecting(const std::string& host, uint16_t port) override;
  void OnData(const unsigned char* data, int length) override;

  // Decodes and applies one line (CR LF included); runs on the network I/O thread.
  std::function<void(const char* line, int length)> sentenceHandler;
  NmeaLineBuffer lineBuffer;
};

// The configuration keys of the receiver's address.
inline constexpr const char* kWifiFeedHostKey = "WifiFeedHost";
inline constexpr const char* kWifiFeedPortKey = "WifiFeedPort";

// Registers the client with the network client manager when the configuration store names the
// receiver ("WifiFeedHost" non-empty and "WifiFeedPort" in 1..65535). True when registered. When
// only one key is given, or one is unusable, `problem` (may be null) says so; with neither key the
// feed is simply off and `problem` is left alone.
bool RegisterWifiClientFromConfig(SqliteBase& config, WIFIClient& client, std::string* problem = nullptr);

}  // namespace Vantir
