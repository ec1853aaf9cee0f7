// The demo pilot-plan server (see demo_pilot_plans.h).
#include "tools/demoservices/demo_pilot_plans.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <nlohmann/json.hpp>

#include "net/resp.h"
#include "tools/demoservices/demo_replies.h"

namespace Vantir::Demo {

using nlohmann::json;

namespace {

// Turns the simulated ships into one plan document and serves it over the Redis protocol.
// PilotPlanDocument picks ships by behaviour and returns JSON text, which the DemoPilotPlans
// constructor keeps. The constructor gives the stream server a factory, whose handler feeds
// received bytes to a RESP parser and passes complete commands to Answer. Answer appends its
// replies to the output buffer, and a session must pass AUTH before its other commands are served.
RedisValue Bulk(const std::string& text) { return RedisValue(text, RedisValue::KindBulk); }
RedisValue Simple(const std::string& text) { return RedisValue(text, RedisValue::KindSimple); }
RedisValue Error(const std::string& text) { return RedisValue(text, RedisValue::KindError); }

// Stored sizes are scaled down here: a length of 1850 is sent as 185.0, a draught of 9500 as 9.5.
// The country follows from the first three digits of a nine-digit MMSI: 413000000 / 1000000 = 413,
// within 412 to 414.
json Item(const DemoShip& ship, int64_t planTime, const char* dynamic, const char* from, const char* to,
          std::vector<std::string> pilots, const char* remarks) {
  return json{{"mmsi", ship.mmsi},
              {"nameEN", ship.name},
              {"nameZH", ship.chineseName},
              {"callSign", ship.callSign},
              {"imo", ship.imo},
              {"country", ship.mmsi / 1000000 >= 412 && ship.mmsi / 1000000 <= 414 ? "中国" : "外国"},
              {"length", ship.length / 10.0},
              {"width", ship.width / 10.0},
              {"draft", ship.draught / 1000.0},
              {"planTime", planTime},
              {"dynamic", dynamic},
              {"startPos", from},
              {"endPos", to},
              {"pilots", std::move(pilots)},
              {"remarks", remarks}};
}

}  // namespace

// With now = 3700, 3700 / 1800 gives 2, so the first plan is at 3 * 1800 = 5400; a time exactly on
// a half hour moves to the next one. The three counters cap the plan at 3 + 2 + 3 = 8 items.
std::string PilotPlanDocument(const DemoTraffic& traffic, int64_t now) {
  // Plans start on the next half hour and follow each other every forty minutes.
  const int64_t first = (now / 1800 + 1) * 1800;
  static const char* const kPilots[] = {"王海", "李强", "陈涛", "张明", "刘洋", "周斌"};
  json items = json::array();
  int anchored = 0, moored = 0, inbound = 0;
  for (const DemoShip& ship : traffic.Ships()) {
    // Advances only when an item is added, so ships passed over leave no gap in the times or the
    // pilot rota.
    const int n = int(items.size());
    const int64_t when = first + n * 2400;
    std::vector<std::string> pilots{kPilots[n % 6]};
    // Three places on in a list of six is never the same pilot: item 4 takes indices 4 and 1.
    if (ship.length >= 2000) pilots.push_back(kPilots[(n + 3) % 6]);
    if (ship.behaviour == Behaviour::kAnchored && anchored < 3) {
      items.push_back(Item(ship, when, "进港", "一号锚地", "2号泊位", pilots, "候潮进港"));
      ++anchored;
    } else if (ship.behaviour == Behaviour::kMoored && moored < 2) {
      items.push_back(Item(ship, when, "出港", "1号泊位", "进港航道", pilots, ""));
      ++moored;
    } else if (ship.behaviour == Behaviour::kRoute && ship.route == 0 && ship.shipType != 50 && ship.shipType != 52 &&
               inbound < 3) {
      items.push_back(Item(ship, when, "移泊", "进港航道", "3号泊位", pilots, "拖轮两艘"));
      ++inbound;
    }
  }
  return json{{"formatVersion", "1.1"},
              {"spaceName", "演示港引航计划"},
              {"lastTime", now},
              {"defaultColor", {255, 120, 0, 255}},
              {"items", std::move(items)}}
      .dump();
}

// Each call of the factory makes its own session and parser, which the returned handler keeps
// alive. The handler also holds `this`, so the object must stay in place while the server runs.
DemoPilotPlans::DemoPilotPlans(std::string document)
    : document_(std::move(document)), server_([this] {
        auto session = std::make_shared<Session>();
        auto parser = std::make_shared<RespParser>();
        return [this, session, parser](std::vector<uint8_t>& received, std::vector<uint8_t>& replies) {
          size_t at = 0;
          // One read may carry several commands; they are answered in order until the parser needs
          // more bytes.
          while (at < received.size()) {
            const auto [used, result] = parser->Feed(received.data() + at, received.size() - at);
            at += used;
            if (result == RespResult::ProtocolError) return false;
            if (result == RespResult::NeedMore) break;
            const RedisValue command = parser->Value();
            parser->Reset();
            if (!Answer(*session, command, replies)) return false;
          }
          received.clear();  // every byte went to the parser, a partial command included
          return true;
        };
      }) {}

bool DemoPilotPlans::Answer(Session& session, const RedisValue& command, std::vector<uint8_t>& out) {
  if (!command.IsArray() || command.Items().empty() ||
      !std::all_of(command.Items().begin(), command.Items().end(), [](const RedisValue& v) { return v.IsString(); })) {
    EncodeResp(Error("ERR Protocol error: expected an array of bulk strings"), out);
    return false;
  }
  const RedisValue::Array& words = command.Items();
  const std::string name = UpperAscii(words[0].Str());
  if (name == "AUTH") {
    // A failed AUTH also clears an earlier successful one.
    session.authenticated = words.size() == 2 && words[1].Str() == kPilotPlanPassword;
    EncodeResp(session.authenticated ? Simple("OK") : Error("WRONGPASS invalid password"), out);
    return true;
  }
  if (!session.authenticated) {
    EncodeResp(Error("NOAUTH Authentication required."), out);
    return true;
  }
  if (name == "PING") {
    EncodeResp(Simple("PONG"), out);
  } else if (name == "SELECT") {
    EncodeResp(Simple("OK"), out);
  } else if ((name == "SUBSCRIBE" || name == "PSUBSCRIBE") && words.size() > 1) {
    const std::string kind = name == "SUBSCRIBE" ? "subscribe" : "psubscribe";
    for (size_t i = 1; i < words.size(); ++i) {
      RedisValue confirmation{RedisValue::Array{}};
      confirmation.PushBack(Bulk(kind));
      confirmation.PushBack(Bulk(words[i].Str()));
      // Channels and patterns share one running count, with one confirmation per word: SUBSCRIBE a
      // b, then PSUBSCRIBE c, report 1, 2 and 3.
      confirmation.PushBack(RedisValue(++session.subscriptions));
      EncodeResp(confirmation, out);
    }
  } else if (name == "GET" && words.size() == 2) {
    EncodeResp(words[1].Str() == kPilotPlanChannel ? Bulk(document_) : RedisValue(), out);
  } else {
    EncodeResp(Error("ERR unknown command '" + words[0].Str() + "'"), out);
  }
  return true;
}

}  // namespace Vantir::Demo
