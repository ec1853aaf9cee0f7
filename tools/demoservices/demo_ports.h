// The loopback ports of the demo services, kept in the demo world's base folder so that the services
// take the same ports again at their next start (a program started before a restart of the services
// finds them where it left them), and written in the same form to the ready file that tells the
// run script the services are up.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir::Demo {

struct DemoPorts {
  uint16_t ais = 0, web = 0, focus = 0, pilots = 0;  // 0: none
  bool operator==(const DemoPorts&) const = default;
};

// The file in the base folder that keeps the ports.
inline constexpr const char* kDemoPortsFile = "services.ports";

// Reads "ais=", "web=", "focus=" and "pilots=" lines. Other lines, and ports outside 1 .. 65535,
// are skipped; false (nothing read) when the file cannot be read or is larger than any such file.
bool ReadDemoPorts(const std::string& path, DemoPorts* ports);
// Writes the ports, one "name=port" line each, whole under a temporary name and then renamed, so
// that a reader never sees half of it.
bool WriteDemoPorts(const std::string& path, const DemoPorts& ports);

}  // namespace Vantir::Demo
