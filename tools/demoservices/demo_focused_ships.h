// The demo focused-ship service (served over TLS, as the program asks it): the ship groups, which
// gather the harbour's pilot boats and tugs of the simulated traffic under colours of their own, and
// the tidal-current grid of an hour over the harbour's waters, flooding and ebbing with a
// semidiurnal tide.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tools/fixtures/http_fixture_server.h"
#include "tools/demoservices/demo_traffic.h"

namespace Vantir::Demo {

// The path of the ship groups, as the endpoint document names it.
inline constexpr const char* kShipGroupsPath = "/focus/groups";
inline constexpr const char* kCurrentsPath = "/shiptiles/api/searchchaoliu";

nlohmann::json ShipGroupsDocument(const DemoTraffic& traffic);
// The grid of the local hour `hourText` ("%Y-%m-%d %H:00"); an hour that cannot be read gives hour 0.
nlohmann::json CurrentsDocument(const DemoTraffic& traffic, const std::string& hourText);

// GET kShipGroupsPath and kCurrentsPath?st=...; `handled` is false for any other request. The traffic's
// lock is held by the caller.
Test::FixtureReply AnswerFocusedShips(const DemoTraffic& traffic, const Test::FixtureRequest& request, bool* handled);

}  // namespace Vantir::Demo
