// The demo world's base folder and endpoint document (see demo_world.h).
#include "tools/demoservices/demo_world.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "foundation/sqlite_base.h"
#include "net/http_client.h"
#include "net/remote_settings.h"
#include "services/online_map_presets.h"
#include "tools/demoservices/demo_focused_ships.h"
#include "tools/demoservices/demo_history.h"
#include "tools/demoservices/demo_pilot_plans.h"

namespace Vantir::Demo {

namespace fs = std::filesystem;

namespace {

// Copies the `.vtc` cells and `cells.cat` that lie directly in `from`; subfolders are not entered
// and other files are passed over. `*error` is written on failure alone, so a true result leaves
// it as the caller had it.
bool CopyCharts(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) {
    *error = "cannot create " + to.string() + ": " + ec.message();
    return false;
  }
  // Counts files already in place as well as those copied now, so a repeated run that has nothing
  // to copy still succeeds and zero means that `from` held no charts.
  int copied = 0;
  // If `from` cannot be opened, the iterator starts at its end and sets `ec`; the loop is then
  // skipped and the check after it reports the reason.
  for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
    const fs::path name = entry.path().filename();
    if (!entry.is_regular_file() || (name.extension() != ".vtc" && name != "cells.cat")) continue;
    const fs::path target = to / name;
    std::error_code sizeError;
    // Size alone decides, so new content of the same length does not replace the old copy. When
    // the target's size cannot be read, `file_size` returns the largest `uintmax_t`, which matches
    // no real file, and the file is copied again.
    if (fs::exists(target) && fs::file_size(target, sizeError) == entry.file_size()) {
      ++copied;
      continue;
    }
    // A target of another size already exists here, and without `overwrite_existing` the copy
    // would fail on it.
    fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "cannot copy " + entry.path().string() + ": " + ec.message();
      return false;
    }
    ++copied;
  }
  if (ec || copied == 0) {
    *error = "no charts found in " + from.string() + (ec ? ": " + ec.message() : std::string());
    return false;
  }
  return true;
}

// Both online base maps point at the demo tile service on the web port.
bool WriteMapPresets(SqliteBase& store, uint16_t webPort) {
  // The first five parameters are configuration keys, not values; `style` becomes the first path
  // segment, so "road" stores "/road/%z/%x/%y.png". The chain stops at the first write that fails.
  const auto preset = [&](const char* host, const char* scheme, const char* port, const char* subdomains,
                          const char* urlTemplate, const char* style) {
    return store.SetConfigText(host, "127.0.0.1") && store.SetConfigText(scheme, "http") &&
           store.SetConfigInt(port, webPort) && store.SetConfigText(subdomains, "") &&
           store.SetConfigText(urlTemplate, std::string("/") + style + "/%z/%x/%y.png");
  };
  return preset(kRoadMapHostKey, kRoadMapSchemeKey, kRoadMapPortKey, kRoadMapSubdomainsKey, kRoadMapTemplateKey,
                "road") &&
         preset(kSatelliteMapHostKey, kSatelliteMapSchemeKey, kSatelliteMapPortKey, kSatelliteMapSubdomainsKey,
                kSatelliteMapTemplateKey, "satellite");
}

// Settings of a new demo world: the view on the harbour at about 1:25,000, a 24-inch screen, the
// user agreement accepted and the demo workspace.
bool WriteFirstStart(SqliteBase& store) {
  // The view's centre lies 0.035 degrees east of `kHarbourLon`, about 3.4 km at this latitude, and
  // on the same parallel as the island.
  return store.SetConfigText(kWorkspaceNameKey, kDemoWorkspace) &&
         store.SetConfigDouble("ChartCenterX", 124.535, 6, true) &&
         store.SetConfigDouble("ChartCenterY", 29.0, 6, true) &&
         store.SetConfigDouble("ChartScale", 25000.0, 1, true) &&
         store.SetConfigFloat("ScreenSize", 24.0f, 1, true) && store.SetConfigBool("Agreement", true);
}

}  // namespace

std::string CategoryName(const std::string& kind, int code) {
  // The second digit of the AIS ship-type codes 60-89: 0 every ship of the kind, 1-4 the hazard
  // categories A to D of what it carries, 5-8 reserved, 9 no additional information.
  const int unit = code % 10;
  // For the kind 货船, 70 gives the bare kind, 72 gives 'A' + 2 - 1 = 'B' and so "货船(危险品B类)", and 75
  // gives "货船(备用75)". Reserved names carry the whole code because the four of them would otherwise
  // read alike. Codes 72 and 82 differ by `kind` alone, so each tens digit needs its own.
  if (unit == 0) return kind;
  if (unit <= 4) return kind + "(危险品" + std::string(1, char('A' + unit - 1)) + "类)";
  if (unit <= 8) return kind + "(备用" + std::to_string(code) + ")";
  return kind + "(无附加信息)";
}

