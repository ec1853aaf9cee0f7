// corvane-demo-services: the services of the demo world on loopback, for the README's run command.
// It serves the AIS server protocol with simulated traffic around the demo harbour; on one plain HTTP
// port the endpoint document that points the program at everything here, the rule-engine service
// (monitored areas, alert rules and their matches), the history service (the same traffic's past
// since yesterday 15:00, run again from the traffic model for each request), the tile server's ship
// search and static data and the web map tiles of the online base maps; over TLS the focused-ship
// service (ship groups and tidal currents); and a pilot-plan server in the Redis protocol.
// It prepares the demo world's base folder, takes the loopback ports of its last run on that folder
// again where they are free (kept in the folder's "services.ports"), writes the ports it took to a
// ready file, and runs until SIGTERM or SIGINT, or until the process that started it ends.
//
//   corvane-demo-services --base DIR --charts DIR [--ready-file FILE] [--seed N] [--ships N]
//
// --ships simulates N ships (1 to 100,000) with the same traffic model instead of the few hundred of
// the demo world: the routes and the fishing ground take the added ships.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tools/demoservices/demo_ports.h"
#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_world.h"

namespace {

struct Options {
  std::string base, charts, readyFile;
  uint32_t seed = 20261212;
  int ships = Vantir::Demo::kDefaultShipCount;
};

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
    std::fprintf(stderr,
                 "usage: corvane-demo-services --base DIR --charts DIR [--ready-file FILE] [--seed N] [--ships N]\n"
                 "       (--ships: 1 to %d ships)\n",
                 Vantir::Demo::kMaxShipCount);
    return 2;
  }
  // Every thread inherits the blocked signals; the main thread waits for them below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);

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
    std::fprintf(stderr, "corvane-demo-services: %s\n", error.c_str());
    return 1;
  }
  if (!Vantir::Demo::PrepareDemoWorld(options.base, options.charts, services.webPort(), &error,
                                        services.pilotPlanPort())) {
    std::fprintf(stderr, "corvane-demo-services: %s\n", error.c_str());
    return 1;
  }
  if (!Vantir::Demo::WriteDemoPorts(portsFile, services.Ports()))
    std::fprintf(stderr, "corvane-demo-services: cannot keep the ports in %s; the next start may take others\n",
                 portsFile.c_str());
  if (!options.readyFile.empty() && !Vantir::Demo::WriteDemoPorts(options.readyFile, services.Ports())) {
    std::fprintf(stderr, "corvane-demo-services: cannot write %s\n", options.readyFile.c_str());
    return 1;
  }
  std::printf("corvane-demo-services: %zu ships, %d hours recorded; AIS server on 127.0.0.1:%u, web host and "
              "services on 127.0.0.1:%u, focused-ship service on 127.0.0.1:%u, pilot plans on 127.0.0.1:%u\n",
              services.ais().ShipCount(), historyHours, services.aisPort(), services.webPort(), services.focusPort(),
              services.pilotPlanPort());
  std::fflush(stdout);

  const timespec second{1, 0};
  while (getppid() == parent) {
    if (sigtimedwait(&stopSignals, nullptr, &second) > 0) break;
  }
  services.Stop();
  return 0;
}
