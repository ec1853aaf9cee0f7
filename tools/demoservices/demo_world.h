// The demo world: a base folder laid out as the program expects it (the demo harbour and world cells
// in the data folder, a configuration store that points the program at the demo services and opens
// the chart on the harbour with the first-start questions answered), and the endpoint document that
// the demo services serve.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir::Demo {

// The workspace the demo endpoint document is written for.
inline constexpr const char* kDemoWorkspace = "demo";

// Creates or refreshes the demo world under `base` (the folder CORVANE_BASE names): copies the
// cells and catalogue of `chartsFolder` into the data folder when they are missing or differ in
// size, writes the first-start settings when the configuration store is new, and points the
// maker's web host, the tile server and both online base maps at 127.0.0.1:`webPort` every time,
// and with `pilotPlanPort` the pilot-plan feed at the demo pilot-plan server there. The demo's TLS
// service presents a certificate made at its start, so the store also says not to verify peers.
// False with `error` set when any step fails.
bool PrepareDemoWorld(const std::string& base, const std::string& chartsFolder, uint16_t webPort, std::string* error,
                      uint16_t pilotPlanPort = 0);

// The name of AIS ship-type `code` (60-89) of a `kind` of ship: the kind itself for x0, then the
// hazard category of its cargo, reserved or no additional information, so that no two codes share one.
std::string CategoryName(const std::string& kind, int code);

// The endpoint document ("/download/interfaces.json"): the demo workspace at `version` with the AIS
// server at 127.0.0.1:`aisPort` and the ship-type groups with their colours; with `servicesPort`
// the rule-engine and history services on that plain HTTP port, and with `focusPort` the
// focused-ship service over TLS on that port.
std::string EndpointDocument(uint16_t aisPort, int32_t version, uint16_t servicesPort = 0, uint16_t focusPort = 0);

}  // namespace Vantir::Demo
