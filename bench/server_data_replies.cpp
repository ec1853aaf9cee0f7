// The rule-engine and focused-ship replies at the longest body they take: parsing the JSON and
// reading it into the program's tables, as the user-interface thread does when a reply comes in.
// Also a change list of monitored areas that all fall into one group, applied to the area tables.
#include <benchmark/benchmark.h>

#include <string>

#include "services/json_values.h"
#include "services/monitored_area.h"
#include "services/polled_tables.h"
#include "services/service_task.h"

namespace {

using namespace Vantir;

// The ships each rule matches: rules of 1,000 ships each, as many as the longest body holds.
std::string MatchesAtTheLimit() {
  std::string text = "[";
  for (int rule = 1; text.size() + 30000 < kServerDataReplyLimit; ++rule) {
    if (rule > 1) text += ",";
    text += "{\"id\":" + std::to_string(rule) + ",\"ships\":[";
    for (int i = 0; i < 1000; ++i) text += (i ? "," : "") + std::string("{\"mmsi\":") + std::to_string(412000000 + i) + "}";
    text += "]}";
  }
  return text + "]";
}

void BM_RuleMatchesAtTheLimit(benchmark::State& state) {
  static const std::string body = MatchesAtTheLimit();
  for (auto _ : state) {
    const Json doc = Json::parse(body, nullptr, false);
    if (doc.is_discarded()) state.SkipWithError("the reply did not parse");
    ParseRuleMatches(doc);
  }
  state.counters["body_MB"] = double(body.size()) / 1e6;
  state.SetBytesProcessed(state.iterations() * int64_t(body.size()));
}
BENCHMARK(BM_RuleMatchesAtTheLimit)->Unit(benchmark::kMillisecond);

// A change list of `areas` point areas of one group, in falling id order.
std::string ChangeList(int areas) {
  std::string text = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (int i = 0; i < areas; ++i) {
    if (i) text += ",";
    text += "{\"type\":\"Feature\",\"properties\":{\"VANTIR_ID\":" + std::to_string(areas - i) +
            ",\"VANTIR_GUP\":\"G\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[121.5,31.25]}}";
  }
  return text + "]}";
}

void BM_AreaChangeListApplied(benchmark::State& state) {
  const int areas = int(state.range(0));
  FeatureDocument doc;
  if (!doc.Parse(Json::parse(ChangeList(areas)))) state.SkipWithError("the document did not parse");
  for (auto _ : state) {
    AreaTables::Instance().Clear();
    doc.Apply();
  }
  AreaTables::Instance().Clear();
  state.SetItemsProcessed(state.iterations() * areas);
}
BENCHMARK(BM_AreaChangeListApplied)->Arg(8000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
