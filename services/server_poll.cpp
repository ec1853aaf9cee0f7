// The server data poll, its senders and its reply handlers.
#include "services/server_poll.h"

#include <utility>

#include "foundation/clock.h"
#include "foundation/task_manager.h"
#include "foundation/text_convert.h"
#include "net/service_config.h"
#include "services/alert_rule.h"
#include "services/json_values.h"
#include "services/monitored_area.h"
#include "services/polled_tables.h"
#include "services/rule_tables.h"

namespace Vantir {

namespace {

// A function-local static, empty until SetServerDataCallback fills it, so NotifyServerData tests
// it before calling.
ServerDataCallbackFn& CallbackSlot() {
  static ServerDataCallbackFn callback;
  return callback;
}

// The Request functions ask this before posting, so that two reads of one kind do not run side by
// side and answer out of order.
bool IsPending(int32_t type) { return TaskManager::Instance().HasPending(type, false, 0); }

// Version 0 means that nothing is held yet and leaves the query out; version 42 gives
// "/rules/get?version=42".
std::string VersionedPath(const char* path, int32_t version) {
  std::string out = path;
  if (version != 0) out += "?version=" + std::to_string(version);
  return out;
}

// The lambdas capture the task that stores them as a plain pointer. They live no longer than the
// task, and an owning pointer here would form a cycle.
void PostRuleEngineRead(int32_t type, const std::string& path, void (*handler)(ServiceTask&, int32_t)) {
  auto* task = new RuleTask;
  task->typeId = type;
  AimAtRuleEngine(task->client, task->reply, HttpGet, path);
  task->run = [task] { task->client.Execute(); };
  task->finish = [task, handler](int32_t t) { handler(*task, t); };
  TaskManager::Instance().Post(task);
}

void PostFocusedShipRead(int32_t type, const std::string& path, void (*handler)(ServiceTask&, int32_t)) {
  const ServiceEndpoints& ends = GetServiceEndpoints();
  auto* task = new ExtaFocus;
  task->typeId = type;
  RawHttp& c = task->client;
  c.method = HttpGet;
  c.host = ends.focusedShipHost;
  c.port = uint16_t(ends.focusedShipPort);
  c.path = path;
  c.tls = true;
  c.headers["Host"] = HostHeaderValue(c.host, c.port, true);
  c.onBody = [task](HttpCli*, unsigned char* data, int length) { AppendReplyChunk(task->reply, data, length); };
  // Nothing is done on failure, because the finish step still runs the handler and ReplyCounts
  // turns down a reply that is not complete.
  c.onFailure = [](HttpCli*) {};
  c.maxBodySize = kServerDataReplyLimit;
  task->run = [task] { task->client.Execute(); };
  task->finish = [task, handler](int32_t t) { handler(*task, t); };
  TaskManager::Instance().Post(task);
}

// The accepted reply parsed as JSON; false for a reply that does not count or does not parse.
bool AcceptedJson(const ServiceTask& task, Json* out) {
  if (!ReplyCounts(task)) return false;
  *out = Json::parse(task.reply, nullptr, false);
  // Parsing without exceptions marks malformed text as discarded instead of throwing. A
  // well-formed document of the wrong shape passes here and is left to the parser of its kind.
  return !out->is_discarded();
}

using EditHandler = std::function<void(ServiceTask&, int32_t)>;

// Posts a filled edit task, or deletes it when its builder refused.
bool PostEdit(RuleTask* task, bool built, EditHandler handler) {
  // A refused edit never reaches the handler or the callback, so the false returned here is the
  // caller's only notice. It is not counted as in flight either.
  if (!built) {
    delete task;
    return false;
  }
  task->run = [task] { task->client.Execute(); };
  task->finish = [task, handler = std::move(handler)](int32_t t) { handler(*task, t); };
  TaskManager::Instance().Post(task);
  // FinishEdit takes this count down once per answered edit. The two must stay in balance: with a
  // count left above zero, ReadChangedTables would stop reading.
  ++ServerDataPoll::Instance().editsInFlight;
  return true;
}

// Callers name Arg explicitly, since it cannot be deduced for the shared pointers: the builder's
// signature gives a const reference, the argument itself a plain value.
template <class Arg>
bool SendEdit(int32_t type, bool (*build)(RawHttp&, std::string&, bool&, Arg), Arg arg, EditHandler handler) {
  auto* task = new RuleTask;
  task->typeId = type;
  const bool built = build(task->client, task->reply, task->result, arg);
  return PostEdit(task, built, std::move(handler));
}

// An edit's reply: whether it counts and says {"result": true}.
bool EditSucceeded(const ServiceTask& task) {
  Json doc;
  if (!AcceptedJson(task, &doc)) return false;
  const Json* r = FindMember(doc, "result");
  // A missing member, 1 or "true" all count as failure. The type is tested first because
  // get<bool>() throws on a value that is not a boolean.
  return r && r->is_boolean() && r->get<bool>();
}

// The kinds an edit that succeeded has changed on the service.
void NoteChangedBy(int32_t typeId) {
  // Only flags are set here; ReadChangedTables does the reading. Several edits in a row therefore
  // end in one read per kind instead of one per edit.
  ServerDataPoll& poll = ServerDataPoll::Instance();
  switch (typeId) {
    case kAddFeatureRequest:
      poll.featuresStale = true;
      break;
    case kUpdateFeatureRequest:  // a moved area matches other ships
      poll.featuresStale = poll.matchesStale = true;
      break;
    case kDeleteFeatureRequest:  // the service may drop the rules bound to it
      poll.featuresStale = poll.rulesStale = poll.matchesStale = true;
      break;
    default:  // a rule added, deleted or updated
      poll.rulesStale = poll.matchesStale = true;
      break;
  }
}

// The end of an edit: the tables it deleted from forgotten at once (`deletedId` is the area or rule
// it deleted, 0 for other edits), the reads it calls for, and the outcome told.
void FinishEdit(ServiceTask& task, int32_t typeId, int32_t deletedId) {
  // First, so that a reply that cannot be read still ends the edit.
  --ServerDataPoll::Instance().editsInFlight;
  task.result = EditSucceeded(task);
  if (task.result) {
    NoteChangedBy(typeId);
    if (deletedId != 0 && typeId == kDeleteRuleRequest) ForgetDeletedRule(deletedId);
    if (deletedId != 0 && typeId == kDeleteFeatureRequest) ForgetDeletedArea(deletedId);
  }
  // This runs after a failed edit too: it may be the last one in flight, with flags from earlier
  // successful edits still waiting.
  ReadChangedTables();
  // The callback comes last, so it already finds the deleted rule or area's matches gone from the
  // tables.
  NotifyServerData(typeId, task.result);
}

void ApplyRulesDocument(const RuleDocument& doc) {
  auto& rules = RulesById();
  ServerDataPoll::Instance().rulesVersion = doc.version;
  // A full list replaces everything held, so rules missing from it disappear. Rules without
  // clauses are not stored.
  if (doc.all) {
    rules.clear();
    for (const auto& rule : doc.rules)
      if (rule && !rule->clauses.empty()) rules[rule->id] = rule;
    return;
  }
  for (const auto& rule : doc.rules) {
    if (!rule) continue;
    // In a list of changes, a rule without clauses means removal. Holding 3 and 5, a reply with an
    // empty 5 and a filled 8 leaves 3 and 8.
    if (rule->clauses.empty()) {
      rules.erase(rule->id);
    } else {
      rules[rule->id] = rule;
    }
  }
}

// Start and end (exclusive) of the local hour that holds `now`.
void LocalHourOf(int64_t now, int64_t* start, int64_t* end) {
  // Local minutes are used instead of now % 3600, because some time zones are offset by half an
  // hour. At 14:25:30 local time, 1530 seconds are taken off and the window runs from 14:00 to
  // 15:00. If the conversion fails, the window simply starts at now.
  DateParts parts;
  if (!Time::FromSeconds(now).ToLocal(parts)) {
    *start = now;
    *end = now + kCurrentsInterval;
    return;
  }
  *start = now - parts.tm_min * 60 - parts.tm_sec;
  *end = *start + 3600;
}

}  // namespace

ServerDataPoll& ServerDataPoll::Instance() {
  static ServerDataPoll poll;
  return poll;
}

void ServerDataPoll::SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

// A clock given to SetClock replaces the system time for every poll decision; an empty function
// brings the system time back.
int64_t ServerDataPoll::Now() const { return clock_ ? clock_() : NowSeconds(); }

void ServerDataPoll::Reset() {
  // With all times at zero the next poll finds every interval exceeded and reads everything again;
  // rule version 0 makes it ask for rules without a version. The count of edits in flight is left
  // alone, as their replies will still lower it.
  featuresTime = rulesTime = ruleMatchesTime = shipGroupsTime = currentsTime = 0;
  rulesVersion = 0;
  currentsHourStart = currentsHourEnd = 0;
  featuresStale = rulesStale = matchesStale = false;
}

void SetServerDataCallback(ServerDataCallbackFn callback) { CallbackSlot() = std::move(callback); }

void NotifyServerData(int32_t code, bool ok) {
  if (CallbackSlot()) CallbackSlot()(code, ok);
}

// Rules are shared with the area index, so erasing one here does not destroy it while the index
// still lists it.
std::map<int32_t, std::shared_ptr<Rule>>& RulesById() {
  static std::map<int32_t, std::shared_ptr<Rule>> rules;
  return rules;
}

void PollServerData() {
  ServerDataPoll& poll = ServerDataPoll::Instance();
  // Stale kinds go first. Requesting one also stamps its time, so the interval checks below do not
  // ask for it again.
  ReadChangedTables();
  const int64_t now = poll.Now();
  if (now - poll.featuresTime > kFeaturesInterval) RequestFeatures();
  if (now - poll.rulesTime > kRulesInterval) RequestRules();
  if (now - poll.ruleMatchesTime > kRuleMatchesInterval) RequestRuleMatches();
  if (now - poll.shipGroupsTime > kShipGroupsInterval) RequestShipGroups();
  // The grid is of one local hour: it is asked again when the clock leaves the hour last asked for
  // (whenever the reply came), and at the latest after an hour.
  if (poll.currentsTime == 0 || now - poll.currentsTime >= kCurrentsInterval || now < poll.currentsHourStart ||
      now >= poll.currentsHourEnd)
    RequestCurrents(now);
}

void ReadChangedTables() {
  ServerDataPoll& poll = ServerDataPoll::Instance();
  // A save can be several edits, such as deletes followed by an update. Reading between them would
  // bring in a half-saved state, so the last reply triggers the reads.
  if (poll.editsInFlight > 0) return;
  // A read already pending may have left before the edit, so it does not satisfy the flag. The
  // flag stays up and a later call sends a new read.
  if (poll.featuresStale && !IsPending(kFeaturesRequest)) RequestFeatures();
  if (poll.rulesStale && !IsPending(kRulesRequest)) RequestRules();
  if (poll.matchesStale && !IsPending(kRuleMatchesRequest)) RequestRuleMatches();
}

// Each read posted sees every edit answered so far.
void RequestFeatures() {
  if (IsPending(kFeaturesRequest)) return;
  PostRuleEngineRead(kFeaturesRequest, VersionedPath("/features/get", AreaTables::Instance().version),
                     OnFeaturesReply);
  ServerDataPoll& poll = ServerDataPoll::Instance();
  // The time is stamped on sending and again on the reply, so the interval runs from the later of
  // the two. The flag is lowered only here, after the early return, so a skipped request does not
  // lose it.
  poll.featuresTime = poll.Now();
  poll.featuresStale = false;
}

void RequestRules() {
  if (IsPending(kRulesRequest)) return;
  ServerDataPoll& poll = ServerDataPoll::Instance();
  // The version sent is the one from the last applied reply; ApplyRulesDocument accepts either a
  // full list or changes in return.
  PostRuleEngineRead(kRulesRequest, VersionedPath("/rules/get", poll.rulesVersion), OnRulesReply);
  poll.rulesTime = poll.Now();
  poll.rulesStale = false;
}

void RequestRuleMatches() {
  if (IsPending(kRuleMatchesRequest)) return;
  // Matches carry no version, unlike areas and rules.
  PostRuleEngineRead(kRuleMatchesRequest, "/ships/get", OnRuleMatchesReply);
  ServerDataPoll& poll = ServerDataPoll::Instance();
  poll.ruleMatchesTime = poll.Now();
  poll.matchesStale = false;
}

void RequestShipGroups() {
  if (IsPending(kShipGroupsRequest)) return;
  std::string path = GetServiceEndpoints().focusedShipPath;
  // An HTTP request line needs a path, so an unset one becomes the root.
  if (path.empty()) path = "/";
  PostFocusedShipRead(kShipGroupsRequest, path, OnShipGroupsReply);
  ServerDataPoll::Instance().shipGroupsTime = ServerDataPoll::Instance().Now();
}

std::string CurrentsHourText(int64_t now) {
  std::string text;
  // The minutes are a literal 00, so 14:25 and 14:50 give the same text and name the same hourly
  // grid.
  Time::FromSeconds(now).Format(text, "%Y-%m-%d %H:00", true);
  return text;
}

std::string CurrentsPath(int64_t now) {
  // The hour text contains a space and a colon, which have to be encoded inside a query.
  return "/shiptiles/api/searchchaoliu?st=" + UrlEncode(CurrentsHourText(now));
}

void RequestCurrents(int64_t now) {
  if (IsPending(kCurrentsRequest)) return;
  PostFocusedShipRead(kCurrentsRequest, CurrentsPath(now), OnCurrentsReply);
  ServerDataPoll& poll = ServerDataPoll::Instance();
  // The window comes from the same `now` that named the hour in the path, so both describe one
  // hour even if the clock has moved on since.
  LocalHourOf(now, &poll.currentsHourStart, &poll.currentsHourEnd);
  poll.currentsTime = poll.Now();
}

// True means only that the request was posted. The service's verdict arrives later through
// NotifyServerData under this request's code.
bool AddFeatureOnServer(const std::shared_ptr<Feature>& feature) {
  return SendEdit<const std::shared_ptr<Feature>&>(kAddFeatureRequest, BuildFeatureAddRequest, feature,
                                                   OnFeatureEditReply);
}

bool DeleteFeatureRequest(int32_t id) {
  return SendEdit<int32_t>(kDeleteFeatureRequest, BuildFeatureDeleteRequest, id,
                           [id](ServiceTask& task, int32_t typeId) { FinishEdit(task, typeId, id); });
}

bool UpdateFeatureRequest(const std::shared_ptr<Feature>& feature) {
  return SendEdit<const std::shared_ptr<Feature>&>(kUpdateFeatureRequest, BuildFeatureUpdateRequest, feature,
                                                   OnFeatureEditReply);
}

bool AddRuleOnServer(const std::shared_ptr<Rule>& rule) {
  return SendEdit<const std::shared_ptr<Rule>&>(kAddRuleRequest, BuildRuleAddRequest, rule, OnRuleEditReply);
}

bool DeleteRuleRequest(int32_t id) {
  // Each delete carries its own id, so several posted in a row, as SaveAreaRule does, can be
  // answered in any order.
  return SendEdit<int32_t>(kDeleteRuleRequest, BuildRuleDeleteRequest, id,
                           [id](ServiceTask& task, int32_t typeId) { FinishEdit(task, typeId, id); });
}

bool UpdateRuleRequest(const std::shared_ptr<Rule>& rule) {
  // The updated rule is not put into RulesById here; it arrives with the rules read that a
  // successful reply calls for.
  return SendEdit<const std::shared_ptr<Rule>&>(kUpdateRuleRequest, BuildRuleUpdateRequest, rule, OnRuleEditReply);
}

bool ReplyCounts(const ServiceTask& task) {
  // A body cut short is turned down: 900 bytes received of 1000 announced do not count. The sign
  // is tested before the cast, where -1 would become a huge size.
  return task.client.IsComplete() && task.client.Status() == 200 && task.client.ContentLength() >= 0 &&
         task.reply.size() == size_t(task.client.ContentLength());
}

void OnFeaturesReply(ServiceTask& task, int32_t) {
  Json doc;
  if (AcceptedJson(task, &doc)) {
    FeatureDocument features;
    // The tables are touched only after the whole document has parsed, so a bad reply leaves the
    // current areas in place.
    if (features.Parse(doc)) {
      features.Apply();
      task.result = true;
    }
  }
  // Failures stamp the time too, so a failing service is asked again after the usual interval and
  // not on every poll.
  ServerDataPoll::Instance().featuresTime = ServerDataPoll::Instance().Now();
  NotifyServerData(kFeaturesRequest, task.result);
}

void OnRulesReply(ServiceTask& task, int32_t) {
  Json doc;
  if (AcceptedJson(task, &doc)) {
    RuleDocument rules;
    if (rules.Parse(doc)) {
      ApplyRulesDocument(rules);
      task.result = true;
      // The index and colours are rebuilt before the callback is told, so that it sees them in
      // step with the new rules.
      UpdateRuleTables(kRulesRequest);
    }
  }
  ServerDataPoll::Instance().rulesTime = ServerDataPoll::Instance().Now();
  NotifyServerData(kRulesRequest, task.result);
}

void OnRuleMatchesReply(ServiceTask& task, int32_t) {
  Json doc;
  if (AcceptedJson(task, &doc)) {
    ParseRuleMatches(doc);
    // ParseRuleMatches reports no outcome here, so every reply that is valid JSON counts as a
    // success.
    task.result = true;
    UpdateRuleTables(kRuleMatchesRequest);
  }
  ServerDataPoll::Instance().ruleMatchesTime = ServerDataPoll::Instance().Now();
  NotifyServerData(kRuleMatchesRequest, task.result);
}

void OnShipGroupsReply(ServiceTask& task, int32_t) {
  Json doc;
  if (AcceptedJson(task, &doc)) {
    ParseShipGroups(doc);
    task.result = true;
    UpdateRuleTables(kShipGroupsRequest);
  }
  ServerDataPoll::Instance().shipGroupsTime = ServerDataPoll::Instance().Now();
  NotifyServerData(kShipGroupsRequest, task.result);
}

void OnCurrentsReply(ServiceTask& task, int32_t) {
  Json doc;
  if (AcceptedJson(task, &doc)) {
    ParseTidalCurrents(doc);
    // No colour table depends on the currents, so UpdateRuleTables is not called.
    task.result = true;
  }
  ServerDataPoll::Instance().currentsTime = ServerDataPoll::Instance().Now();
  NotifyServerData(kCurrentsRequest, task.result);
}

// Adding and updating delete nothing, and the zero makes FinishEdit skip the forgetting step.
void OnFeatureEditReply(ServiceTask& task, int32_t typeId) { FinishEdit(task, typeId, 0); }

void OnRuleEditReply(ServiceTask& task, int32_t typeId) { FinishEdit(task, typeId, 0); }

}  // namespace Vantir
