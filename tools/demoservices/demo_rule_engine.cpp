// The demo rule-engine service (see demo_rule_engine.h).
#include "tools/demoservices/demo_rule_engine.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>

#include "tools/demoservices/demo_history.h"
#include "tools/demoservices/demo_replies.h"

namespace Vantir::Demo {

using nlohmann::json;

namespace {

// Keeps areas and rules as JSON in memory, lets HTTP requests edit them, and works out which
// simulated ships meet each rule. The constructor fills in three areas and three rules. Answer
// routes the requests: GET returns the features, the rules or the matches, and POST parses the
// body and runs one edit method. One mutex guards the lists and their version counters; the
// document methods and Matches take it themselves, while the edit methods and FindFeature rely on
// the caller holding it.
std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// A closed ring of local-plane points as GeoJSON positions.
json Ring(const DemoTraffic& traffic, const std::vector<std::pair<double, double>>& points) {
  // Needs at least one point, since the first position is read back at the end.
  json ring = json::array();
  for (const auto& [x, y] : points) {
    double lon = 0, lat = 0;
    traffic.PlaneToDegrees(x, y, &lon, &lat);
    ring.push_back(json::array({std::round(lon * 1e6) / 1e6, std::round(lat * 1e6) / 1e6}));
  }
  // GeoJSON wants a ring's last position to equal its first, so callers pass the points without
  // repeating the start.
  ring.push_back(ring.front());
  return ring;
}

// Gives `sides` corners at equal angles, starting due east of the centre; the start is not
// repeated, because Ring closes the shape.
std::vector<std::pair<double, double>> Circle(double cx, double cy, double r, int sides) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < sides; ++i) {
    const double t = 2 * std::numbers::pi * i / sides;
    points.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  return points;
}

// The ring is wrapped in one more array because a GeoJSON polygon is a list of rings, here the
// outer one alone.
json Area(int32_t id, const char* name, const char* group, json ring) {
  return json{{"type", "Feature"},
              {"properties", {{"VANTIR_ID", id}, {"VANTIR_NAM", name}, {"VANTIR_GUP", group},
                              {"VANTIR_LAST", LocalTimeText()}}},
              {"geometry", {{"type", "Polygon"}, {"coordinates", json::array({std::move(ring)})}}}};
}

json Clause(const char* op, const char* field, double value) {
  return json{{"op", op}, {"field", field}, {"value", value}};
}

json InArea(int32_t id) { return json{{"op", "in"}, {"id", id}}; }

// A non-negative integer member of an object, or -1.
int64_t IdMember(const json& object, const char* key) {
  if (!object.is_object()) return -1;
  const auto v = object.find(key);
  if (v == object.end() || !v->is_number_integer()) return -1;
  // The parser stores non-negative numbers as unsigned, so these are compared before the cast: a
  // value above INT64_MAX would otherwise turn negative. Ids set by the constructor are signed and
  // take the lines below.
  if (v->is_number_unsigned()) return v->get<uint64_t>() > INT32_MAX ? -1 : int64_t(v->get<uint64_t>());
  const int64_t id = v->get<int64_t>();
  return id < 0 || id > INT32_MAX ? -1 : id;
}

int64_t FeatureId(const json& feature) {
  const auto p = feature.find("properties");
  return p == feature.end() ? -1 : IdMember(*p, "VANTIR_ID");
}

// Properties may be missing, as AddFeatures then creates them, but if present they must be an
// object, or writing the id into them would throw.
bool UsableFeature(const json& f) {
  if (!f.is_object()) return false;
  const auto g = f.find("geometry");
  const auto p = f.find("properties");
  return g != f.end() && g->is_object() && g->contains("type") && (p == f.end() || p->is_object());
}

// The polygons of a feature's geometry as longitude, latitude pairs (outer rings only).
std::vector<std::vector<double>> Polygons(const json& feature) {
  std::vector<std::vector<double>> out;
  const auto g = feature.find("geometry");
  if (g == feature.end() || !g->is_object()) return out;
  const auto type = g->find("type");
  const auto coordinates = g->find("coordinates");
  if (type == g->end() || !type->is_string() || coordinates == g->end() || !coordinates->is_array()) return out;
  // Flattens the outer ring to lon, lat, lon, lat and so on. One malformed position drops the
  // whole ring, so no partly read shape reaches the point test.
  const auto addRing = [&out](const json& polygon) {
    if (!polygon.is_array() || polygon.empty() || !polygon[0].is_array()) return;
    std::vector<double> ring;
    for (const json& position : polygon[0]) {
      if (!position.is_array() || position.size() < 2 || !position[0].is_number() || !position[1].is_number()) return;
      ring.push_back(position[0].get<double>());
      ring.push_back(position[1].get<double>());
    }
    out.push_back(std::move(ring));
  };
  if (*type == "Polygon") addRing(*coordinates);
  if (*type == "MultiPolygon")
    for (const json& polygon : *coordinates) addRing(polygon);
  return out;
}

// A comparison clause of a rule against one ship; clauses on the report's date and time hold always
// (the simulated reports are current).
bool ClauseHolds(const json& clause, const DemoShip& ship) {
  // A clause lacking its operator, its field or a numeric value does not hold, and neither does
  // one with an unknown field or operator. This check comes before the date and time fields, so
  // those clauses need all three parts too.
  const auto op = clause.find("op");
  const auto field = clause.find("field");
  const auto value = clause.find("value");
  if (op == clause.end() || !op->is_string() || field == clause.end() || !field->is_string() || value == clause.end() ||
      !value->is_number())
    return false;
  double actual = 0;
  if (*field == "ais.length") actual = ship.length;
  else if (*field == "ais.sog") actual = DemoTraffic::SpeedMmPerSecond(ship);
  else if (*field == "ais.type") actual = ship.shipType;
  else if (*field == "ais.date" || *field == "ais.time") return true;
  else return false;
  const double v = value->get<double>();
  if (*op == "=") return actual == v;
  if (*op == "!=") return actual != v;
  if (*op == ">") return actual > v;
  if (*op == "<") return actual < v;
  if (*op == ">=") return actual >= v;
  if (*op == "<=") return actual <= v;
  return false;
}

// The single id of a delete request: [id].
int64_t DeleteId(const json& body) {
  // Wrapping the element in an object reuses the range check of IdMember: [7] gives 7, while 7,
  // [7, 8] and ["7"] give -1.
  if (!body.is_array() || body.size() != 1 || !body[0].is_number_integer()) return -1;
  const json wrapper = {{"id", body[0]}};
  return IdMember(wrapper, "id");
}

}  // namespace

