// Battery level from the kernel's power-supply folder.
#include "platform/power_status.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Vantir::Platform {

namespace {

// The first line of a small attribute file, at most 32 bytes; empty when it cannot be read.
std::string ReadAttribute(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::string();
  char buffer[32];
  in.read(buffer, sizeof buffer);
  std::string text(buffer, static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

// A capacity is one to three digits of 0..100; anything else is unreadable (-1).
int32_t ParseCapacity(const std::string& text) {
  if (text.empty() || text.size() > 3) return -1;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= 100 ? value : -1;
}

}  // namespace

int32_t BatteryLifePercentFrom(const std::string& powerSupplyFolder) {
  std::error_code ec;
  std::vector<std::filesystem::path> supplies;
  for (std::filesystem::directory_iterator it(powerSupplyFolder, ec), end; !ec && it != end; it.increment(ec))
    supplies.push_back(it->path());
  std::sort(supplies.begin(), supplies.end());  // BAT0 before BAT1, whatever the folder order
  for (const auto& supply : supplies) {
    if (ReadAttribute(supply / "type") != "Battery") continue;
    const int32_t capacity = ParseCapacity(ReadAttribute(supply / "capacity"));
    if (capacity >= 0) return capacity;
  }
  return kBatteryUnknown;
}

int32_t BatteryLifePercent() { return BatteryLifePercentFrom("/sys/class/power_supply"); }

}  // namespace Vantir::Platform