bool PrepareDemoWorld(const std::string& base, const std::string& chartsFolder, uint16_t webPort, std::string* error,
                      uint16_t pilotPlanPort) {
  const fs::path app = fs::path(base) / "Vantir.Corvane";
  // Runs first because it also creates the application folder, in which the configuration store is
  // opened below.
  if (!CopyCharts(chartsFolder, app / "data", error)) return false;
  const fs::path storePath = app / ".vantir.cfg";
  // Has to be read before `OpenConfig`, which is expected to create a missing store; afterwards
  // every store would look old and the first-start settings would never be written.
  const bool fresh = !fs::exists(storePath);
  SqliteBase store;
  if (!store.OpenConfig(storePath.string())) {
    *error = "cannot open the configuration store " + storePath.string();
    return false;
  }
  // First-start settings go into a new store alone, so a view changed later survives the next run,
  // while the endpoints are rewritten because the ports may differ. A zero `pilotPlanPort` counts
  // as success and leaves the stored feed settings untouched.
  bool written = (!fresh || WriteFirstStart(store)) && store.SetConfigText(kMakerWebHostKey, "127.0.0.1") &&
                 store.SetConfigText(kMakerWebSchemeKey, "http") && store.SetConfigInt(kMakerWebPortKey, webPort) &&
                 store.SetConfigText(kTileServerHostKey, "127.0.0.1") && store.SetConfigInt(kTileServerPortKey, webPort) &&
                 store.SetConfigText(kTlsVerifyPeerKey, "0") && WriteMapPresets(store, webPort) &&
                 (pilotPlanPort == 0 ||
                  (store.SetConfigText(kRedisHostKey, "127.0.0.1") && store.SetConfigInt(kRedisPortKey, pilotPlanPort) &&
                   store.SetConfigText(kRedisPasswordKey, kPilotPlanPassword) &&
                   store.SetConfigText(kPilotPlanChannelKey, kPilotPlanChannel)));
  // Reached after a failed write too, so the store is closed on both outcomes before the result is
  // reported.
  store.Close();
  if (!written) *error = "cannot write the configuration store " + storePath.string();
  return written;
}

// Builds the ship-type groups and the service list separately, then joins them in an array holding
// one workspace object.
std::string EndpointDocument(uint16_t aisPort, int32_t version, uint16_t servicesPort, uint16_t focusPort) {
  using nlohmann::json;
  // One ship type: `colour` is six hexadecimal digits without a leading '#', and `code` stays a
  // JSON number.
  const auto item = [](const std::string& name, const char* colour, int code) {
    return json{{"name", name}, {"color", colour}, {"code", code}};
  };
  json cargo = json::array(), tankers = json::array(), passenger = json::array(), service = json::array(),
       fishing = json::array(), other = json::array();
  // These three loops cover 60 to 89, ten codes to a kind; the single codes added below lie
  // outside that range, so no code appears twice.
  for (int code = 70; code <= 79; ++code) cargo.push_back(item(CategoryName("货船", code), "2e8b57", code));
  for (int code = 80; code <= 89; ++code) tankers.push_back(item(CategoryName("油轮", code), "c0392b", code));
  for (int code = 60; code <= 69; ++code) passenger.push_back(item(CategoryName("客船", code), "2962c4", code));
  service.push_back(item("引航船", "e67e22", 50));
  service.push_back(item("拖轮", "8e44ad", 52));
  service.push_back(item("高速船", "16a085", 40));
  service.push_back(item("疏浚船", "7f8c8d", 33));
  fishing.push_back(item("渔船", "d4ac0d", 30));
  other.push_back(item("游艇", "ff69b4", 37));
  other.push_back(item("其他", "808080", 0));
  json services = json::array({json{{"name", "shiplocation"}, {"auth", ""},
                                    {"address", "tcp://127.0.0.1:" + std::to_string(aisPort)}}});
  // A zero port leaves its services out of the list instead of giving them an unusable address;
  // with both optional ports zero, the AIS server is the sole entry.
  if (servicesPort != 0) {
    const std::string plain = "http://127.0.0.1:" + std::to_string(servicesPort);
    services.push_back(json{{"name", "ruleengine"}, {"auth", ""}, {"address", plain + "/"}});
    // `plain` ends at the port number, so `kTrackPath` must bring its own leading slash, as must
    // `kShipGroupsPath` below.
    services.push_back(json{{"name", "history"}, {"auth", ""}, {"address", plain + kTrackPath}});
  }
  if (focusPort != 0)
    services.push_back(json{{"name", "focusedship"}, {"auth", ""},
                            {"address", "https://127.0.0.1:" + std::to_string(focusPort) + kShipGroupsPath}});
  // `json::array` is spelled out because compilers differ on whether braces around a single JSON
  // value make an array or a copy of it.
  const json document = json::array({json{
      {"WorkSpace", kDemoWorkspace},
      {"Version", version},
      {"Services", std::move(services)},
      {"ShipTypes", json::array({json{{"group", "货船"}, {"data", cargo}}, json{{"group", "油轮"}, {"data", tankers}},
                                 json{{"group", "客船"}, {"data", passenger}}, json{{"group", "工作船"}, {"data", service}},
                                 json{{"group", "渔船"}, {"data", fishing}}, json{{"group", "其他"}, {"data", other}}})},
  }});
  // `dump` throws on text that is not valid UTF-8, so the Chinese names must stay UTF-8 encoded in
  // this source.
  return document.dump();
}

}  // namespace Vantir::Demo