DemoRuleEngine::DemoRuleEngine(const DemoTraffic& traffic) {
  // The fairway runs east from the harbour entrance along y = 0; the anchorage is a circle of 700 m
  // about (3500, -2600); the fishing grounds lie about (-10000, -10000).
  features_.push_back(Area(1, "进港航道", "航道", Ring(traffic, {{1300, -400}, {15500, -400}, {15500, 400}, {1300, 400}})));
  // A 24-sided figure of radius 750 comes closest to its centre at the middle of a side, 750 *
  // cos(7.5°), about 743.6, so it still covers the whole circle of 700 m.
  features_.push_back(Area(2, "一号锚地", "锚地", Ring(traffic, Circle(3500, -2600, 750, 24))));
  features_.push_back(Area(3, "西南渔场", "作业区",
                           Ring(traffic, {{-15000, -14000}, {-6000, -15000}, {-4500, -6000}, {-9000, -4500}, {-15500, -7000}})));
  nextFeatureId_ = 4;
  // Speeds are compared in millimetres per second: 10 * 1852 / 3.6 = 5144.4, rounded to 5144.
  const double tenKnots = std::round(10 * 1852 / 3.6);
  rules_.push_back(json{{"id", 1}, {"name", "航道限速"}, {"color", {230, 40, 40, 255}}, {"priority", 1},
                        {"clauses", json::array({InArea(1), Clause(">", "ais.sog", tenKnots)})}});
  rules_.push_back(json{{"id", 2}, {"name", "锚地大船"}, {"color", {255, 140, 0, 255}}, {"priority", 1},
                        {"clauses", json::array({InArea(2), Clause(">=", "ais.length", 1500)})}});
  rules_.push_back(json{{"id", 3}, {"name", "渔场非渔船"}, {"color", {250, 220, 0, 255}}, {"priority", 2},
                        {"clauses", json::array({InArea(3), Clause("!=", "ais.type", 30)})}});
  // The counters start after the built-in ids and only go up, so the id of a deleted area or rule
  // is not given out again.
  nextRuleId_ = 4;
}

json DemoRuleEngine::FeaturesDocument() {
  std::lock_guard<std::mutex> lock(mutex_);
  return json{{"type", "FeatureCollection"}, {"version", featuresVersion_}, {"all", true}, {"features", features_}};
}

