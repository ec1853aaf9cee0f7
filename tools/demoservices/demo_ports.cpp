// The demo services' ports file (see demo_ports.h).
#include "tools/demoservices/demo_ports.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace Vantir::Demo {

namespace {

// A ports file is four short lines; anything much larger is not one.
constexpr std::streamsize kMaxPortsFileBytes = 1024;

// Leaves *port untouched on failure. The limit of five digits keeps std::stoul from overflowing
// and throwing; the range check then refuses what still fits, such as 65536 or 0.
bool ReadPort(const std::string& text, uint16_t* port) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long value = std::stoul(text);
  if (value < 1 || value > 65535) return false;
  *port = uint16_t(value);
  return true;
}

}  // namespace

bool ReadDemoPorts(const std::string& path, DemoPorts* ports) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text(size_t(kMaxPortsFileBytes) + 1, '\0');
  // Asks for one byte more than allowed, so that a file of exactly 1024 bytes passes and a longer
  // one is told apart. A shorter file sets the fail bit, which is why only bad() and the count are
  // tested.
  in.read(text.data(), kMaxPortsFileBytes + 1);
  if (in.bad() || in.gcount() > kMaxPortsFileBytes) return false;
  text.resize(size_t(in.gcount()));
  DemoPorts read;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
    uint16_t* target = name == "ais" ? &read.ais : name == "web" ? &read.web : name == "focus" ? &read.focus
                       : name == "pilots" ? &read.pilots : nullptr;
    if (target) ReadPort(value, target);
  }
  *ports = read;
  // The caller's struct is replaced as a whole: a port with no valid line becomes 0 and does not
  // keep its former value.
  return true;
}

bool WriteDemoPorts(const std::string& path, const DemoPorts& ports) {
  const std::string temporary = path + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the rename.
    std::ofstream out(temporary, std::ios::trunc);
    out << "ais=" << ports.ais << "\nweb=" << ports.web << "\nfocus=" << ports.focus << "\npilots=" << ports.pilots
        << "\n";
    if (!out) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace Vantir::Demo
