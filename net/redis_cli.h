// RedisCli: a Redis connection driven by the network I/O thread. Every time its socket opens it
// queues its greeting (AUTH, SUBSCRIBE, PSUBSCRIBE) in one write; it decodes whatever the server
// sends and hands each complete reply, in arrival order, to `onReply`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "net/net_cli.h"
#include "net/resp.h"

namespace Vantir {

// The owner sets the configuration fields before it registers the client and leaves them alone
// while it is registered. Everything else, the callbacks included, runs on the network I/O thread.
// The client keeps no record of which command a reply answers.
class RedisCli : public NetCli {
 public:
  RedisCli() = default;
  ~RedisCli() override = default;

  void OnSocketOpened(const Socket& socket) override;
  void OnData(const unsigned char* data, int length) override;

  std::string password;               // empty: no AUTH
  std::vector<std::string> channels;  // SUBSCRIBE on every connection
  std::vector<std::string> patterns;  // PSUBSCRIBE on every connection
  std::function<void(RedisCli*)> onOpened;
  std::function<void(const RedisValue&)> onReply;

  std::vector<uint8_t> recvBuffer;  // received bytes not yet decoded
  RespParser parser;

 private:
  // Set on a protocol error until the next socket: bytes after the damage mean nothing.
  bool broken_ = false;
};

// Queues a command (an array of bulk strings) on a registered client; the result of Send.
bool SendRedisCommand(NetCli* client, const RedisValue& command);

}  // namespace Vantir
