// The pilot-plan connections: subscription, command connection with its retry set, and the stop
// that waits for the network I/O thread to drop both.
#include "net/biz_client.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "net/net_client_manager.h"

namespace Vantir {
namespace {

// Connections left registered while no I/O thread ran. They must outlive their registry entry, so
// they are kept here until the manager has dropped them (a later Stop releases those that are gone).
struct ParkedClients {
  std::mutex mutex;
  std::vector<std::shared_ptr<NetCli>> clients;
};

ParkedClients& Parked() {
  static ParkedClients* parked = new ParkedClients;  // outlives every static that might stop a feed
  return *parked;
}

void ReleaseDroppedParkedClients() {
  ParkedClients& parked = Parked();
  std::lock_guard<std::mutex> lock(parked.mutex);
  auto& list = parked.clients;
  for (auto it = list.begin(); it != list.end();) {
    if (!NetClientManager::Instance().Unregister(it->get())) {
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

bool IsAddOrUpdateMessage(const RedisValue& value) {
  if (!value.IsArray()) return false;
  const RedisValue::Array& items = value.Items();
  if (items.size() != 3) return false;
  for (const RedisValue& item : items) {
    if (!item.IsBulk()) return false;
  }
  return items[0].Str() == "message" && items[2].Str() == "AddOrUpdate";
}

// The server's answer to SUBSCRIBE, one per channel: "subscribe", the channel, the number of
// channels this connection is now subscribed to.
bool IsSubscribeConfirmation(const RedisValue& value) {
  if (!value.IsArray()) return false;
  const RedisValue::Array& items = value.Items();
  return items.size() == 3 && items[0].IsBulk() && items[0].Str() == "subscribe" && items[1].IsBulk() &&
         items[2].IsInteger();
}

}  // namespace

void BizClient::RedisCliWithSelect::OnTick() {
  BizClient* biz = owner.load();
  if (!biz || biz->pending.empty()) return;
  for (auto it = biz->pending.begin(); it != biz->pending.end();) {
    if (biz->Get(*it)) {
      it = biz->pending.erase(it);
    } else {
      ++it;
    }
  }
}

BizClient::~BizClient() { Stop(); }

void BizClient::Start(const std::string& host, const std::string& password, const std::vector<std::string>& channels,
                      uint16_t port) {
  Stop();
  NetClientManager& manager = NetClientManager::Instance();

  command = std::make_shared<RedisCliWithSelect>(this);
  command->password = password;
  command->onReply = [this](const RedisValue& value) { OnGetReply(value); };
  if (!channels.empty()) {
    command->onOpened = [this, channels](RedisCli*) { OnCommandOpened(channels); };
  }
  manager.RegisterEndpoint(command.get(), host, port);
  if (channels.empty()) return;

  subscriber = std::make_shared<RedisCli>();
  subscriber->password = password;
  subscriber->channels = channels;
  subscriber->onReply = [this](const RedisValue& value) { OnMessage(value); };
  manager.RegisterEndpoint(subscriber.get(), host, port);
}

void BizClient::Stop() {
  ReleaseDroppedParkedClients();
  NetClientManager& manager = NetClientManager::Instance();
  if (subscriber || command) {
    uint64_t lastPass = manager.PassCount();
    auto lastProgress = std::chrono::steady_clock::now();
    for (;;) {
      const bool subscriberThere = subscriber && manager.Unregister(subscriber.get());
      const bool commandThere = command && manager.Unregister(command.get());
      if (!subscriberThere && !commandThere) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const uint64_t pass = manager.PassCount();
      const auto now = std::chrono::steady_clock::now();
      if (pass != lastPass) {
        lastPass = pass;
        lastProgress = now;
      } else if (now - lastProgress > std::chrono::milliseconds(kStalledThreadMs)) {
        // No pass for seconds: the I/O thread is not running, and the registry would hold these
        // clients for ever. Cut them off from this object and keep them alive until it lets go.
        if (command) command->owner = nullptr;
        std::lock_guard<std::mutex> lock(Parked().mutex);
        if (subscriber) Parked().clients.push_back(subscriber);
        if (command) Parked().clients.push_back(command);
        break;
      }
    }
  }
  subscriber.reset();
  command.reset();
  pending.clear();
  confirmations_ = 0;
}

bool BizClient::Get(const std::string& key) {
  RedisCliWithSelect* connection = command.get();
  if (!connection) return false;
  return SendRedisCommand(connection, MakeRedisCommand({"GET", key}));
}

void BizClient::OnCommandOpened(const std::vector<std::string>& channels) {
  for (const std::string& channel : channels) pending.insert(channel);
}

void BizClient::OnMessage(const RedisValue& value) {
  if (IsSubscribeConfirmation(value)) {
    // Announcements made before this point reached nobody: the document may have changed unseen.
    Fetch(value.Items()[1].Str());
    confirmations_.fetch_add(1);
    return;
  }
  if (IsAddOrUpdateMessage(value)) Fetch(value.Items()[1].Str());
}

void BizClient::Fetch(const std::string& key) {
  if (!Get(key)) pending.insert(key);
}

void BizClient::OnGetReply(const RedisValue& value) {
  if (!value.IsBulk()) return;
  if (onValue) onValue(value.Str());
}

}  // namespace Vantir
