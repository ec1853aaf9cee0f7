// corvane-demo-services: the services of the demo world on loopback, for the README's run command.
// It serves the AIS server protocol with simulated traffic around the demo harbour; on one plain HTTP
// port the endpoint document that points the program at everything here, the rule-engine service
// (monitored areas, alert rules and their matches), the history service (recorded from the same
// traffic: the past hours are generated before the live traffic starts), the tile server's ship
// search and static data and the web map tiles of the online base maps; over TLS the focused-ship service (ship groups and tidal currents); and a
// pilot-plan server in the Redis protocol.
// It prepares the demo world's base folder, writes the free loopback ports it took to a ready file,
// and runs until SIGTERM or SIGINT, or until the process that started it ends.
//
//   corvane-demo-services --base DIR --charts DIR [--ready-file FILE] [--seed N]
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_world.h"

namespace {

// Hours of history generated before the live traffic starts.
constexpr int kHistoryHours = 3;

struct Options {
  std::string base, charts, readyFile;
  uint32_t seed = 20261212;
};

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
    else return false;
  }
  return !o->base.empty() && !o->charts.empty();
}

// Written whole under a temporary name and renamed, so that a reader never sees half of it.
bool WriteReadyFile(const std::string& path, uint16_t aisPort, uint16_t webPort, uint16_t focusPort,
                    uint16_t pilotPort) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << "ais=" << aisPort << "\nweb=" << webPort << "\nfocus=" << focusPort << "\npilots=" << pilotPort << "\n";
    if (!out) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: corvane-demo-services --base DIR --charts DIR [--ready-file FILE] [--seed N]\n");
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

  Vantir::Demo::DemoServices services(options.seed, int64_t(std::time(nullptr)), kHistoryHours);
  std::string error;
  if (!services.ServeMapTiles(options.charts, &error) || !services.Start(&error)) {
    std::fprintf(stderr, "corvane-demo-services: %s\n", error.c_str());
    return 1;
  }
  if (!Vantir::Demo::PrepareDemoWorld(options.base, options.charts, services.webPort(), &error,
                                        services.pilotPlanPort())) {
    std::fprintf(stderr, "corvane-demo-services: %s\n", error.c_str());
    return 1;
  }
  if (!options.readyFile.empty() &&
      !WriteReadyFile(options.readyFile, services.aisPort(), services.webPort(), services.focusPort(),
                      services.pilotPlanPort())) {
    std::fprintf(stderr, "corvane-demo-services: cannot write %s\n", options.readyFile.c_str());
    return 1;
  }
  std::printf("corvane-demo-services: %zu ships, %d hours recorded; AIS server on 127.0.0.1:%u, web host and "
              "services on 127.0.0.1:%u, focused-ship service on 127.0.0.1:%u, pilot plans on 127.0.0.1:%u\n",
              services.ais().ShipCount(), kHistoryHours, services.aisPort(), services.webPort(), services.focusPort(),
              services.pilotPlanPort());
  std::fflush(stdout);

  const timespec second{1, 0};
  while (getppid() == parent) {
    if (sigtimedwait(&stopSignals, nullptr, &second) > 0) break;
  }
  services.Stop();
  return 0;
}