json DemoRuleEngine::RulesDocument() {
  std::lock_guard<std::mutex> lock(mutex_);
  return json{{"version", rulesVersion_}, {"all", true}, {"rules", rules_}};
}

// Must be called with mutex_ held; locking here would deadlock, as the callers already own it. The
// pointer is good only until features_ changes. Stored features carry positive ids, so an id of -1
// finds nothing.
const json* DemoRuleEngine::FindFeature(int64_t id) const {
  for (const json& f : features_)
    if (FeatureId(f) == id) return &f;
  return nullptr;
}

// A ship matches when it lies in at least one of the rule's areas and meets all its other clauses.
// A rule whose areas are gone, or that names none, is still listed, with no ships.
json DemoRuleEngine::Matches(const DemoTraffic& traffic) {
  std::lock_guard<std::mutex> lock(mutex_);
  json out = json::array();
  for (const json& rule : rules_) {
    const auto clauses = rule.find("clauses");
    if (clauses == rule.end() || !clauses->is_array()) continue;
    std::vector<std::vector<double>> polygons;
    // These point into rules_, which cannot change while the lock is held.
    std::vector<const json*> conditions;
    for (const json& clause : *clauses) {
      if (!clause.is_object()) continue;
      if (clause.value("op", std::string()) == "in") {
        if (const json* area = FindFeature(IdMember(clause, "id")))
          for (auto& polygon : Polygons(*area)) polygons.push_back(std::move(polygon));
      } else {
        conditions.push_back(&clause);
      }
    }
    json ships = json::array();
    for (const DemoShip& ship : traffic.Ships()) {
      int32_t lon = 0, lat = 0;
      traffic.LonLat(ship, &lon, &lat);
      const bool inArea = std::any_of(polygons.begin(), polygons.end(), [&](const std::vector<double>& p) {
        return InsidePolygon(p, lon / 1e6, lat / 1e6);
      });
      if (!inArea) continue;
      // With no conditions this is true, so a rule made of areas alone lists every ship inside
      // them.
      if (std::all_of(conditions.begin(), conditions.end(), [&](const json* c) { return ClauseHolds(*c, ship); }))
        ships.push_back(json{{"mmsi", ship.mmsi}, {"name", ship.name}});
    }
    out.push_back(json{{"id", IdMember(rule, "id")}, {"ships", std::move(ships)}});
  }
  return out;
}

// The whole list is checked before anything is stored, so one bad feature refuses the request and
// leaves features_ as it was. A feature that already has a positive id is refused, since ids are
// assigned here.
bool DemoRuleEngine::AddFeatures(const json& body) {
  const auto list = body.find("features");
  if (list == body.end() || !list->is_array() || list->empty()) return false;
  for (const json& f : *list)
    if (!UsableFeature(f) || FeatureId(f) > 0) return false;
  for (json f : *list) {
    json& properties = f["properties"];
    properties["VANTIR_ID"] = nextFeatureId_++;
    properties["VANTIR_LAST"] = LocalTimeText();
    features_.push_back(std::move(f));
  }
  return true;
}

// Replaces stored features whole; members absent from the request are lost, not merged. As in
// AddFeatures, the checks cover the full list first, so an unknown id changes nothing. If an id
// occurs twice, the later entry stays.
bool DemoRuleEngine::UpdateFeatures(const json& body) {
  const auto list = body.find("features");
  if (list == body.end() || !list->is_array() || list->empty()) return false;
  for (const json& f : *list)
    if (!UsableFeature(f) || !FindFeature(FeatureId(f)) || FeatureId(f) <= 0) return false;
  for (json f : *list) {
    const int64_t id = FeatureId(f);
    f["properties"]["VANTIR_LAST"] = LocalTimeText();
    for (json& stored : features_)
      if (FeatureId(stored) == id) stored = f;
  }
  return true;
}

bool DemoRuleEngine::DeleteFeature(const json& body) {
  const int64_t id = DeleteId(body);
  const auto at = std::find_if(features_.begin(), features_.end(), [id](const json& f) { return FeatureId(f) == id; });
  if (id <= 0 || at == features_.end()) return false;
  // The area must go before the rules are examined, because the test below looks for areas that
  // still exist. A rule naming areas 1 and 2 survives the loss of 1 and goes with 2.
  features_.erase(at);
  // A rule bound to no remaining area goes with its last area.
  rules_.erase(std::remove_if(rules_.begin(), rules_.end(),
                              [this](const json& rule) {
                                bool bound = false, anyArea = false;
                                for (const json& c : rule.value("clauses", json::array())) {
                                  if (!c.is_object() || c.value("op", std::string()) != "in") continue;
                                  anyArea = true;
                                  bound = bound || FindFeature(IdMember(c, "id"));
                                }
                                // A rule that names no area at all is kept.
                                return anyArea && !bound;
                              }),
               rules_.end());
  // Answer raises only the features version for this path, so the rules version is raised here,
  // whether or not a rule was removed.
  ++rulesVersion_;
  return true;
}

