// The Redis connection: greeting on every socket, decoding of received blocks into replies.
#include "net/redis_cli.h"

#include "net/net_client_manager.h"

namespace Vantir {

bool SendRedisCommand(NetCli* client, const RedisValue& command) {
  std::vector<uint8_t> bytes;
  EncodeResp(command, bytes);
  return NetClientManager::Instance().Send(client, bytes.data(), static_cast<int>(bytes.size()));
}

void RedisCli::OnSocketOpened(const Socket&) {
  // A connection never sees bytes or a partial reply of the previous one.
  recvBuffer.clear();
  parser.Reset();
  broken_ = false;

  std::vector<uint8_t> greeting;
  if (!password.empty()) EncodeResp(MakeRedisCommand({"AUTH", password}), greeting);
  if (!channels.empty()) {
    RedisValue subscribe = MakeRedisCommand({"SUBSCRIBE"});
    subscribe.AppendBulkStrings(channels);
    EncodeResp(subscribe, greeting);
  }
  if (!patterns.empty()) {
    RedisValue psubscribe = MakeRedisCommand({"PSUBSCRIBE"});
    psubscribe.AppendBulkStrings(patterns);
    EncodeResp(psubscribe, greeting);
  }
  // The manager emptied the send buffer before this attempt, so the greeting goes out first.
  if (!greeting.empty()) NetClientManager::Instance().Send(this, greeting.data(), static_cast<int>(greeting.size()));
  if (onOpened) onOpened(this);
}

void RedisCli::OnData(const unsigned char* data, int length) {
  if (broken_ || !data || length <= 0) return;
  recvBuffer.insert(recvBuffer.end(), data, data + length);
  size_t start = 0;
  while (start < recvBuffer.size()) {
    const auto [used, result] = parser.Feed(recvBuffer.data() + start, recvBuffer.size() - start);
    if (result == RespResult::ProtocolError) {
      broken_ = true;
      RequestClose();  // reconnects by the usual rule; the next socket starts afresh
      return;
    }
    start += used;
    if (result != RespResult::Complete) break;
    if (onReply) onReply(parser.Value());
    parser.Reset();
  }
  recvBuffer.erase(recvBuffer.begin(), recvBuffer.begin() + static_cast<std::ptrdiff_t>(start));
}

}  // namespace Vantir
