// The battery level as the title bar shows it, read from the kernel's power-supply folder
// (/sys/class/power_supply): the first supply of type "Battery" with a readable capacity.
// Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir::Platform {

// Reported when no battery level is available (no battery, or nothing readable).
inline constexpr int32_t kBatteryUnknown = 255;

// The battery charge in percent (0..100), or kBatteryUnknown.
int32_t BatteryLifePercent();
// The same, read from another folder laid out like /sys/class/power_supply (for tests).
int32_t BatteryLifePercentFrom(const std::string& powerSupplyFolder);

}  // namespace Vantir::Platform
