// Keeping libdbus from launching a session bus where none is configured.
#include "platform/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace Vantir::Platform {

bool KeepSessionBusFromLaunching() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != 0) return false;
  // libdbus looks for the per-user bus's socket before it launches one.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != 0) {
    struct stat info {};
    if (stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return false;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
  return true;
}

}  // namespace Vantir::Platform