// Takes exactly one rule, with a non-empty clause list and no id of its own.
bool DemoRuleEngine::AddRule(const json& body) {
  const auto list = body.find("rules");
  if (list == body.end() || !list->is_array() || list->size() != 1 || !(*list)[0].is_object()) return false;
  json rule = (*list)[0];
  const auto clauses = rule.find("clauses");
  if (rule.contains("id") || clauses == rule.end() || !clauses->is_array() || clauses->empty()) return false;
  rule["id"] = nextRuleId_++;
  rules_.push_back(std::move(rule));
  return true;
}

// The rule is replaced whole under its id, and must again bring a non-empty clause list.
bool DemoRuleEngine::UpdateRule(const json& body) {
  const auto list = body.find("rules");
  if (list == body.end() || !list->is_array() || list->size() != 1) return false;
  const json& rule = (*list)[0];
  const int64_t id = IdMember(rule, "id");
  const auto clauses = rule.is_object() ? rule.find("clauses") : rule.end();
  if (id <= 0 || clauses == rule.end() || !clauses->is_array() || clauses->empty()) return false;
  for (json& stored : rules_)
    if (IdMember(stored, "id") == id) {
      stored = rule;
      return true;
    }
  return false;
}

// Only the rule goes; the areas it names stay.
bool DemoRuleEngine::DeleteRule(const json& body) {
  const int64_t id = DeleteId(body);
  const auto at = std::find_if(rules_.begin(), rules_.end(), [id](const json& r) { return IdMember(r, "id") == id; });
  if (id <= 0 || at == rules_.end()) return false;
  rules_.erase(at);
  return true;
}

Test::FixtureReply DemoRuleEngine::Answer(const Test::FixtureRequest& request, const DemoTraffic& traffic,
                                          bool* handled) {
  const std::string path = RequestPath(request.target);
  *handled = true;
  // While down_ is set, these paths get a connection reset in place of an HTTP error. Other paths
  // go on to the routing below, where they end as not handled.
  if (down_.load() && (path.rfind("/features/", 0) == 0 || path.rfind("/rules/", 0) == 0 || path == "/ships/get")) {
    Test::FixtureReply gone;
    gone.action = Test::FixtureReply::Action::Reset;
    return gone;
  }
  if (request.method == "GET") {
    if (path == "/features/get") return JsonReply(200, FeaturesDocument());
    if (path == "/rules/get") return JsonReply(200, RulesDocument());
    if (path == "/ships/get") return JsonReply(200, Matches(traffic));
  }
  using Edit = bool (DemoRuleEngine::*)(const json&);
  static const std::pair<const char*, Edit> kEdits[] = {
      {"/features/add", &DemoRuleEngine::AddFeatures}, {"/features/upd", &DemoRuleEngine::UpdateFeatures},
      {"/features/del", &DemoRuleEngine::DeleteFeature}, {"/rules/add", &DemoRuleEngine::AddRule},
      {"/rules/upd", &DemoRuleEngine::UpdateRule},       {"/rules/del", &DemoRuleEngine::DeleteRule}};
  for (const auto& [editPath, edit] : kEdits) {
    if (request.method != "POST" || path != editPath) continue;
    // Parsing with exceptions off yields a discarded value for text that is not JSON, which is
    // answered with 400. A well-formed edit that is refused gets 200 with a false result.
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded()) return JsonReply(400, json{{"result", false}});
    // Held over both the edit and the version step, so a reader cannot get the new list under the
    // old version number.
    std::lock_guard<std::mutex> lock(mutex_);
    bool done = false;
    try {
      done = (this->*edit)(body);
    } catch (const json::exception&) {
      done = false;  // a member of the wrong type
    }
    if (done) {
      if (path.rfind("/features/", 0) == 0) ++featuresVersion_;
      else ++rulesVersion_;
    }
    return JsonReply(200, json{{"result", done}});
  }
  *handled = false;
  return JsonReply(404, json::object());
}

}  // namespace Vantir::Demo
