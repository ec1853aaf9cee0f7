// BizClient: the two Redis connections of the pilot-plan feed. The subscription connection learns
// that a channel's document changed ("AddOrUpdate" published on the channel); the command connection
// fetches the document with GET of the channel's key whenever it opens, whenever the server confirms
// the subscription to the channel (the first time and after every reconnect: announcements made while
// nobody was subscribed are lost) and after every announcement. Every fetched value goes to `onValue`.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/redis_cli.h"

namespace Vantir {

// Start, Stop and the destructor run on the owner's thread (the user-interface thread) while the
// network I/O thread runs; the handlers, the command connection's tick and `onValue` run on the I/O
// thread, which is the only user of `pending` while the connections are registered. Stop returns only
// once the manager has dropped both connections, so the raw pointers the connections hold to this
// object never dangle. Held through a shared pointer.
class BizClient {
 public:
  class RedisCliWithSelect : public RedisCli {
   public:
    explicit RedisCliWithSelect(BizClient* creator) : owner(creator) {}
    ~RedisCliWithSelect() override = default;
    // Queues GET for every key waiting in the owner's `pending`; keys that cannot be queued wait.
    void OnTick() override;
    std::atomic<BizClient*> owner;
  };

  BizClient() = default;
  ~BizClient();
  BizClient(const BizClient&) = delete;
  BizClient& operator=(const BizClient&) = delete;

  // Stops, then registers the command connection and, with channels, the subscription connection.
  void Start(const std::string& host, const std::string& password, const std::vector<std::string>& channels,
             uint16_t port = 6379);
  // Unregisters both connections and waits until the manager has dropped them.
  void Stop();
  // Queues GET of the key on the command connection; false without one or when Send refuses.
  bool Get(const std::string& key);

  void OnGetReply(const RedisValue& value);
  void OnCommandOpened(const std::vector<std::string>& channels);
  // A reply on the subscription connection: an announcement, or the confirmation of a subscription.
  void OnMessage(const RedisValue& value);

  // Subscription confirmations received since Start (any thread).
  uint64_t SubscriptionConfirmations() const { return confirmations_.load(); }

  std::function<void(const std::string&)> onValue;
  std::shared_ptr<RedisCliWithSelect> command;
  std::shared_ptr<RedisCli> subscriber;
  std::set<std::string> pending;

  // How long Stop tolerates an I/O thread that makes no progress before it concludes that the
  // thread is not running and parks the connections instead of waiting for ever.
  static constexpr int kStalledThreadMs = 3000;

 private:
  // Queues GET of the key, or keeps it in `pending` for the command connection's next tick.
  void Fetch(const std::string& key);

  std::atomic<uint64_t> confirmations_{0};
};

}  // namespace Vantir
