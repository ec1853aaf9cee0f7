// The server data poll: on every root tick it asks the rule-engine service for monitored areas,
// alert rules and rule matches and the focused-ship service for ship groups and tidal currents, each
// kind when its interval has passed since its last request or reply and none of its tasks is pending.
// Also the edit senders of areas and rules, the reply handlers that accept a reply and hand its
// document on, RulesById and the ServerDataCallback through which each outcome is reported.
//
// Threads: everything here belongs to the user-interface thread; only the HTTP exchange of a task
// runs on a worker.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "services/service_task.h"

namespace Vantir {

struct Feature;
struct Rule;

// Poll intervals: a kind is asked again once more than this many seconds have passed.
inline constexpr int64_t kFeaturesInterval = 5;
inline constexpr int64_t kRulesInterval = 8;
inline constexpr int64_t kRuleMatchesInterval = 10;
inline constexpr int64_t kShipGroupsInterval = 30;
inline constexpr int64_t kCurrentsInterval = 3600;

// The poll's state; the program uses Instance(), tests may reset it and set its clock.
class ServerDataPoll {
 public:
  static ServerDataPoll& Instance();

  // Unix seconds; NowSeconds unless a test sets another clock (an empty function restores it).
  void SetClock(std::function<int64_t()> clock);
  int64_t Now() const;
  // Forgets every poll time, the rules version and the requested hour (not the tables).
  void Reset();

  int64_t featuresTime = 0;
  int64_t rulesTime = 0;
  int64_t ruleMatchesTime = 0;
  int64_t shipGroupsTime = 0;
  int64_t currentsTime = 0;
  int32_t rulesVersion = 0;
  // The local hour of the last currents request, as [start, end) in Unix seconds: the grid is asked
  // again as soon as the local clock leaves it.
  int64_t currentsHourStart = 0;
  int64_t currentsHourEnd = 0;
  // Edits of areas and rules sent and not answered yet, and the kinds that answered edits changed:
  // a changed kind is read as soon as no edit is on its way (one save sends its deletes and its
  // update together, and the tables then show the save whole) and no read of it is (that read may
  // have left before the edit landed).
  int32_t editsInFlight = 0;
  bool featuresStale = false;
  bool rulesStale = false;
  bool matchesStale = false;

 private:
  std::function<int64_t()> clock_;
};

using ServerDataCallbackFn = std::function<void(int32_t code, bool ok)>;
void SetServerDataCallback(ServerDataCallbackFn callback);
void NotifyServerData(int32_t code, bool ok);

std::map<int32_t, std::shared_ptr<Rule>>& RulesById();

void PollServerData();
// Reads the kinds that answered edits changed, when no edit and no read of the kind is on its way.
void ReadChangedTables();
void RequestFeatures();
void RequestRules();
void RequestRuleMatches();
void RequestShipGroups();
void RequestCurrents(int64_t now);

// The local hour of `now` as sent to the tidal-current service ("%Y-%m-%d %H:00"), and the path.
std::string CurrentsHourText(int64_t now);
std::string CurrentsPath(int64_t now);

bool AddFeatureOnServer(const std::shared_ptr<Feature>& feature);
bool DeleteFeatureRequest(int32_t id);
bool UpdateFeatureRequest(const std::shared_ptr<Feature>& feature);
bool AddRuleOnServer(const std::shared_ptr<Rule>& rule);
bool DeleteRuleRequest(int32_t id);
bool UpdateRuleRequest(const std::shared_ptr<Rule>& rule);

// True when the reply of `task` counts: status 200, a Content-Length, and exactly that many bytes.
bool ReplyCounts(const ServiceTask& task);

void OnFeaturesReply(ServiceTask& task, int32_t typeId);
void OnRulesReply(ServiceTask& task, int32_t typeId);
void OnRuleMatchesReply(ServiceTask& task, int32_t typeId);
void OnShipGroupsReply(ServiceTask& task, int32_t typeId);
void OnCurrentsReply(ServiceTask& task, int32_t typeId);
void OnFeatureEditReply(ServiceTask& task, int32_t typeId);
void OnRuleEditReply(ServiceTask& task, int32_t typeId);

}  // namespace Vantir
