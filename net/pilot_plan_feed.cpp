// The pilot-plan feed over a BizClient, and the current document behind its mutex.
#include "net/pilot_plan_feed.h"

#include <nlohmann/json.hpp>

#include "net/biz_client.h"
#include "net/remote_settings.h"

namespace Vantir {

PilotPlanFeedState& PilotPlanFeed() {
  static PilotPlanFeedState state;
  return state;
}

namespace {
// A day's plan of a port is some hundreds of items of a few hundred bytes each. The parsed JSON
// takes up to some forty times the text it comes from, so a value far beyond any plan is not parsed.
constexpr size_t kMaxPilotPlanDocument = size_t{2} << 20;
}  // namespace

void ApplyPilotPlanDocument(const std::string& text) {
  if (text.size() > kMaxPilotPlanDocument) return;  // no plan: the document stays as it was
  PilotPlanSpace next;
  try {
    const nlohmann::json doc = nlohmann::json::parse(text);
    if (!next.FromJson(doc)) next = PilotPlanSpace();
  } catch (const std::exception&) {
    return;  // not JSON: the document stays as it was
  }
  PilotPlanFeedState& feed = PilotPlanFeed();
  std::lock_guard<std::mutex> lock(feed.pilotPlanMutex);
  feed.currentPilotPlan = std::move(next);
}

PilotPlanSpace GetPilotPlanSnapshot() {
  PilotPlanFeedState& feed = PilotPlanFeed();
  std::lock_guard<std::mutex> lock(feed.pilotPlanMutex);
  return feed.currentPilotPlan;
}

void StopPilotPlanFeed() {
  PilotPlanFeedState& feed = PilotPlanFeed();
  // Releasing the client runs its Stop, which waits for the I/O thread: never under the mutex.
  // Stopped explicitly rather than by the destructor, so that a copy of the pointer held elsewhere
  // cannot keep the old connections running.
  std::shared_ptr<BizClient> client = std::move(feed.pilotPlanClient);
  feed.pilotPlanClient.reset();
  if (client) client->Stop();
  client.reset();
  std::lock_guard<std::mutex> lock(feed.pilotPlanMutex);
  feed.currentPilotPlan = PilotPlanSpace();
  feed.appliedPilotPlanChannel.clear();
}

void RefreshPilotPlanFeed() {
  const std::string channel = ReadPilotPlanChannel();
  PilotPlanFeedState& feed = PilotPlanFeed();
  {
    std::lock_guard<std::mutex> lock(feed.pilotPlanMutex);
    if (feed.appliedPilotPlanChannel == channel) return;
  }
  StopPilotPlanFeed();
  if (channel.empty()) return;

  const RedisServerSetting server = ReadRedisServerSetting();
  auto client = std::make_shared<BizClient>();
  client->onValue = ApplyPilotPlanDocument;
  feed.pilotPlanClient = client;
  client->Start(server.host, server.password, {channel}, server.port);
  std::lock_guard<std::mutex> lock(feed.pilotPlanMutex);
  feed.appliedPilotPlanChannel = channel;
}

}  // namespace Vantir
