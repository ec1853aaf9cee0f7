// corvane-demo-services: the services of the demo world on loopback, for the README's run command.
// It serves the AIS server protocol with simulated traffic around the demo harbour; on one plain HTTP
// port the endpoint document that points the program at everything here, the rule-engine service
// (monitored areas, alert rules and their matches), the history service (the same traffic's past
// since yesterday 15:00, run again from the traffic model for each request), the tile server's ship
// search and static data and the web map tiles of the online base maps; over TLS the focused-ship
// service (ship groups and tidal currents); and a pilot-plan server in the Redis protocol.
// It prepares the demo world's base folder, takes the loopback ports of its last run on that folder
// again where they are free (kept in the folder's "services.ports"), writes the ports it took to a
// ready file, and runs until it is told to stop (see demo_lifetime.h), saying why in its log.
//
// --ships simulates N ships (1 to 100,000) with the same traffic model instead of the few hundred of
// the demo world: the routes and the fishing ground take the added ships.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tools/demoservices/demo_lifetime.h"
#include "tools/demoservices/demo_ports.h"
#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_world.h"

namespace {

struct Options {
  std::string base, charts, readyFile;
  uint32_t seed = 20261212;
  int ships = Vantir::Demo::kDefaultShipCount;
  bool stopWithParent = false;
  bool help = false;
};

void PrintUsage(FILE* to) {
  std::fprintf(to,
               "usage: corvane-demo-services --base DIR --charts DIR [--ready-file FILE] [--seed N] [--ships N]\n"
               "                             [--stop-with-parent]\n"
               "  --base DIR          the demo world's base folder (prepared here)\n"
               "  --charts DIR        the demo charts (resources/charts)\n"
               "  --ready-file FILE   written with the services' ports once they serve\n"
               "  --seed N            the traffic model's seed\n"
               "  --ships N           simulate N ships (1 to %d)\n"
               "  --stop-with-parent  stop when the process that started the services ends (scripts/run.sh\n"
               "                      starts them so); without it they keep serving after their starter\n"
               "                      has gone\n"
               "They stop on SIGTERM, SIGINT or SIGHUP (their terminal closing; not when started with nohup)\n"
               "and write why they stop into their log (standard output).\n",
               Vantir::Demo::kMaxShipCount);
}

// A whole number of ships within the traffic model's range, nothing else.
bool ParseShipCount(const char* text, int* ships) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != 0 || value < 1 || value > Vantir::Demo::kMaxShipCount) return false;
  *ships = int(value);
  return true;
}

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--stop-with-parent") {
      o->stopWithParent = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      o->help = true;
      return true;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return false;
    ++i;
    if (arg == "--base") o->base = value;
    else if (arg == "--charts") o->charts = value;
    else if (arg == "--ready-file") o->readyFile = value;
    else if (arg == "--seed") o->seed = uint32_t(std::strtoul(value, nullptr, 10));
    else if (arg == "--ships") {
      if (!ParseShipCount(value, &o->ships)) return false;
    } else return false;
  }
  return !o->base.empty() && !o->charts.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    PrintUsage(stderr);
    return 2;
  }
  if (options.help) {
    PrintUsage(stdout);
    return 0;
  }
  // Before any other thread starts, so that every thread inherits the blocked stop signals.
  const Vantir::Demo::DemoLifetime lifetime(options.stopWithParent);
  Vantir::Demo::LogUncaughtErrors();

  // History from yesterday 15:00 on, so that the default period of the program's history panels
  // (yesterday 15:00 to today 08:00 in the morning, today 08:00 to 15:00 from noon) finds data. The
  // traffic starts there too, whenever the services start that day: started again, they show the
  // ships where the traffic has taken them meanwhile, not back where they were at the first start.
  const int64_t now = int64_t(std::time(nullptr));
  const int historyHours = Vantir::Demo::HoursSinceYesterdayAfternoon(now);
  Vantir::Demo::DemoServices services(options.seed, now, historyHours, options.ships);
  services.SetHistoryStart(Vantir::Demo::YesterdayAfternoon(now));
  // The ports of the last run again where they are free, so that a program that is still running
  // finds the services where it left them.
  const std::string portsFile = options.base + "/" + Vantir::Demo::kDemoPortsFile;
  Vantir::Demo::DemoPorts stored;
  Vantir::Demo::ReadDemoPorts(portsFile, &stored);
  std::string error;
  if (!services.ServeMapTiles(options.charts, &error) || !services.Start(&error, stored)) {
    Vantir::Demo::LogLine("cannot start: " + error);
    return 1;
  }
  if (!Vantir::Demo::PrepareDemoWorld(options.base, options.charts, services.webPort(), &error,
                                        services.pilotPlanPort())) {
    Vantir::Demo::LogLine("cannot start: " + error);
    return 1;
  }
  if (!Vantir::Demo::WriteDemoPorts(portsFile, services.Ports()))
    Vantir::Demo::LogLine("cannot keep the ports in " + portsFile + "; the next start may take others");
  if (!options.readyFile.empty() && !Vantir::Demo::WriteDemoPorts(options.readyFile, services.Ports())) {
    Vantir::Demo::LogLine("cannot start: cannot write " + options.readyFile);
    return 1;
  }
  std::printf("corvane-demo-services: %zu ships, %d hours recorded; AIS server on 127.0.0.1:%u, web host and "
              "services on 127.0.0.1:%u, focused-ship service on 127.0.0.1:%u, pilot plans on 127.0.0.1:%u\n",
              services.ais().ShipCount(), historyHours, services.aisPort(), services.webPort(), services.focusPort(),
              services.pilotPlanPort());
  std::fflush(stdout);

  Vantir::Demo::LogLine(lifetime.Wait());
  services.Stop();
  Vantir::Demo::LogLine("stopped");
  return 0;
}
